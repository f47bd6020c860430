// The byte queue behind both transports and the test hook's address rule, under Node: what a
// read gets when bytes are there, when they come while it waits, and when the device is lost
// (the bytes that came first, then the failure; a waiting read fails at once, never hangs).
// Which granted Web Serial port the page's worker takes as the one the page was given.
// No case waits on a timer: each wait is ended by an event the case makes.
//
// Usage: node transports_test.js SITE_DIR
'use strict';
const path = require('path');
const assert = require('assert');

const site = path.resolve(process.argv[2] || '.');
const { ByteQueue, grantedPort, loopbackSocketUrl } = require(path.join(site, 'serial_transports.js'));

const gone = () => Object.assign(new Error('the device was disconnected'), { kind: 'gone' });
const bytes = (...b) => Uint8Array.from(b);

const cases = {
  'bytes that are there come at once, at most the count asked for': async () => {
    const q = new ByteQueue();
    q.push(bytes(1, 2));
    q.push(bytes(3, 4, 5));
    assert.deepStrictEqual(await q.receive(3, 60000), bytes(1, 2, 3));
    assert.deepStrictEqual(await q.receive(10, 60000), bytes(4, 5));
  },
  'a waiting read takes the first bytes that come': async () => {
    const q = new ByteQueue();
    const read = q.receive(4, 60000);
    q.push(bytes(9, 8));
    assert.deepStrictEqual(await read, bytes(9, 8));
  },
  'no wait: an empty answer when nothing is there': async () => {
    assert.deepStrictEqual(await new ByteQueue().receive(4, 0), bytes());
  },
  'a lost device: the bytes that came before it, then the failure': async () => {
    const q = new ByteQueue();
    q.push(bytes(7));
    q.fail(gone());
    assert.deepStrictEqual(await q.receive(4, 60000), bytes(7));
    await assert.rejects(q.receive(4, 60000), { kind: 'gone' });
  },
  'a read waiting when the device is lost fails at once': async () => {
    const q = new ByteQueue();
    const read = q.receive(4, 60000);
    q.fail(gone());
    await assert.rejects(read, { kind: 'gone' });
  },
  'a flush of the input drops what was not read': async () => {
    const q = new ByteQueue();
    q.push(bytes(1, 2, 3));
    q.clear();
    assert.deepStrictEqual(await q.receive(4, 0), bytes());
  },
  'the worker takes the granted port with the unit\'s USB ids only when it is the only one': async () => {
    const unit = { usbVendorId: 0x1234, usbProductId: 0x5678 };
    const port = (name, info) => ({ name, getInfo: () => info });
    const table = [
      [[port('a', unit)], 'a'],
      [[port('x', { usbVendorId: 0x1234, usbProductId: 0x0001 }), port('a', unit), port('y', {})], 'a'],
      // Two of the unit's ports granted: which one the page was given cannot be told.
      [[port('a', unit), port('b', { ...unit })], null],
      [[port('x', { usbVendorId: 0x5678, usbProductId: 0x1234 })], null],
      [[], null],
    ];
    for (const [ports, expected] of table) {
      const found = grantedPort(ports, unit);
      assert.strictEqual(found && found.name, expected, ports.map((p) => p.name).join(','));
    }
  },
  'the test hook takes ws:// on the loopback interface only': async () => {
    const table = [
      ['ws://127.0.0.1:8765/', 'ws://127.0.0.1:8765/'],
      ['ws://127.1.2.3:1/', 'ws://127.1.2.3:1/'],
      ['ws://localhost:9/', 'ws://localhost:9/'],
      ['ws://[::1]:9/', null],  // the page's security policy can name no IPv6 address
      ['ws://10.0.0.1:9/', null],
      ['ws://127.0.0.1.example.com:9/', null],
      ['ws://user@192.0.2.1:9/', null],
      ['wss://127.0.0.1:9/', null],
      ['http://127.0.0.1:9/', null],
      ['127.0.0.1:9', null],
      ['', null],
    ];
    for (const [text, expected] of table) assert.strictEqual(loopbackSocketUrl(text), expected, text);
  },
};

(async () => {
  let failures = 0;
  for (const [name, run] of Object.entries(cases)) {
    try {
      await run();
      console.log(`ok: ${name}`);
    } catch (error) {
      failures++;
      console.log(`FAIL: ${name}: ${error.message}`);
    }
  }
  process.exit(failures === 0 ? 0 : 1);
})();
