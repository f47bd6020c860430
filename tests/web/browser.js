// What the tests and the benchmark that drive the page share: the site served on a loopback
// port, and Debian's chromium, headless, through playwright-core.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                        '--disable-component-update', '--disable-sync', '--no-first-run'];
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.json': 'application/json' };

// The site at /, the update folders at /updates/.
function startServer(site, updates) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const under = url.pathname.startsWith('/updates/') ? updates : site;
    const relative = decodeURIComponent(url.pathname.replace(/^\/updates\//, '/')).replace(/^\/+/, '');
    const file = path.resolve(under, relative || 'index.html');
    if (!file.startsWith(path.resolve(under) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function launchChromium() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS });
}

module.exports = { startServer, launchChromium };
