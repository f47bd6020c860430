// The browser updater's page: the desktop program's flow on a web page. It holds the window
// (title, update button, progress bar, status line, boxes, report) and chooses the port (Web
// Serial is granted here); the engine runs in engine_worker.js, which holds the port itself
// where it can and otherwise asks the page for each port call, as for each box.
//
// Test hook: ?serial=ws://127.0.0.1:PORT/ (loopback addresses only) uses a WebSocket that
// carries the port's bytes instead of Web Serial; with &relay the page holds it and relays the
// worker's port calls, as for a Web Serial port the worker cannot hold. ?folder=URL (same
// origin only) names a folder of the site that holds the update files.
/* global VlxTransports */
'use strict';

(function () {
  var UPDATE_FILES = ['UpDateMng.txt', 'VLX880GW_RF_Firm.bin'];
  var IDOK = 1;
  var ID_UPDATE_BUTTON = 1000;

  var $ = function (id) { return document.getElementById(id); };
  var params = new URLSearchParams(location.search);
  var socketUrl = params.has('serial') ? VlxTransports.loopbackSocketUrl(params.get('serial')) : null;
  var worker = new Worker('engine_worker.js');
  var transport = null;     // the run's port when the page relays the worker's calls to it
  var texts = {};
  var engineInfo = null;
  var files = [];          // [{name, bytes}] the engine took
  var lastMessage = '';    // the last text the operator was shown
  var reportUrl = null;
  var title = '';          // the page's title: the control file's, or the caption

  function setState(state) {
    document.body.dataset.state = state;
    showKeepInFront();
  }

  function setTitle(text) {
    title = text;
    $('title').textContent = text;
    showKeepInFront();
  }

  // While a run is on and the tab is in the background, the browser throttles the page's
  // timers: the worker's own are not, but a port the page relays has its reads end on the
  // page's (serial_transports.js), and a browser may freeze or discard a tab left long behind,
  // worker and all. The notice, on the page and as the tab's title (all that can be seen of a
  // background tab), asks to bring the tab back. It goes when the tab is in front again or the
  // run ends.
  function showKeepInFront() {
    var show = document.body.dataset.state === 'running' && document.visibilityState === 'hidden' &&
               Boolean(texts.keepInFront);
    $('keep-in-front').textContent = show ? texts.keepInFront : '';
    $('keep-in-front').hidden = !show;
    document.title = show ? texts.keepInFront : title;
  }

  // The language of the browser as a locale name ("en_US"), the form the engine judges.
  function localeName() {
    return (navigator.language || 'ja').replace(/-/g, '_');
  }
  // The page's language, as page_language.js chose it before the first paint.
  function isJapanese() { return document.documentElement.lang === 'ja'; }

  function send(message, transfer) { worker.postMessage(message, transfer || []); }
  function reply(id, ok, value, error) { send({ kind: 'reply', id: id, ok: ok, value: value, error: error }); }

  // A box of the engine: the page's own modal dialog; the engine waits for its button.
  function showBox(caption, text) {
    return new Promise(function (resolve) {
      var dialog = $('box');
      $('box-caption').textContent = caption;
      $('box-text').textContent = text;
      lastMessage = text;
      dialog.onclose = function () { resolve(IDOK); };
      dialog.showModal();
      $('box-ok').focus();
    });
  }

  async function portCall(message) {
    try {
      if (!transport) {
        var error = new Error('no port was chosen');
        error.kind = 'not_found';
        throw error;
      }
      var value = await transport[message.op].apply(transport, message.args);
      reply(message.id, true, value);
    } catch (error) {
      reply(message.id, false, undefined, { kind: error.kind || 'other', message: error.message });
    }
  }

  async function sha256Hex(bytes) {
    if (!crypto.subtle) return null;
    var digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, function (b) { return ('0' + b.toString(16)).slice(-2); }).join('');
  }

  // systemMessage: the port's last failure in its words, when the worker held the port.
  async function showReport(report, systemMessage) {
    var image = files.find(function (file) { return file.name === UPDATE_FILES[1]; });
    // As the command-line updater: the hash of the image that the checks or the run last read,
    // when it was read whole.
    var whole = image && image.bytes.length < engineInfo.takeLimit;
    report.image_sha256 = whole && report.image_read === 1 ? await sha256Hex(image.bytes) : null;
    delete report.image_read;
    report.message = lastMessage;
    // The command-line updater's fields; the browser names no system error number, only its
    // own words for what happened.
    if (report.port_operation) {
      report.port_error = { operation: report.port_operation, device: report.device,
                            reason: report.port_failure, errno: null,
                            system_message: systemMessage !== undefined ? systemMessage
                                            : transport ? transport.lastError || null : null };
    } else {
      report.port_error = null;
    }
    delete report.port_operation;
    delete report.port_failure;
    var json = JSON.stringify(report, null, 2);
    $('report').textContent = json;
    $('result-message').textContent = lastMessage;
    $('result-explanation').textContent =
        report.code_meaning ? report.code_meaning + ' ' + report.code_advice : '';
    if (reportUrl) URL.revokeObjectURL(reportUrl);
    reportUrl = URL.createObjectURL(new Blob([json + '\n'], { type: 'application/json' }));
    var name = 'vlx880gw-report' + (report.serial_number !== null ? '-' + report.serial_number : '') + '.json';
    $('download').href = reportUrl;
    $('download').download = name;
    $('download').textContent = name;
    $('result').hidden = false;
    setState(report.outcome === 'succeeded' ? 'succeeded' : 'failed');
  }

  var handlers = {
    ready: function (message) {
      texts = message.texts;
      engineInfo = message;
      setTitle(texts.caption);
      $('status').textContent = texts.idle;
      $('update').textContent = texts.update;
      $('files-label').textContent = texts.chooseFiles;
      $('choose-folder').textContent = texts.chooseFolder;
      document.body.classList.add('texts');  // the texts the build wrote in give way
      if (params.has('folder')) loadFolder(params.get('folder'));
    },
    files: function (message) {
      setTitle(message.title);
      files = files.filter(function (file) { return message.taken.indexOf(file.name) >= 0; });
      $('file-names').replaceChildren.apply($('file-names'), files.map(function (file) {
        var item = document.createElement('li');
        item.textContent = file.name + ' (' + file.bytes.length + ')';
        return item;
      }));
      $('update').disabled = false;
    },
    box: async function (message) {
      reply(message.id, true, await showBox(message.caption, message.text));
    },
    port: portCall,
    progress: function (message) { $('progress').value = message.position; },
    status: function (message) {
      $('status').textContent = message.text;
      if (message.text) lastMessage = message.text;
    },
    enable: function (message) {
      if (message.controlId === ID_UPDATE_BUTTON) $('update').disabled = !message.enabled;
    },
    report: function (message) { showReport(message.report, message.systemMessage); },
    checked: async function (message) {
      if (!message.ok) return finishRun();  // the report came before
      transport = null;
      send(Object.assign({ kind: 'run', present: false, name: '' }, await choosePort()));
    },
    ran: function () { finishRun(); },
    crashed: function (message) {
      $('status').textContent = message.message;
      setState('failed');
    },
  };

  function finishRun() {
    $('update').disabled = false;
  }

  // The port for this run, as the worker's "run" message names it: the test hook's socket, or
  // the port the user grants, filtered on the unit's USB ids (the worker looks for it by them;
  // the page keeps it to relay to). None when the user chose none: the engine finds no unit.
  async function choosePort() {
    if (socketUrl && params.has('relay')) transport = new VlxTransports.WebSocketTransport(socketUrl, WebSocket);
    if (socketUrl) return { present: true, name: socketUrl, socketUrl: transport ? null : socketUrl };
    if (!navigator.serial) return null;
    try {
      var port = await navigator.serial.requestPort({ filters: [engineInfo.usbFilter] });
      transport = new VlxTransports.WebSerialTransport(port);
      return { present: true, name: transport.name(), usb: port.getInfo() };
    } catch (error) {
      return null;
    }
  }

  function startUpdate() {
    if (document.body.dataset.state === 'running') return;
    setState('running');
    lastMessage = '';
    $('result').hidden = true;
    $('update').disabled = true;
    $('progress').value = 0;
    send({ kind: 'check' });
  }

  // Reads at most `limit` bytes of a file or a response: the engine refuses what is larger
  // than it accepts, and more is never taken into memory.
  async function readLimited(stream, limit) {
    var reader = stream.getReader();
    var parts = [];
    var size = 0;
    while (size < limit) {
      var part = await reader.read();
      if (part.done) break;
      parts.push(part.value);
      size += part.value.length;
    }
    reader.cancel().catch(function () {});
    var bytes = new Uint8Array(Math.min(size, limit));
    var at = 0;
    for (var i = 0; i < parts.length && at < bytes.length; i++) {
      var n = Math.min(parts[i].length, bytes.length - at);
      bytes.set(parts[i].subarray(0, n), at);
      at += n;
    }
    return bytes;
  }

  // Files given while a run is on wait for the next run: the engine reads them meanwhile.
  async function giveFiles(list) {
    if (document.body.dataset.state === 'running') return;
    files = list.filter(function (file) { return UPDATE_FILES.indexOf(file.name) >= 0; });
    send({ kind: 'files', files: files });
  }

  async function takeFileList(fileList) {
    var list = [];
    for (var i = 0; i < fileList.length; i++) {
      var file = fileList[i];
      if (UPDATE_FILES.indexOf(file.name) < 0) continue;
      list.push({ name: file.name, bytes: await readLimited(file.stream(), engineInfo.takeLimit) });
    }
    await giveFiles(list);
  }

  // ?folder=URL: a folder of this site only; the page fetches nothing from anywhere else.
  async function loadFolder(text) {
    var folder;
    try {
      folder = new URL(text.endsWith('/') ? text : text + '/', location.href);
    } catch (error) {
      folder = null;
    }
    if (!folder || folder.origin !== location.origin) {
      setState('failed');
      await showBox(texts.caption, texts.badControlFile);
      $('status').textContent = texts.badControlFile;
      return;
    }
    var list = [];
    for (var i = 0; i < UPDATE_FILES.length; i++) {
      try {
        var response = await fetch(new URL(UPDATE_FILES[i], folder), { credentials: 'same-origin', redirect: 'error' });
        if (response.ok) list.push({ name: UPDATE_FILES[i], bytes: await readLimited(response.body, engineInfo.takeLimit) });
      } catch (error) { /* a missing file is what the checks report */ }
    }
    await giveFiles(list);
  }

  async function fetchEnglishLibrary() {
    try {
      var response = await fetch('en/VLX880GW_Ostrevin.dll', { credentials: 'same-origin' });
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (error) {
      return null;
    }
  }

  worker.onmessage = function (event) {
    var handler = handlers[event.data.kind];
    if (handler) handler(event.data);
  };

  $('update').addEventListener('click', startUpdate);
  document.addEventListener('visibilitychange', showKeepInFront);
  $('file-input').addEventListener('change', function (event) { takeFileList(event.target.files); });
  // A folder through the folder input (which names no folder's name on its own button); it
  // lists the files of the subfolders too: only the folder's own are taken.
  $('choose-folder').addEventListener('click', function () { $('folder-input').click(); });
  $('folder-input').addEventListener('change', function (event) {
    takeFileList(Array.from(event.target.files).filter(function (file) {
      return file.webkitRelativePath.split('/').length <= 2;
    }));
  });
  var dropZone = $('files');
  dropZone.addEventListener('dragover', function (event) {
    event.preventDefault();
    dropZone.classList.add('dragging');
  });
  dropZone.addEventListener('dragleave', function () { dropZone.classList.remove('dragging'); });
  dropZone.addEventListener('drop', function (event) {
    event.preventDefault();
    dropZone.classList.remove('dragging');
    takeFileList(event.dataTransfer.files);
  });

  (async function start() {
    send({ kind: 'start', language: localeName(), englishLibrary: isJapanese() ? null : await fetchEnglishLibrary() });
  })();
})();
