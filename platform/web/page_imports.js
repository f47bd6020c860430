// The JavaScript half of the page's message boxes and controller host
// (page_message_box_sink.cpp, page_controller_host.cpp), linked with --js-library. It forwards
// to the object the engine script sets as Module.vlxPage:
//   messageBox(caption, text, type) -> Promise<button>
//   progress(position), status(text), enable(controlId, enabled)
// Texts cross as UTF-16, as the engine keeps them.
mergeInto(LibraryManager.library, {
  $vlxUtf16: function (pointer, length) {
    return new TextDecoder('utf-16le').decode(HEAPU8.slice(pointer, pointer + length * 2));
  },
  $vlxTimers: {},

  vlx_web_message_box__sig: 'iiiiii',
  vlx_web_message_box__deps: ['$vlxUtf16'],
  vlx_web_message_box: function (caption, captionLength, text, textLength, type) {
    var captionText = vlxUtf16(caption, captionLength);
    var bodyText = vlxUtf16(text, textLength);
    return Asyncify.handleAsync(function () {
      return Module.vlxPage.messageBox(captionText, bodyText, type >>> 0);
    });
  },

  vlx_web_progress__sig: 'vi',
  vlx_web_progress: function (position) { Module.vlxPage.progress(position); },

  vlx_web_status__sig: 'vii',
  vlx_web_status__deps: ['$vlxUtf16'],
  vlx_web_status: function (text, length) { Module.vlxPage.status(vlxUtf16(text, length)); },

  vlx_web_enable__sig: 'vii',
  vlx_web_enable: function (controlId, enable) { Module.vlxPage.enable(controlId, enable !== 0); },

  vlx_web_timer_start__sig: 'vii',
  vlx_web_timer_start__deps: ['$vlxTimers'],
  vlx_web_timer_start: function (timerId, periodMs) {
    clearInterval(vlxTimers[timerId]);
    vlxTimers[timerId] = setInterval(function () { Module._vlx_web_timer_tick(timerId); }, periodMs);
  },

  vlx_web_timer_stop__sig: 'vi',
  vlx_web_timer_stop__deps: ['$vlxTimers'],
  vlx_web_timer_stop: function (timerId) {
    clearInterval(vlxTimers[timerId]);
    delete vlxTimers[timerId];
  },
});
