// The page's engine in a dedicated worker, so that its pauses run on the worker's timers (a
// tab in the background throttles the page's own) and the page stays responsive. The worker
// holds the port itself where it can (the test hook's socket; the Web Serial port the page was
// granted, found again here): each port call then stays off the page's main thread, which is
// busy drawing. Otherwise each port call, as each message box, is a question to the page,
// answered by a "reply" message. See page.js for the other side.
/* global importScripts, VlxEngine, VlxEngineSession, VlxTransports */
'use strict';
importScripts('vlx_engine.js', 'engine_session.js', 'serial_transports.js');

var nextQuestion = 1;
var questions = new Map();
var portPresent = false;
var portName = '';
var session = null;
var transport = null;  // the run's port when the worker holds it; else the page relays

function ask(kind, fields) {
  return new Promise(function (resolve, reject) {
    var id = nextQuestion++;
    questions.set(id, { resolve: resolve, reject: reject });
    postMessage(Object.assign({ kind: kind, id: id }, fields));
  });
}

function portCall(op) {
  return function () {
    var args = Array.prototype.slice.call(arguments);
    return transport ? transport[op].apply(transport, args) : ask('port', { op: op, args: args });
  };
}

// The port of the page's choice (see choosePort in page.js), when this worker can hold it: the
// test hook's socket, or the granted Web Serial port when the worker has navigator.serial and
// tells it apart by its USB ids; none otherwise.
async function ownTransport(choice) {
  if (choice.socketUrl) return new VlxTransports.WebSocketTransport(choice.socketUrl, WebSocket);
  if (!choice.usb || !self.navigator.serial) return null;
  var port = VlxTransports.grantedPort(await navigator.serial.getPorts(), choice.usb);
  return port && new VlxTransports.WebSerialTransport(port);
}

var port = {
  present: function () { return portPresent; },
  name: function () { return portName; },
  open: portCall('open'),
  close: portCall('close'),
  flush: portCall('flush'),
  write: portCall('write'),
  receive: portCall('receive'),
};

var page = {
  messageBox: function (caption, text, type) {
    return ask('box', { caption: caption, text: text, type: type });
  },
  progress: function (position) { postMessage({ kind: 'progress', position: position }); },
  status: function (text) { postMessage({ kind: 'status', text: text }); },
  enable: function (controlId, enabled) { postMessage({ kind: 'enable', controlId: controlId, enabled: enabled }); },
  // The port's last failure in its own words, when the worker held the port.
  report: function (report) {
    postMessage({ kind: 'report', report: report, systemMessage: transport ? transport.lastError || null : undefined });
  },
};

var handlers = {
  reply: function (message) {
    var question = questions.get(message.id);
    questions.delete(message.id);
    if (!question) return;
    if (message.ok) return question.resolve(message.value);
    var error = new Error(message.error.message);
    error.kind = message.error.kind;
    question.reject(error);
  },
  start: async function (message) {
    session = await VlxEngineSession.startEngine(VlxEngine, {
      port: port, page: page, language: message.language, englishLibrary: message.englishLibrary,
    });
    postMessage({
      kind: 'ready',
      texts: session.pageTexts(),
      usbFilter: session.usbFilter(),
      takeLimit: session.fileTakeLimit(),
    });
  },
  files: function (message) {
    session.clearFiles();
    var taken = message.files.filter(function (file) { return session.putFile(file.name, file.bytes); });
    postMessage({ kind: 'files', title: session.title(), taken: taken.map(function (file) { return file.name; }) });
  },
  check: async function () {
    postMessage({ kind: 'checked', ok: await session.check() });
  },
  run: async function (message) {
    portPresent = message.present;
    portName = message.name;
    transport = await ownTransport(message).catch(function () { return null; });
    await session.run();
    postMessage({ kind: 'ran' });
  },
};

onmessage = function (event) {
  var handler = handlers[event.data.kind];
  if (!handler) return;
  Promise.resolve(handler(event.data)).catch(function (error) {
    postMessage({ kind: 'crashed', message: String(error && error.stack || error) });
  });
};
