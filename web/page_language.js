// The page's language, set before the first paint: Japanese for a Japanese browser, English
// for any other. The texts the build wrote into the page (page.css shows them until the
// engine's own arrive) and the engine's choice of texts (page.js) both follow it.
'use strict';
document.documentElement.lang = /^ja($|[-_.@])/.test(navigator.language || 'ja') ? 'ja' : 'en';
