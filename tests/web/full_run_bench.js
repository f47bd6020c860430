// A benchmark, not a test: one whole update run of blocks 0 to 32 by the page's engine against
// vlx880gw-sim with the line speed emulated, in two set-ups: the engine under Node (the same
// session and transport code as the page's worker), and the page in headless Chromium, its
// engine in the worker and the port's bytes relayed by the page. Prints, per set-up, the wall
// time, the protocol floor and their ratio; asserts nothing about them.
//
// The floor is computed as the command-line updater's benchmark does
// (tests/bench/full_run_bench.cpp), from the unit's transcript (vlx880gw-sim --transcript):
// for each exchange, the later of the fixed pause after sending and the moment the answer's
// last byte reached the port (request on the line, the unit's trip to its RF module and back,
// the answer on the line), plus the pause of the step that follows it. The pauses are read from
// the engine's own headers, where they are written once. The wall time is the run's, from the
// update's start to its end with the last box answered at once (Node), or from the press of
// the update button to the last box (page), both as the page's own clock sees them. Seen from
// outside (outside_ms: from playwright's click to its seeing the box) the page's run looks
// longer by playwright's own latency: its click's checks, and its waiting for a selector,
// which polls at up to 500 ms.
//
// Usage: node full_run_bench.js SITE_DIR SIM_PROGRAM [node|page ...]   (default: both)
'use strict';
const fs = require('fs');
const path = require('path');
const { runEngine } = require('./engine_under_node');
const { writeFolder, SimulatedUnit, tempDir } = require('./sim_cases');

const SOURCE_ROOT = path.resolve(__dirname, '..', '..');

// `inline constexpr std::int32_t NAME = VALUE;` of a header of the engine.
function constantOf(header, name) {
  const text = fs.readFileSync(path.join(SOURCE_ROOT, header), 'utf8');
  const match = new RegExp(`\\b${name}\\s*=\\s*(\\d+)\\s*;`).exec(text);
  if (!match) throw new Error(`${header} defines no ${name}`);
  return Number(match[1]);
}

const ANSWER_DELAY_US = constantOf('link/exchange.h', 'kAnswerDelayMs') * 1000;
const PAUSE_AFTER_UPDATE_MODE_US = constantOf('update/sequence_rules.h', 'kPauseAfterUpdateModeMs') * 1000;
const PAUSE_AFTER_RF_STEP_US = constantOf('update/sequence_rules.h', 'kPauseAfterRfStepMs') * 1000;
const BITS_PER_BYTE = constantOf('link/port_library.h', 'kBitsPerCharacter');

// The pause the sequence makes after `entry`, before its next request (none after a block or
// a verification that another one follows).
function pauseAfterUs(entry, next) {
  if (entry.command === 'update-mode') return PAUSE_AFTER_UPDATE_MODE_US;
  if ((entry.command === 'write' || entry.command === 'verify') && next.command === entry.command) return 0;
  return PAUSE_AFTER_RF_STEP_US;
}

// The floor and the gaps the updater added, from the transcript's exchanges that were answered.
// The gap after the identification (closing the port, loading the image, opening it again) is
// the run's own business: only gaps within one session count.
function floorOf(transcript) {
  const { baud, line_speed_emulation: emulated } = transcript.settings;
  const bytesUs = (count) => (emulated && baud > 0 ? Math.floor((count * BITS_PER_BYTE * 1e6) / baud) : 0);
  const us = (ms) => Math.round(ms * 1000);
  const run = transcript.transcript.filter((e) => e.kind === 'exchange' && e.answer_ms !== null);
  const f = { floorUs: 0, gapSumUs: 0, gapMaxUs: 0, gaps: 0, exchanges: run.length };
  run.forEach((e, i) => {
    const sentUs = us(e.time_ms) - bytesUs(e.request_bytes);
    const answeredUs = us(e.answer_ms) + bytesUs(e.answer_bytes);
    const doneUs = Math.max(answeredUs, sentUs + ANSWER_DELAY_US);
    f.floorUs += doneUs - sentUs;
    const next = run[i + 1];
    if (!next || next.session !== e.session) return;
    const pauseUs = pauseAfterUs(e, next);
    f.floorUs += pauseUs;
    const gapUs = us(next.time_ms) - bytesUs(next.request_bytes) - doneUs - pauseUs;
    f.gapSumUs += gapUs;
    f.gapMaxUs = Math.max(f.gapMaxUs, gapUs);
    f.gaps++;
  });
  return f;
}

// One run on a fresh unit with the line speed emulated: `drive(unit)` runs the update and
// resolves with { wallMs, report } (and outsideMs for the page).
async function measure(setup, sim, work, folder, drive) {
  const transcriptFile = path.join(work, `${setup}-transcript.json`);
  const unit = await SimulatedUnit.start(sim, ['--region', 'EU', '--line-speed', 'on',
                                              '--transcript', transcriptFile], work);
  let result;
  try {
    result = await drive(unit);
  } finally {
    await unit.stop();  // the unit writes its transcript as it ends
  }
  if (result.report.outcome !== 'succeeded') throw new Error(`${setup}: the run did not succeed: ${JSON.stringify(result.report)}`);
  const transcript = JSON.parse(fs.readFileSync(transcriptFile, 'utf8'));
  const f = floorOf(transcript);
  const floorMs = f.floorUs / 1000;
  const round = (x, digits = 1) => Number(x.toFixed(digits));
  console.log(JSON.stringify({
    setup, wall_ms: round(result.wallMs), floor_ms: round(floorMs), wall_per_floor: round(result.wallMs / floorMs, 4),
    ...(result.outsideMs !== undefined
      ? { outside_ms: round(result.outsideMs), outside_per_floor: round(result.outsideMs / floorMs, 4) } : {}),
    gap_mean_ms: round(f.gaps > 0 ? f.gapSumUs / f.gaps / 1000 : 0, 2), gap_max_ms: round(f.gapMaxUs / 1000, 2),
    engine_duration_ms: result.report.duration_ms, exchanges: f.exchanges,
    flash_write_ms: transcript.settings.flash_write_ms,
  }));
}

async function viaNode(site, unit, folder) {
  const seen = await runEngine(site, folder, unit.url, 'ja');
  return { wallMs: seen.run_ms, report: seen.report };
}

async function viaPage(site, unit, folder, updates) {
  const { startServer, launchChromium } = require('./browser');
  const server = await startServer(site, updates);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    const base = `http://127.0.0.1:${server.address().port}`;
    await page.goto(`${base}/index.html?folder=/updates/${path.basename(folder)}/&serial=${encodeURIComponent(unit.url)}`);
    await page.waitForSelector('#update:not([disabled])', { timeout: 20000 });
    // The page's clock at the press of the button and when the box opens.
    await page.evaluate(() => {
      const box = document.getElementById('box');
      window.vlxBench = { pressed: null, boxOpened: null };
      document.getElementById('update').addEventListener('click', () => { window.vlxBench.pressed = performance.now(); },
                                                          { capture: true, once: true });
      new MutationObserver((changes, observer) => {
        if (!box.open) return;
        window.vlxBench.boxOpened = performance.now();
        observer.disconnect();
      }).observe(box, { attributes: true, attributeFilter: ['open'] });
    });
    const started = performance.now();
    await page.click('#update');
    await page.waitForSelector('#box[open]', { timeout: 300000 });
    const outsideMs = performance.now() - started;
    const { pressed, boxOpened } = await page.evaluate(() => window.vlxBench);
    await page.click('#box-ok');
    await page.waitForSelector('body:not([data-state="running"])', { timeout: 20000 });
    return { wallMs: boxOpened - pressed, outsideMs, report: JSON.parse(await page.textContent('#report')) };
  } finally {
    await browser.close();
    server.close();
  }
}

async function main() {
  const [site, sim, ...chosen] = process.argv.slice(2);
  if (!sim) {
    console.error('usage: node full_run_bench.js SITE_DIR SIM_PROGRAM [node|page ...]');
    process.exit(2);
  }
  const setups = chosen.length > 0 ? chosen : ['node', 'page'];
  const work = tempDir('vlx-web-bench-');
  const updates = path.join(work, 'updates');
  const folder = writeFolder(path.join(updates, 'full'), { first: 0, end: 32 });
  for (const setup of setups) {
    if (setup === 'node') {
      await measure(setup, path.resolve(sim), work, folder, (unit) => viaNode(path.resolve(site), unit, folder));
    } else if (setup === 'page') {
      await measure(setup, path.resolve(sim), work, folder, (unit) => viaPage(path.resolve(site), unit, folder, updates));
    } else {
      throw new Error(`no set-up named ${setup}: node or page`);
    }
  }
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
