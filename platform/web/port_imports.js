// The JavaScript half of the web port library (web_port_library.cpp), linked with
// --js-library. It forwards each call to the transport that the page's engine script sets as
// Module.vlxPort before it calls the engine:
//   present() -> bool                  a port is there to be opened
//   name() -> string                   what reports call it
//   open(lineSpeed) -> Promise         8N1 at lineSpeed
//   close() -> Promise
//   flush(selector) -> Promise         0: discard unread input; 1: drop unsent output
//   write(Uint8Array) -> Promise       resolves once the bytes are handed over
//   receive(max, waitMs) -> Promise<Uint8Array>
//                                      what is there, at most max bytes; otherwise waits up to
//                                      waitMs for bytes and gives what came (maybe none)
// A call that fails rejects with an Error whose `kind` is "not_found", "busy", "gone" or
// "stalled" (anything else counts as another failure); the transport keeps the reason.
mergeInto(LibraryManager.library, {
  $vlxPortFailure: function (error) {
    var kinds = { not_found: -1, busy: -2, gone: -3, stalled: -4 };
    return kinds[error && error.kind] || -5;
  },

  vlx_web_port_present__sig: 'i',
  vlx_web_port_present: function () {
    return Module.vlxPort && Module.vlxPort.present() ? 1 : 0;
  },

  vlx_web_port_name__sig: 'vii',
  vlx_web_port_name: function (buffer, capacity) {
    stringToUTF8(Module.vlxPort ? Module.vlxPort.name() : '', buffer, capacity);
  },

  vlx_web_port_open__sig: 'ii',
  vlx_web_port_open__deps: ['$vlxPortFailure'],
  vlx_web_port_open: function (lineSpeed) {
    return Asyncify.handleAsync(function () {
      if (!Module.vlxPort) return Promise.resolve(-1);
      return Module.vlxPort.open(lineSpeed).then(function () { return 0; }, vlxPortFailure);
    });
  },

  vlx_web_port_close__sig: 'v',
  vlx_web_port_close: function () {
    return Asyncify.handleAsync(function () {
      return Module.vlxPort.close().then(function () { return 0; }, function () { return 0; });
    });
  },

  vlx_web_port_flush__sig: 'ii',
  vlx_web_port_flush__deps: ['$vlxPortFailure'],
  vlx_web_port_flush: function (selector) {
    return Asyncify.handleAsync(function () {
      return Module.vlxPort.flush(selector).then(function () { return 0; }, vlxPortFailure);
    });
  },

  vlx_web_port_write__sig: 'iii',
  vlx_web_port_write__deps: ['$vlxPortFailure'],
  vlx_web_port_write: function (bytes, count) {
    // A copy: the engine's memory may move while the transport holds the bytes.
    var copy = HEAPU8.slice(bytes, bytes + count);
    return Asyncify.handleAsync(function () {
      return Module.vlxPort.write(copy).then(function () { return count; }, vlxPortFailure);
    });
  },

  vlx_web_port_receive__sig: 'iiii',
  vlx_web_port_receive__deps: ['$vlxPortFailure'],
  vlx_web_port_receive: function (buffer, capacity, waitMs) {
    return Asyncify.handleAsync(function () {
      return Module.vlxPort.receive(capacity, waitMs).then(function (bytes) {
        HEAPU8.set(bytes, buffer);  // HEAPU8 read now: the memory may have grown meanwhile
        return bytes.length;
      }, vlxPortFailure);
    });
  },
});
