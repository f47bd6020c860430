// The page's engine in a dedicated worker, so that its pauses run on the worker's timers (a
// tab in the background throttles the page's own) and the page stays responsive. The port is
// the page's (Web Serial is granted to the page): each port call and each message box is a
// question to the page, answered by a "reply" message. See page.js for the other side.
/* global importScripts, VlxEngine, VlxEngineSession */
'use strict';
importScripts('vlx_engine.js', 'engine_session.js');

var nextQuestion = 1;
var questions = new Map();
var portPresent = false;
var portName = '';
var session = null;

function ask(kind, fields) {
  return new Promise(function (resolve, reject) {
    var id = nextQuestion++;
    questions.set(id, { resolve: resolve, reject: reject });
    postMessage(Object.assign({ kind: kind, id: id }, fields));
  });
}

function portCall(op) {
  return function () { return ask('port', { op: op, args: Array.prototype.slice.call(arguments) }); };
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
  report: function (report) { postMessage({ kind: 'report', report: report }); },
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
      texts: { caption: session.string(500), idle: session.string(501), chooseFolder: session.string(1020),
               badControlFile: session.string(1002), keepInFront: session.string(1450),
               update: session.controlText(1000) },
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
