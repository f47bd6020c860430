// The page in headless Chromium (Debian's), driven by playwright-core, on vlx880gw-sim through
// the test hook (?serial=ws://127.0.0.1:PORT/ to pty_bridge.js): one full run of blocks 0 to 32
// at line speed in Japanese, the table of cases in English, each compared with
// vlx880gw-update --json on a fresh unit with the same fault (the port held by the engine's
// worker; the lost device also with the page relaying the port's calls, as it does for a Web
// Serial port the worker cannot hold), a folder URL of another origin, and the notice of a tab
// in the background during a run. A tab really behind another one (a chromium that throttles
// it as on a desktop): the page's own timers slow to once a second, the run takes no longer
// than in front. Screenshots of the page idle, running (in front, and in the background with
// its notice), succeeded and failed go to SHOTS_DIR. No request may leave the test's own
// server and the bridge. The page as published: its texts from the first paint (the engine's
// worker held back), no console error and no failed request on its load, and its icon; the
// update files taken from a folder and as two files.
//
// Usage: node page_test.js SITE_DIR SIM_PROGRAM UPDATE_PROGRAM SHOTS_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { startServer, launchChromium, launchBackgroundingChromium } = require('./browser');
const { writeFolder, CASES, SimulatedUnit, cliReport, differences, tempDir } = require('./sim_cases');

async function main() {
  const [site, sim, update, shots] = process.argv.slice(2).map((p) => path.resolve(p));
  fs.mkdirSync(shots, { recursive: true });
  const work = tempDir('vlx-web-page-');
  const updates = path.join(work, 'updates');
  const server = await startServer(site, updates);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchChromium();
  const strayRequests = [];
  let failures = 0;
  const fail = (text) => { failures++; console.log(`FAIL: ${text}`); };

  // `beforeLoad(page)`: called before the page is loaded (to hold a request back).
  async function openPage(locale, query, beforeLoad) {
    const context = await browser.newContext({ locale, viewport: { width: 800, height: 640 } });
    const page = await context.newPage();
    // What the console and the network said of the page: an error, a request that failed or
    // was answered with an error.
    page.problems = [];
    page.on('console', (message) => { if (message.type() === 'error') page.problems.push(`console: ${message.text()}`); });
    page.on('requestfailed', (request) => page.problems.push(`failed: ${request.url()} ${request.failure().errorText}`));
    page.on('response', (response) => { if (response.status() >= 400) page.problems.push(`${response.status()}: ${response.url()}`); });
    if (beforeLoad) await beforeLoad(page);
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(base + '/') && !/^ws:\/\/127\.0\.0\.1:\d+\/$/.test(url)) strayRequests.push(url);
    });
    page.socketsOpened = 0;
    page.on('websocket', () => { page.socketsOpened++; });
    page.on('pageerror', (error) => fail(`page error: ${error.message}`));
    await page.goto(`${base}/index.html?${query}`);
    return page;
  }

  // Presses the update button and closes every box until the page reports; `whileRunning` is
  // called once the run has started.
  async function runToEnd(page, whileRunning) {
    await page.waitForSelector('#update:not([disabled])', { timeout: 20000 });
    await page.click('#update');
    if (whileRunning) await whileRunning();
    const started = Date.now();
    for (;;) {
      const state = await page.evaluate(() => document.body.dataset.state);
      const boxOpen = await page.evaluate(() => document.getElementById('box').open);
      if ((state === 'succeeded' || state === 'failed') && !boxOpen) break;
      if (boxOpen) await page.click('#box-ok');
      if (Date.now() - started > 120000) throw new Error('the page did not finish within 120 s');
      await page.waitForTimeout(50);
    }
    return JSON.parse(await page.textContent('#report'));
  }

  // What the page's notice for a tab in the background shows: on the page and as the title.
  async function noticeOf(page) {
    return page.evaluate(() => {
      const notice = document.getElementById('keep-in-front');
      return { state: document.body.dataset.state, title: document.title,
               notice: !notice.hidden && getComputedStyle(notice).display !== 'none' ? notice.textContent : null };
    });
  }

  // Makes the page see itself in the background ('hidden') or in front ('visible'), as a
  // change of tab would; returns its notice then.
  async function showAs(page, visibility) {
    await page.evaluate((state) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => state === 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    }, visibility);
    return noticeOf(page);
  }

  // Which transport the engine's worker held for the run that opened the port (none: the page
  // relayed its calls); undefined when the run opened none.
  async function workerTransport(page) {
    if (page.socketsOpened === 0) return undefined;
    return page.workers()[0].evaluate(() => transport && transport.constructor.name);
  }

  async function onFreshUnit(simArgs, use) {
    const region = simArgs.includes('--region') ? [] : ['--region', 'EU'];
    const unit = await SimulatedUnit.start(sim, [...region, ...simArgs], work);
    try {
      return await use(unit);
    } finally {
      await unit.stop();
    }
  }

  // The page as published, in Japanese and in English: the first paint (the engine's worker
  // held back until it is seen) shows the title, the prompt and the buttons in the page's
  // language; the load leaves no console error and no failed request; the page has its icon.
  async function publishedPage() {
    const expected = {
      'ja-JP': { title: 'RFモジュール ファームウェアアップデート', update: 'アップデート', folder: 'フォルダーを選択...' },
      'en-US': { title: 'RF Module Firmware Update', update: 'Update', folder: 'Choose folder...' },
    };
    for (const [locale, texts] of Object.entries(expected)) {
      let letWorkerGo;
      const workerHeld = new Promise((resolve) => { letWorkerGo = resolve; });
      const page = await openPage(locale, '', (p) => p.route('**/engine_worker.js', async (route) => {
        await workerHeld;
        await route.continue();
      }));
      // What shows of the title, the button, the folder button and the prompt: the text the
      // build wrote in (until the engine's arrive), or the element's own.
      const shown = () => page.evaluate(() => Object.fromEntries(['title', 'update', 'choose-folder', 'files-label'].map((id) => {
        const element = document.getElementById(id);
        const before = getComputedStyle(element, '::before').content;
        return [id, element.textContent || (before.startsWith('"') ? JSON.parse(before) : '')];
      })));
      const first = await shown();
      letWorkerGo();
      await page.waitForSelector('body.texts', { timeout: 20000 });
      const ready = await shown();
      const icon = await page.evaluate(async () => {
        const response = await fetch(document.querySelector('link[rel="icon"]').href);
        return { status: response.status, size: (await response.arrayBuffer()).byteLength };
      });
      const problems = [];
      if (first.title !== texts.title || first.update !== texts.update || first['choose-folder'] !== texts.folder ||
          !/UpDateMng\.txt/.test(first['files-label'])) {
        problems.push(`first paint: ${JSON.stringify(first)}`);
      }
      if (JSON.stringify(ready) !== JSON.stringify(first)) problems.push(`the engine's texts differ: ${JSON.stringify(ready)}`);
      if (icon.status !== 200 || icon.size === 0) problems.push(`icon: ${JSON.stringify(icon)}`);
      problems.push(...page.problems);
      if (problems.length > 0) fail(`published page (${locale}): ${problems.join('; ')}`);
      else console.log(`ok: the published page (${locale}) shows its texts from the first paint, has its icon, and its load leaves no console error or failed request`);
      await page.context().close();
    }
  }

  // The update files as a folder (the folder input, which lists the subfolders' files too) and
  // as two files: each way, the engine takes both (the title comes from the control file) and
  // the update can start.
  async function pickers() {
    const folder = writeFolder(path.join(updates, 'picked'), { first: 0, end: 10 });
    const nested = path.join(folder, 'old');
    fs.mkdirSync(nested, { recursive: true });
    fs.writeFileSync(path.join(nested, 'UpDateMng.txt'), '#T# OLD\r\n');
    const names = ['UpDateMng.txt', 'VLX880GW_RF_Firm.bin'];
    const ways = {
      'the folder input': (page) => page.setInputFiles('#folder-input', folder),
      'two files': (page) => page.setInputFiles('#file-input', names.map((name) => path.join(folder, name))),
    };
    for (const [way, give] of Object.entries(ways)) {
      const page = await openPage('en-US', '');
      await page.waitForSelector('body.texts', { timeout: 20000 });
      await give(page);
      await page.waitForSelector('#update:not([disabled])', { timeout: 20000 }).catch(() => {});
      const seen = await page.evaluate(() => ({
        files: Array.from(document.querySelectorAll('#file-names li'), (item) => item.textContent.replace(/ \(\d+\)$/, '')).sort(),
        title: document.getElementById('title').textContent,
        enabled: !document.getElementById('update').disabled,
      }));
      if (JSON.stringify(seen.files) !== JSON.stringify(names) || !seen.enabled || !/2\.1 EU/.test(seen.title)) {
        fail(`update files from ${way}: ${JSON.stringify(seen)}`);
      } else {
        console.log(`ok: the update files taken from ${way}`);
      }
      await page.context().close();
    }
  }

  try {
    // The full run at line speed, in Japanese, with the idle, running and succeeded pictures.
    writeFolder(path.join(updates, 'full'), { first: 0, end: 32 });
    await onFreshUnit(['--line-speed', 'on'], async (unit) => {
      const page = await openPage('ja-JP', `folder=/updates/full/&serial=${encodeURIComponent(unit.url)}`);
      await page.waitForSelector('#update:not([disabled])');
      const idle = await page.evaluate(() => ({ state: document.body.dataset.state, title: document.title,
                                                status: document.getElementById('status').textContent }));
      if (idle.state !== 'idle' || idle.title !== 'WEB RFモジュール ファームウェアアップデート(2.1 EU)' ||
          !idle.status.startsWith('VLX880GWを１台だけ')) {
        fail(`idle page: ${JSON.stringify(idle)}`);
      }
      await page.screenshot({ path: path.join(shots, 'idle.png') });
      // The notice for a tab in the background: only while a run is on, gone when the tab is
      // in front again and when the run ends with the tab still behind.
      const title = idle.title;
      const notice = 'アップデート中は、このタブを前面に表示したままにして下さい。';
      const background = [[await showAs(page, 'hidden'), 'idle, in the background', { state: 'idle', title, notice: null }]];
      await showAs(page, 'visible');
      let midway = 0;
      let statusWhileRunning = '';
      const report = await runToEnd(page, async () => {
        // The progress timer's ticks reach the page while the engine works.
        // (Polled: the page's content security policy forbids the evaluation a waiting
        // function would need.)
        for (const started = Date.now(); midway < 30 && Date.now() - started < 60000;) {
          await page.waitForTimeout(100);
          midway = await page.evaluate(() => document.getElementById('progress').value);
        }
        statusWhileRunning = await page.textContent('#status');
        await page.screenshot({ path: path.join(shots, 'running.png') });
        background.push([await showAs(page, 'hidden'), 'running, in the background', { state: 'running', title: notice, notice }]);
        await page.screenshot({ path: path.join(shots, 'running-in-background.png') });
        background.push([await showAs(page, 'visible'), 'running, in front again', { state: 'running', title, notice: null }]);
        background.push([await showAs(page, 'hidden'), 'running, behind again', { state: 'running', title: notice, notice }]);
      });
      background.push([await noticeOf(page), 'the run ended behind', { state: 'succeeded', title, notice: null }]);
      await showAs(page, 'visible');
      for (const [seen, when, expected] of background) {
        if (JSON.stringify(seen) !== JSON.stringify(expected)) fail(`${when}: ${JSON.stringify(seen)}`);
      }
      if (background.every(([seen, , expected]) => JSON.stringify(seen) === JSON.stringify(expected))) {
        console.log('ok: "keep this tab in front" while a run is on in the background, and only then');
      }
      await page.screenshot({ path: path.join(shots, 'succeeded.png') });
      const holder = await workerTransport(page);
      if (holder !== 'WebSocketTransport') fail(`full run: the worker held ${holder}, not the test hook's socket`);
      if (statusWhileRunning !== 'アップデート中') fail(`full run: the status line said "${statusWhileRunning}" while it ran`);
      if (report.outcome !== 'succeeded' || report.blocks_verified !== 32 || !(midway > 0 && midway < 100) ||
          report.serial_number === null || !/^[0-9a-f]{64}$/.test(report.image_sha256)) {
        fail(`full run: progress ${midway}, report ${JSON.stringify(report)}`);
      } else {
        console.log(`ok: full run of blocks 0 to 32 at line speed (${report.duration_ms} ms)`);
      }
      await page.context().close();
    });

    await publishedPage();
    await pickers();

    // The table: each case's outcome and code as the command-line updater reports them.
    let failedShot = false;
    const relayed = CASES.filter((c) => c.lost).map((c) => ({ ...c, name: `${c.name}, relayed by the page`, relay: true }));
    for (const c of [...CASES, ...relayed]) {
      const name = c.name.replace(/\W+/g, '-');
      const folder = writeFolder(path.join(updates, name), c.files);
      const simArgs = ['--line-speed', 'off', ...c.sim];
      const cli = await onFreshUnit(simArgs, (unit) => cliReport(update, folder, unit.device));
      const report = await onFreshUnit(simArgs, async (unit) => {
        const hook = `serial=${encodeURIComponent(unit.url)}${c.relay ? '&relay' : ''}`;
        const page = await openPage('en-US', `folder=/updates/${name}/&${hook}`);
        const result = await runToEnd(page);
        const holder = await workerTransport(page);
        if (holder !== undefined && holder !== (c.relay ? null : 'WebSocketTransport')) fail(`${c.name}: the worker held ${holder}`);
        if (!failedShot && result.outcome === 'update_failed') {
          await page.screenshot({ path: path.join(shots, 'failed.png') });
          failedShot = true;
        }
        const state = await page.evaluate(() => document.body.dataset.state);
        if (state !== (result.outcome === 'succeeded' ? 'succeeded' : 'failed')) fail(`${c.name}: state ${state}`);
        await page.context().close();
        return result;
      });
      const diff = differences(report, cli, c.beforePort);
      // A lost device is a port failure with its reason, as the command line names one.
      const sameFault = (a, b) => a && b && a.operation === b.operation && a.reason === b.reason;
      if (c.lost && !(sameFault(report.port_error, cli.port_error) && report.port_error.system_message)) {
        diff.push(`port_error: page ${JSON.stringify(report.port_error)}, command line ${JSON.stringify(cli.port_error)}`);
      }
      if (diff.length > 0) fail(`${c.name}: ${diff.join('; ')}`);
      else console.log(`ok: ${c.name}: ${cli.outcome}, code ${cli.code}`);
    }

    // The same short update at line speed in a tab in front and in a tab behind another one.
    // The browser throttles the tab behind (shown by the page's own timers there), but the
    // engine's pauses and the port are the worker's: the run is not stretched. On the page's
    // timers, each of the run's 300 ms pauses would wait for the next whole second.
    writeFolder(path.join(updates, 'short'), { first: 8, end: 10 });
    const desktop = await launchBackgroundingChromium();
    try {
      const runs = {};
      for (const where of ['front', 'background']) {
        runs[where] = await onFreshUnit(['--line-speed', 'on'], async (unit) => {
          const tab = await desktop.open(`${base}/index.html?folder=/updates/short/&serial=${encodeURIComponent(unit.url)}`);
          // (An evaluation may fail while the tab still loads: it is tried again.)
          const poll = async (expression, until) => {
            for (const started = Date.now(); Date.now() - started < 60000; await new Promise((r) => setTimeout(r, 50))) {
              const value = await tab.evaluate(expression).catch(() => undefined);
              if (value !== undefined && until(value)) return value;
            }
            throw new Error(`${where}: ${expression} did not come within 60 s`);
          };
          await poll("document.getElementById('update').disabled", (disabled) => !disabled);
          if (where === 'background') await desktop.open('about:blank');
          const seen = { visibility: await tab.evaluate('document.visibilityState') };
          // Three chained 20 ms timers of the page itself: 60 ms in front, seconds behind.
          seen.pageTimersMs = await tab.evaluate(`new Promise((done) => {
            const started = performance.now();
            let ticks = 0;
            (function tick() { if (++ticks > 3) done(performance.now() - started); else setTimeout(tick, 20); })();
          })`);
          await tab.evaluate("document.getElementById('update').click()");
          seen.notice = await tab.evaluate("!document.getElementById('keep-in-front').hidden");
          for (;;) {
            const now = await poll("[document.body.dataset.state, document.getElementById('box').open]",
                                   ([state, box]) => box || state !== 'running');
            if (!now[1]) break;
            // The run is over and timed: the operator brings the tab back to answer its box (a
            // hidden page does not see its box close).
            await tab.front();
            await tab.evaluate("document.getElementById('box-ok').click()");
          }
          seen.report = JSON.parse(await tab.evaluate("document.getElementById('report').textContent"));
          return seen;
        });
      }
      const { front, background } = runs;
      const summary = `in front ${front.report.duration_ms} ms (page timers ${Math.round(front.pageTimersMs)} ms), ` +
                      `behind ${background.report.duration_ms} ms (page timers ${Math.round(background.pageTimersMs)} ms)`;
      if (front.visibility !== 'visible' || background.visibility !== 'hidden' || front.notice || !background.notice) {
        fail(`tab behind another: visibility ${front.visibility}/${background.visibility}, notice ${front.notice}/${background.notice}`);
      } else if (front.report.outcome !== 'succeeded' || background.report.outcome !== 'succeeded') {
        fail(`tab behind another: ${front.report.outcome}/${background.report.outcome}`);
      } else if (!(front.pageTimersMs < 500 && background.pageTimersMs >= 1000)) {
        fail(`tab behind another: the browser did not throttle the tab behind: ${summary}`);
      } else if (background.report.duration_ms > front.report.duration_ms + 500) {
        fail(`tab behind another: the run was stretched: ${summary}`);
      } else {
        console.log(`ok: a tab behind another one: its page's timers are throttled, the run is not (${summary})`);
      }
    } finally {
      await desktop.close();
    }

    // A folder on another origin is refused before anything is fetched from it.
    const page = await openPage('en-US', 'folder=http://192.0.2.1/updates/');
    await page.waitForSelector('#box[open]', { timeout: 20000 });
    const refusal = await page.evaluate(() => ({ text: document.getElementById('box-text').textContent,
                                                 state: document.body.dataset.state }));
    if (refusal.state !== 'failed' || !/control file/i.test(refusal.text)) {
      fail(`folder on another origin: ${JSON.stringify(refusal)}`);
    } else {
      console.log('ok: a folder on another origin is refused');
    }
    await page.context().close();

    if (strayRequests.length > 0) fail(`requests left the test's server: ${strayRequests.join(', ')}`);
    else console.log('ok: no request left the test server and the bridge');
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
