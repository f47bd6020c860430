// The transports behind the web port library (port_imports.js): Web Serial for a unit on the
// user's machine, and a WebSocket that carries a port's bytes both ways as binary messages (for
// tests, towards a simulated unit). Both keep what arrives in a ByteQueue until the engine
// reads it, and turn a lost device into a failure of the waiting call, never a hang.
// Loaded as a classic script (page, worker) or with require() (Node).
(function (root, make) {
  if (typeof module === 'object' && module.exports) module.exports = make();
  else root.VlxTransports = make();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // An Error with the kind that port_imports.js understands.
  function portError(kind, message) {
    var error = new Error(message);
    error.kind = kind;
    return error;
  }

  // How long a write may go without the device taking it, as the POSIX library allows.
  var WRITE_STALL_MS = 2000;

  // Received bytes not read yet, and at most one reader waiting for them.
  class ByteQueue {
    constructor() {
      this.chunks = [];
      this.size = 0;
      this.lost = null;  // the Error that ended the port
      this.waiter = null;
    }
    push(bytes) {
      if (bytes.length === 0) return;
      this.chunks.push(bytes);
      this.size += bytes.length;
      this.wake();
    }
    fail(error) {
      if (!this.lost) this.lost = error;
      this.wake();
    }
    clear() {
      this.chunks = [];
      this.size = 0;
    }
    wake() {
      var waiter = this.waiter;
      this.waiter = null;
      if (waiter) waiter();
    }
    take(max) {
      var out = new Uint8Array(Math.min(max, this.size));
      var at = 0;
      while (at < out.length) {
        var chunk = this.chunks[0];
        var n = Math.min(chunk.length, out.length - at);
        out.set(chunk.subarray(0, n), at);
        at += n;
        if (n === chunk.length) this.chunks.shift();
        else this.chunks[0] = chunk.subarray(n);
      }
      this.size -= out.length;
      return out;
    }
    // What is there (at most max bytes); else waits up to waitMs for the first bytes. A lost
    // port rejects, but only once the bytes that came before the loss have been read.
    receive(max, waitMs) {
      var self = this;
      return new Promise(function (resolve, reject) {
        var timer = null;
        function settle() {
          if (timer !== null) clearTimeout(timer);
          self.waiter = null;
          if (self.size > 0) resolve(self.take(max));
          else if (self.lost) reject(self.lost);
          else resolve(new Uint8Array(0));
        }
        if (self.size > 0 || self.lost || waitMs <= 0) return settle();
        self.waiter = settle;
        timer = setTimeout(settle, waitMs);
      });
    }
  }

  // Sends with a limit: a device that takes nothing within the stall limit (plus the line time
  // of the bytes) fails the write as stalled.
  function withinStallLimit(promise, count, lineSpeed) {
    var limit = WRITE_STALL_MS + Math.ceil((count * 10 * 1000) / Math.max(lineSpeed, 1));
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () {
        reject(portError('stalled', 'the device took no data for ' + limit + ' ms'));
      }, limit);
      promise.then(function (value) { clearTimeout(timer); resolve(value); },
                   function (error) { clearTimeout(timer); reject(error); });
    });
  }

  // A serial port granted through navigator.serial: 8N1 at the engine's line speed, no flow
  // control.
  class WebSerialTransport {
    constructor(port) {
      this.port = port;
      this.queue = null;
      this.reader = null;
      this.lineSpeed = 0;
      this.lastError = '';
      var info = port.getInfo ? port.getInfo() : {};
      var hex = function (n) { return ('000' + (n || 0).toString(16)).slice(-4); };
      this.label = 'Web Serial USB ' + hex(info.usbVendorId) + ':' + hex(info.usbProductId);
      var self = this;
      this.onDisconnect = function () { self.lose('the device was disconnected'); };
      port.addEventListener('disconnect', this.onDisconnect);
    }
    present() { return this.port !== null; }
    name() { return this.label; }
    lose(reason) {
      this.lastError = reason;
      if (this.queue) this.queue.fail(portError('gone', reason));
    }
    async open(lineSpeed) {
      try {
        await this.port.open({ baudRate: lineSpeed, dataBits: 8, stopBits: 1, parity: 'none',
                               flowControl: 'none' });
      } catch (error) {
        this.lastError = error.message;
        var kind = error.name === 'NotFoundError' ? 'not_found' : 'busy';
        throw portError(kind, error.message);
      }
      this.lineSpeed = lineSpeed;
      this.queue = new ByteQueue();
      this.readLoop(this.queue);
    }
    async readLoop(queue) {
      var reader = this.port.readable.getReader();
      this.reader = reader;
      try {
        for (;;) {
          var part = await reader.read();
          if (part.done) break;
          queue.push(part.value);
        }
      } catch (error) {
        this.lose(error.message || String(error));
      } finally {
        reader.releaseLock();
      }
    }
    async close() {
      var queue = this.queue;
      this.queue = null;
      if (queue) queue.fail(portError('gone', 'the port was closed'));
      try {
        if (this.reader) await this.reader.cancel();
      } catch (error) { /* closing a lost device: nothing left to do */ }
      this.reader = null;
      try { await this.port.close(); } catch (error) { /* as above */ }
    }
    async flush(selector) {
      if (!this.queue) throw portError('gone', this.lastError || 'the port is not open');
      if (selector === 0) this.queue.clear();
      // Output is handed over whole before a write resolves: nothing is left to drop.
    }
    async write(bytes) {
      if (!this.queue || this.queue.lost) throw portError('gone', this.lastError || 'the port is not open');
      var writer;
      try {
        writer = this.port.writable.getWriter();
      } catch (error) {
        this.lose(error.message);
        throw portError('gone', error.message);
      }
      try {
        await withinStallLimit(writer.write(bytes), bytes.length, this.lineSpeed);
      } catch (error) {
        if (!error.kind) this.lose(error.message);
        throw error.kind ? error : portError('gone', error.message);
      } finally {
        writer.releaseLock();
      }
    }
    receive(max, waitMs) {
      if (!this.queue) return Promise.reject(portError('gone', this.lastError || 'the port is not open'));
      return this.queue.receive(max, waitMs);
    }
  }

  // The tests' port: a WebSocket (the browser's, or a compatible class in Node) whose binary
  // messages are the port's bytes. Each open is a new connection, as each open of a device is.
  class WebSocketTransport {
    constructor(url, SocketClass) {
      this.url = url;
      this.SocketClass = SocketClass;
      this.socket = null;
      this.queue = null;
      this.lastError = '';
    }
    present() { return true; }
    name() { return this.url; }
    open() {
      var self = this;
      return new Promise(function (resolve, reject) {
        var socket = new self.SocketClass(self.url);
        socket.binaryType = 'arraybuffer';
        var queue = new ByteQueue();
        var opened = false;
        socket.onopen = function () {
          opened = true;
          self.socket = socket;
          self.queue = queue;
          resolve();
        };
        socket.onmessage = function (event) { queue.push(new Uint8Array(event.data)); };
        socket.onclose = function () {
          var reason = 'the connection to ' + self.url + ' closed';
          self.lastError = reason;
          if (!opened) reject(portError('not_found', 'no connection to ' + self.url));
          queue.fail(portError('gone', reason));
        };
        socket.onerror = function () { /* onclose follows and says it */ };
      });
    }
    async close() {
      var socket = this.socket;
      this.socket = null;
      if (this.queue) this.queue.fail(portError('gone', 'the port was closed'));
      this.queue = null;
      if (socket) socket.close();
    }
    async flush(selector) {
      if (!this.queue) throw portError('gone', this.lastError || 'the port is not open');
      if (selector === 0) this.queue.clear();
    }
    async write(bytes) {
      if (!this.queue || this.queue.lost) throw portError('gone', this.lastError || 'the port is not open');
      this.socket.send(bytes);
    }
    receive(max, waitMs) {
      if (!this.queue) return Promise.reject(portError('gone', this.lastError || 'the port is not open'));
      return this.queue.receive(max, waitMs);
    }
  }

  // The one port of `ports` (navigator.serial.getPorts()) with the USB ids of `ids`; none when
  // no port or several have them, as such ports cannot be told apart.
  function grantedPort(ports, ids) {
    var same = ports.filter(function (port) {
      var info = port.getInfo();
      return info.usbVendorId === ids.usbVendorId && info.usbProductId === ids.usbProductId;
    });
    return same.length === 1 ? same[0] : null;
  }

  // The test hook's rule: only a ws:// address on the loopback interface is taken, by a name
  // the page's security policy can allow (it has no form for an IPv6 address such as [::1]).
  function loopbackSocketUrl(text) {
    var url;
    try { url = new URL(text); } catch (error) { return null; }
    if (url.protocol !== 'ws:') return null;
    var host = url.hostname;
    var loopback = host === 'localhost' || /^127(\.\d{1,3}){3}$/.test(host);
    return loopback ? url.href : null;
  }

  return { ByteQueue: ByteQueue, WebSerialTransport: WebSerialTransport,
           WebSocketTransport: WebSocketTransport, grantedPort: grantedPort, loopbackSocketUrl: loopbackSocketUrl };
});
