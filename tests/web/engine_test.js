// The page's engine under Node against vlx880gw-sim (line speed off): a full run of blocks 0
// to 32, then every case of the table, each compared with vlx880gw-update --json on a fresh
// unit with the same fault. The image's hash is the page's to add (the browser's digest), so
// it is left out here.
//
// Usage: node engine_test.js SITE_DIR SIM_PROGRAM UPDATE_PROGRAM
'use strict';
const path = require('path');
const { runEngine } = require('./engine_under_node');
const { writeFolder, CASES, SimulatedUnit, cliReport, differences, tempDir } = require('./sim_cases');

async function onFreshUnit(sim, simArgs, work, use) {
  const region = simArgs.includes('--region') ? [] : ['--region', 'EU'];
  const unit = await SimulatedUnit.start(sim, [...region, '--line-speed', 'off', ...simArgs], work);
  try {
    return await use(unit);
  } finally {
    await unit.stop();
  }
}

async function main() {
  const [site, sim, update] = process.argv.slice(2).map((p) => path.resolve(p));
  const work = tempDir('vlx-web-engine-');
  let failures = 0;
  const fail = (text) => { failures++; console.log(`FAIL: ${text}`); };

  // A full run: every block verified (blocks whose data the unit skips are not sent), progress
  // reported while it ran.
  const full = writeFolder(path.join(work, 'full'), { first: 0, end: 32 });
  const seen = await onFreshUnit(sim, [], work, (unit) => runEngine(site, full, unit.url, 'ja'));
  const r = seen.report;
  if (r.outcome !== 'succeeded' || r.code < 0 || r.blocks_verified !== 32) {
    fail(`full run: ${JSON.stringify(r)}`);
  } else if (!seen.progress.some((p) => p > 0 && p < 100)) {
    fail(`full run: no progress between 0 and 100 while it ran: ${JSON.stringify(seen.progress)}`);
  } else if (seen.boxes.length !== 1 || seen.boxes[0].text !== 'アップデート成功') {
    fail(`full run: the boxes were ${JSON.stringify(seen.boxes)}`);
  } else {
    console.log(`ok: full run of blocks 0 to 32 (code ${r.code}, ${r.duration_ms} ms)`);
  }

  for (const c of CASES) {
    const folder = writeFolder(path.join(work, c.name.replace(/\W+/g, '-')), c.files);
    const cli = await onFreshUnit(sim, c.sim, work, (unit) => cliReport(update, folder, unit.device));
    const page = await onFreshUnit(sim, c.sim, work, (unit) => runEngine(site, folder, unit.url, 'en_US'));
    delete cli.image_sha256;
    const diff = differences(page.report, cli, c.beforePort);
    if (diff.length > 0) fail(`${c.name}: ${diff.join('; ')}`);
    else console.log(`ok: ${c.name}: ${cli.outcome}, code ${cli.code}`);
  }
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
