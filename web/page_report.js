// The report of the page's engine (page_engine.cpp), linked with --js-library: the engine
// fills in one object field by field and hands it to Module.vlxPage.report(report) at the end.
mergeInto(LibraryManager.library, {
  $vlxReport: { current: null },

  vlx_web_report_begin__deps: ['$vlxReport'],
  vlx_web_report_begin: function () { vlxReport.current = { warnings: [] }; },

  vlx_web_report_text__deps: ['$vlxReport'],
  vlx_web_report_text: function (key, text, length) {
    vlxReport.current[UTF8ToString(key)] =
        new TextDecoder('utf-16le').decode(HEAPU8.slice(text, text + length * 2));
  },

  vlx_web_report_ascii__deps: ['$vlxReport'],
  vlx_web_report_ascii: function (key, text) { vlxReport.current[UTF8ToString(key)] = UTF8ToString(text); },

  vlx_web_report_number__deps: ['$vlxReport'],
  vlx_web_report_number: function (key, value) { vlxReport.current[UTF8ToString(key)] = value; },

  vlx_web_report_null__deps: ['$vlxReport'],
  vlx_web_report_null: function (key) { vlxReport.current[UTF8ToString(key)] = null; },

  vlx_web_report_warning__deps: ['$vlxReport'],
  vlx_web_report_warning: function (kind, request, block, status, text) {
    var requestText = UTF8ToString(request);
    vlxReport.current.warnings.push({
      kind: UTF8ToString(kind),
      request: requestText === '' ? null : requestText,
      block: block >= 0 ? block : null,
      status: status >= 0 ? status : null,
      text: UTF8ToString(text),
    });
  },

  vlx_web_report_end__deps: ['$vlxReport'],
  vlx_web_report_end: function () {
    var report = vlxReport.current;
    vlxReport.current = null;
    Module.vlxPage.report(report);
  },
});
