// One engine (vlx_engine.js) with its port and its page: what the page's worker runs and what
// the Node tests run, so that both go through the same calls.
//   startEngine(VlxEngine, options) -> Promise<session>
//     options: port (a transport of serial_transports.js), page (messageBox, progress, status,
//              enable, report: see page_imports.js), language ("en_US"), englishLibrary
//              (Uint8Array or null), wasmBinary (Node only)
//   session: putFile(name, bytes) -> bool, clearFiles(), string(id), controlText(id), title(),
//            pageTexts() -> the page's own texts by name (caption, idle, chooseFiles,
//            chooseFolder, update, badControlFile, keepInFront), as the build writes them
//            into the page too,
//            usbFilter() -> {usbVendorId, usbProductId}, fileTakeLimit(),
//            check() -> Promise<bool>, run() -> Promise
(function (root, make) {
  if (typeof module === 'object' && module.exports) module.exports = make();
  else root.VlxEngineSession = make();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  async function startEngine(VlxEngine, options) {
    var settings = { vlxPort: options.port, vlxPage: options.page };
    if (options.wasmBinary) settings.wasmBinary = options.wasmBinary;
    var engine = await VlxEngine(settings);

    function withBytes(bytes, use) {
      var pointer = engine._malloc(Math.max(bytes.length, 1));
      try {
        engine.HEAPU8.set(bytes, pointer);
        return use(pointer, bytes.length);
      } finally {
        engine._free(pointer);
      }
    }
    function answer(pointer) {
      var length = engine._vlx_page_answer_length();
      return new TextDecoder('utf-16le').decode(engine.HEAPU8.slice(pointer, pointer + length * 2));
    }

    if (options.englishLibrary) {
      withBytes(options.englishLibrary, function (p, n) { engine._vlx_page_put_english_library(p, n); });
    }
    engine.ccall('vlx_page_use_language', null, ['string'], [options.language || 'ja']);

    return {
      putFile: function (name, bytes) {
        return withBytes(bytes, function (p, n) {
          return engine.ccall('vlx_page_put_file', 'number', ['string', 'number', 'number'], [name, p, n]) === 1;
        });
      },
      clearFiles: function () { engine._vlx_page_clear_files(); },
      string: function (id) { return answer(engine._vlx_page_string(id)); },
      controlText: function (id) { return answer(engine._vlx_page_control_text(id)); },
      title: function () { return answer(engine._vlx_page_title()); },
      pageTexts: function () {
        var string = function (id) { return answer(engine._vlx_page_string(id)); };
        return {
          caption: string(500), idle: string(501), chooseFiles: string(1451), chooseFolder: string(1452),
          badControlFile: string(1002), keepInFront: string(1450),
          // The dialog's button, without its access key's marker.
          update: answer(engine._vlx_page_control_text(1000)).replace(/&(.)/g, '$1'),
        };
      },
      usbFilter: function () {
        return { usbVendorId: engine._vlx_page_usb_vendor(), usbProductId: engine._vlx_page_usb_product() };
      },
      fileTakeLimit: function () { return engine._vlx_page_file_take_limit(); },
      check: function () {
        return engine.ccall('vlx_page_check', 'number', [], [], { async: true }).then(function (ok) { return ok === 1; });
      },
      run: function () { return engine.ccall('vlx_page_run', null, [], [], { async: true }); },
    };
  }

  return { startEngine: startEngine };
});
