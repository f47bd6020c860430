// The page's engine under Node, through the same session and transport code as the page's
// worker, on a simulated unit behind pty_bridge.js: checks the files of FOLDER, runs the update
// and prints one line of JSON: the report, the boxes shown, the status lines, the progress
// positions and the wall time of the run (run_ms: from the update's start to its end, the
// last box included).
//
// Usage: node engine_under_node.js SITE_DIR FOLDER WS_URL [LANGUAGE]
'use strict';
const fs = require('fs');
const path = require('path');
const { WebSocket } = require('ws');

// Checks and runs FOLDER's update through the engine of SITE on the unit behind URL; resolves
// with what the page would have shown.
async function runEngine(site, folder, url, language = 'ja') {
  const VlxEngine = require(path.resolve(site, 'vlx_engine.js'));
  const { WebSocketTransport } = require(path.resolve(site, 'serial_transports.js'));
  const { startEngine } = require(path.resolve(site, 'engine_session.js'));

  const seen = { boxes: [], statuses: [], progress: [], report: null };
  const page = {
    messageBox: async (caption, text, type) => {
      seen.boxes.push({ caption, text, type });
      return 1;  // OK
    },
    progress: (position) => seen.progress.push(position),
    status: (text) => seen.statuses.push(text),
    enable: () => {},
    report: (report) => { seen.report = report; },
  };
  const englishPath = path.join(site, 'en', 'VLX880GW_Ostrevin.dll');
  const session = await startEngine(VlxEngine, {
    port: new WebSocketTransport(url, WebSocket),
    page,
    language,
    englishLibrary: fs.existsSync(englishPath) ? fs.readFileSync(englishPath) : null,
    wasmBinary: fs.readFileSync(path.join(site, 'vlx_engine.wasm')),
  });
  for (const name of ['UpDateMng.txt', 'VLX880GW_RF_Firm.bin']) {
    const file = path.join(folder, name);
    if (fs.existsSync(file)) session.putFile(name, fs.readFileSync(file).subarray(0, session.fileTakeLimit()));
  }
  seen.title = session.title();
  if (await session.check()) {
    const started = performance.now();
    await session.run();
    seen.run_ms = performance.now() - started;
  }
  return seen;
}

module.exports = { runEngine };

if (require.main === module) {
  const [site, folder, url, language] = process.argv.slice(2);
  if (!url) {
    console.error('usage: node engine_under_node.js SITE_DIR FOLDER WS_URL [LANGUAGE]');
    process.exit(2);
  }
  runEngine(site, folder, url, language).then((seen) => {
    console.log(JSON.stringify(seen));
    process.exit(0);
  }, (error) => {
    console.error(error);
    process.exit(1);
  });
}
