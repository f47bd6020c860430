// What the browser updater's tests share: update folders, the simulated unit with its bridge,
// the command-line updater's --json report on the same unit, and the table of cases whose
// outcome and code the page must share with the command-line updater.
'use strict';
const { spawn, execFile } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./pty_bridge');

// Blocks FIRST to END of a 32-block image whose blocks all differ.
function writeFolder(dir, { first = 8, end = 10, region = 'EU', control = null, imageSize = 32 * 1024 } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'UpDateMng.txt'),
                   control ?? `#T# WEB\r\n#V# 2.1\r\n#D# ${region}\r\n#S# ${first}\r\n#E# ${end}\r\n`);
  const image = Buffer.alloc(imageSize);
  for (let i = 0; i < Math.min(imageSize, 32 * 1024); i++) image[i] = (7 * (i % 1024) + 13 * Math.floor(i / 1024)) & 0xff;
  fs.writeFileSync(path.join(dir, 'VLX880GW_RF_Firm.bin'), image);
  return dir;
}

// The files of each case, and the simulator's arguments. `files` names a folder kind.
const CASES = [
  { name: 'refused verify', sim: ['--fault', 'verify:block=8:status=0x15'] },
  { name: 'no serial number', sim: ['--fault', 'serial:no-answer'] },
  { name: 'unit vanishes mid-send', sim: ['--fault', 'write:block=9:vanish=0'], lost: true },
  { name: 'garbled answer', sim: ['--fault', 'exchange=6:bad-sum'] },
  { name: 'other region', sim: ['--region', 'US'] },
  { name: 'block range beyond the sums', sim: [], files: { first: 8, end: 40 } },
  { name: 'malformed control file', sim: [], files: { control: '\u0000\u00ff garbage' } },
  // The page checks the image before it opens any port (the programs read it after the unit
  // was identified), so the unit's serial number and region are not in its report.
  { name: 'image too short', sim: [], files: { imageSize: 1000 }, beforePort: true },
  { name: 'image too large', sim: [], files: { imageSize: 16 * 1024 * 1024 + 1 }, beforePort: true },
];

class SimulatedUnit {
  // Starts vlx880gw-sim with `args` and a bridge to its pseudo-terminal.
  static async start(simProgram, args, workDir) {
    const unit = new SimulatedUnit();
    unit.process = spawn(simProgram, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    unit.err = '';
    unit.process.stderr.on('data', (d) => { unit.err += d; });
    unit.device = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`vlx880gw-sim named no device: ${unit.err}`)), 10000);
      unit.process.stdout.on('data', (d) => {
        out += d;
        const newline = out.indexOf('\n');
        if (newline >= 0 && !unit.device) {
          clearTimeout(timer);
          resolve(out.slice(0, newline).trim());
        }
      });
      unit.process.on('exit', () => reject(new Error(`vlx880gw-sim ended: ${unit.err}`)));
    });
    unit.bridge = await new Promise((resolve) => {
      const server = serve(unit.device, (url) => resolve({ server, url }));
    });
    unit.url = unit.bridge.url;
    unit.workDir = workDir;
    return unit;
  }

  async stop() {
    for (const client of this.bridge.server.clients) client.terminate();
    await new Promise((resolve) => this.bridge.server.close(resolve));
    if (this.process.exitCode === null) {
      const ended = new Promise((resolve) => this.process.on('exit', resolve));
      this.process.kill('SIGTERM');
      await ended;
    }
  }
}

// The command-line updater's --json report for FOLDER on the unit's device.
function cliReport(updateProgram, folder, device) {
  return new Promise((resolve, reject) => {
    execFile(updateProgram, ['--dir', folder, '--port', device, '--json'],
             { env: { ...process.env, LANG: 'C.UTF-8', LANGUAGE: '' }, timeout: 120000 },
             (error, stdout, stderr) => {
               const line = stdout.trim().split('\n').pop();
               try {
                 resolve(JSON.parse(line));
               } catch (parseError) {
                 reject(new Error(`no report from vlx880gw-update: ${stdout} ${stderr} ${error}`));
               }
             });
  });
}

// The fields the page's report must share with the command-line updater's.
const SHARED_FIELDS = ['outcome', 'code', 'serial_number', 'region', 'title', 'version', 'image_sha256',
                       'blocks_sent', 'blocks_verified', 'code_meaning', 'code_advice'];

function differences(page, cli, beforePort = false) {
  const out = [];
  const unitFields = ['serial_number', 'region'];
  for (const field of SHARED_FIELDS) {
    if (beforePort && unitFields.includes(field)) continue;
    // The page reads and checks the image before any port is opened; the command-line updater
    // reads it once the unit is identified and names no hash for an image it never read.
    if (field === 'image_sha256' && cli[field] === null) continue;
    if (JSON.stringify(page[field]) !== JSON.stringify(cli[field])) {
      out.push(`${field}: page ${JSON.stringify(page[field])}, command line ${JSON.stringify(cli[field])}`);
    }
  }
  const kinds = (r) => JSON.stringify((r.warnings || []).map((w) => w.kind));
  if (kinds(page) !== kinds(cli)) out.push(`warnings: page ${kinds(page)}, command line ${kinds(cli)}`);
  return out;
}

function tempDir(prefix) { return fs.mkdtempSync(path.join(os.tmpdir(), prefix)); }

module.exports = { writeFolder, CASES, SimulatedUnit, cliReport, differences, tempDir };
