// What the tests and the benchmark that drive the page share: the site served on a loopback
// port, and Debian's chromium, headless, through playwright-core; and a chromium that puts a
// tab in the background as a browser on a desktop does, driven over the DevTools protocol.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { WebSocket } = require('ws');

const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                        '--disable-component-update', '--disable-sync', '--no-first-run'];
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.json': 'application/json', '.ico': 'image/x-icon' };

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

// Chromium, headless, with the background throttling that playwright-core turns off (its
// default flags, and pages it keeps focused and visible): a tab behind another one is hidden
// and its page's timers fire at most once a second, as in a browser on a desktop. Resolves with
//   open(url) -> Promise<tab>     a new tab in front of the others
//   close()
//   tab.evaluate(expression) -> Promise<value>   awaits a promise, returns the value as JSON
//   tab.front() -> Promise                       brings the tab in front of the others
async function launchBackgroundingChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vlx-web-chromium-'));
  const browser = spawn('/usr/bin/chromium', ['--headless=new', '--no-sandbox', '--disable-gpu',
                                              '--no-first-run', '--disable-background-networking',
                                              '--disable-component-update', '--disable-sync',
                                              '--remote-debugging-port=0', `--user-data-dir=${profile}`,
                                              'about:blank'],
                        { stdio: ['ignore', 'ignore', 'pipe'] });
  const endpoint = await new Promise((resolve, reject) => {
    let err = '';
    const timer = setTimeout(() => reject(new Error(`chromium named no DevTools endpoint: ${err}`)), 20000);
    browser.stderr.on('data', (data) => {
      err += data;
      const match = /DevTools listening on (ws:\S+)/.exec(err);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    browser.on('exit', () => reject(new Error(`chromium ended: ${err}`)));
  });
  const socket = new WebSocket(endpoint);
  await new Promise((resolve, reject) => {
    socket.on('open', resolve);
    socket.on('error', reject);
  });
  let lastId = 0;
  const waiting = new Map();
  socket.on('message', (data) => {
    const message = JSON.parse(data);
    const settle = waiting.get(message.id);
    if (!settle) return;
    waiting.delete(message.id);
    if (message.error) settle.reject(new Error(`${settle.method}: ${message.error.message}`));
    else settle.resolve(message.result);
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = ++lastId;
    waiting.set(id, { resolve, reject, method });
    socket.send(JSON.stringify({ id, method, params, sessionId }));
  });
  return {
    async open(url) {
      const { targetId } = await send('Target.createTarget', { url });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      return {
        front: () => send('Target.activateTarget', { targetId }),
        async evaluate(expression) {
          const { result, exceptionDetails } =
              await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
          if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
          return result.value;
        },
      };
    },
    async close() {
      socket.close();
      if (browser.exitCode === null) {
        const ended = new Promise((resolve) => browser.on('exit', resolve));
        browser.kill('SIGTERM');
        await ended;
      }
      // The browser's helper processes may still write there for a moment after it ended: the
      // profile is removed as soon as they let go, and a leftover temporary folder never fails
      // a test that has passed.
      try {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 200 });
      } catch (error) {
        console.error(`note: the browser's temporary profile ${profile} stays (${error.code})`);
      }
    },
  };
}

module.exports = { startServer, launchChromium, launchBackgroundingChromium };
