// Carries a pseudo-terminal's bytes over WebSocket connections, for the page's test hook
// (?serial=ws://127.0.0.1:PORT/) and the engine under Node: each connection opens the
// terminal raw, as an open of the port does, and closes it when the connection ends, so the
// simulated unit sees the updater's opens and closes. A terminal that hangs up (the unit
// vanished) ends the connection; later connections are refused the same way.
//
// Usage: node pty_bridge.js DEVICE   prints "ws://127.0.0.1:PORT/" once it listens.
'use strict';
const fs = require('fs');
const tty = require('tty');
const { WebSocketServer } = require('ws');

function serve(device, onListening) {
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  server.on('listening', () => onListening(`ws://127.0.0.1:${server.address().port}/`));
  server.on('connection', (socket) => {
    let fd;
    try {
      fd = fs.openSync(device, fs.constants.O_RDWR | fs.constants.O_NOCTTY | fs.constants.O_NONBLOCK);
    } catch (error) {
      socket.close(1011, `cannot open ${device}: ${error.code}`);
      return;
    }
    const input = new tty.ReadStream(fd);
    input.setRawMode(true);
    let ended = false;
    const end = () => {
      if (ended) return;
      ended = true;
      input.destroy();  // closes the terminal
      socket.close();
    };
    input.on('data', (bytes) => socket.send(bytes));
    input.on('error', end);
    input.on('end', end);
    socket.on('close', end);
    // The terminal is non-blocking: a full buffer is retried until it takes the rest, and
    // later messages wait their turn.
    const pending = [];
    let at = 0;
    const writePending = () => {
      while (!ended && pending.length > 0) {
        const bytes = pending[0];
        try {
          at += fs.writeSync(fd, bytes, at, bytes.length - at);
        } catch (error) {
          if (error.code === 'EAGAIN') setTimeout(writePending, 1);
          else end();
          return;
        }
        if (at === bytes.length) {
          pending.shift();
          at = 0;
        }
      }
    };
    socket.on('message', (bytes) => {
      pending.push(bytes);
      if (pending.length === 1) writePending();
    });
  });
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const device = process.argv[2];
  if (!device) {
    console.error('usage: node pty_bridge.js DEVICE');
    process.exit(2);
  }
  serve(device, (url) => console.log(url));
}
