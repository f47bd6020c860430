// Writes the site's index.html with the page's texts in it, so that its title, its buttons and
// its prompts show from the first paint rather than when the engine's worker has started:
// every data-text="NAME" of the page becomes data-ja="..." data-en="...", the engine's own
// texts (engine_session.js pageTexts) in Japanese and in English, taken from the built engine
// and the English resource library, so they are the very texts the engine shows afterwards.
// page.css shows them until page.js has the engine's.
//
// Usage: node write_page_texts.js ENGINE_DIR SESSION_JS ENGLISH_LIBRARY INPUT_HTML OUTPUT_HTML
//   ENGINE_DIR holds vlx_engine.js and vlx_engine.wasm; SESSION_JS is engine_session.js.
'use strict';
const fs = require('fs');
const path = require('path');

function escapeAttribute(text) {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

async function textsOf(engineDir, sessionScript, language, englishLibrary) {
  const VlxEngine = require(path.resolve(engineDir, 'vlx_engine.js'));
  const { startEngine } = require(path.resolve(sessionScript));
  const session = await startEngine(VlxEngine, {
    port: {}, page: {}, language, englishLibrary,
    wasmBinary: fs.readFileSync(path.join(engineDir, 'vlx_engine.wasm')),
  });
  return session.pageTexts();
}

async function main() {
  const [engineDir, sessionScript, englishPath, input, output] = process.argv.slice(2);
  if (!output) {
    console.error('usage: node write_page_texts.js ENGINE_DIR SESSION_JS ENGLISH_LIBRARY INPUT_HTML OUTPUT_HTML');
    process.exit(2);
  }
  const texts = {
    ja: await textsOf(engineDir, sessionScript, 'ja_JP', null),
    en: await textsOf(engineDir, sessionScript, 'en_US', fs.readFileSync(englishPath)),
  };
  let missing = null;
  const html = fs.readFileSync(input, 'utf8').replace(/data-text="(\w+)"/g, (match, name) => {
    if (!texts.ja[name] || !texts.en[name]) missing = name;
    return `data-ja="${escapeAttribute(texts.ja[name] || '')}" data-en="${escapeAttribute(texts.en[name] || '')}"`;
  });
  if (missing) {
    console.error(`write_page_texts.js: the engine has no text "${missing}" for ${input}`);
    process.exit(1);
  }
  fs.writeFileSync(output, html);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
