#include "history/unit_report_html.h"

#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "history/utf8_text.h"
#include "update/code_explanations.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

class Page {
 public:
  explicit Page(const ResourceModule& texts) : texts_(texts) {}

  std::string Text(std::uint32_t id) const { return HtmlEscape(Utf8(texts_.FindString(id).value_or(u""))); }

  void Section(std::uint32_t heading, std::initializer_list<std::pair<std::uint32_t, std::string>> rows) {
    html_ += "<h2>" + Text(heading) + "</h2>\n<table>\n";
    for (const auto& [label, value] : rows) {
      html_ += "<tr><th>" + Text(label) + "</th><td>" + value + "</td></tr>\n";
    }
    html_ += "</table>\n";
  }

  std::string& html() { return html_; }

 private:
  const ResourceModule& texts_;
  std::string html_;
};

std::string OrNotKnown(const Page& page, const std::string& text) {
  return text.empty() ? page.Text(kStrUnitReportNotKnown) : HtmlEscape(text);
}

std::string Serial(std::uint32_t serial_number) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(serial_number));
  return text;
}

std::string Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%01lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return text;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string UnitReportHtml(const HistoryRecord& r, const ResourceModule& texts) {
  Page page(texts);
  const std::string serial = r.serial_number ? Serial(*r.serial_number) : page.Text(kStrUnitReportNotKnown);
  std::string& html = page.html();
  html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + page.Text(kStrUnitReportHeading) + " " +
      serial +
      "</title>\n<style>\n"
      "body { font-family: sans-serif; font-size: 10pt; }\n"
      "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 12pt; }\n"
      "table { border-collapse: collapse; } th { text-align: left; padding-right: 16pt; font-weight: normal; }\n"
      "td { font-weight: bold; }\n"
      "</style>\n</head>\n<body>\n<h1>" +
      page.Text(kStrUnitReportHeading) + " " + serial + "</h1>\n";
  page.Section(kStrUnitReportUnit, {{kStrUnitReportSerial, serial},
                                    {kStrUnitReportRegion, OrNotKnown(page, r.region)},
                                    {kStrUnitReportDevice, OrNotKnown(page, r.device)},
                                    {kStrUnitReportUsbSerial, OrNotKnown(page, r.usb_serial)}});
  page.Section(kStrUnitReportFirmware,
               {{kStrUnitReportTitle, OrNotKnown(page, r.title)},
                {kStrUnitReportVersion, OrNotKnown(page, r.version)},
                {kStrUnitReportImageSha256, OrNotKnown(page, r.image_sha256.value_or(""))},
                {kStrUnitReportBlockRange, std::to_string(r.first_block) + " &ndash; " + std::to_string(r.end_block)}});
  std::string code = "&ndash;";
  std::string meaning;
  std::string advice;
  if (r.code) {
    code = std::to_string(*r.code);
    if (*r.code < 0) {
      const CodeExplanation explanation = ExplainCode(*r.code);
      meaning = page.Text(explanation.meaning);
      advice = page.Text(explanation.advice);
    }
  }
  page.Section(kStrUnitReportResult, {{kStrUnitReportOutcome, HtmlEscape(r.outcome)},
                                      {kStrUnitReportCode, code},
                                      {kStrUnitReportSteps, std::to_string(r.steps) + " / " + std::to_string(r.step_total)},
                                      {kStrUnitReportBlocks, std::to_string(r.blocks_sent) + " / " +
                                                                 std::to_string(r.blocks_verified)}});
  if (!meaning.empty()) {
    html += "<p>" + page.Text(kStrUnitReportMeaning) + ": " + meaning + "</p>\n<p>" + page.Text(kStrUnitReportAdvice) +
            ": " + advice + "</p>\n";
  }
  page.Section(kStrUnitReportRun,
               {{kStrUnitReportTime, HtmlEscape(r.time_utc)},
                {kStrUnitReportDuration, Seconds(r.duration_ms)},
                {kStrUnitReportHost, OrNotKnown(page, r.host)},
                {kStrUnitReportStation, page.Text(r.station ? kStrUnitReportYes : kStrUnitReportNo)},
                {kStrUnitReportUser, OrNotKnown(page, r.user)},
                {kStrUnitReportProgram, HtmlEscape(r.program + " " + r.program_version)},
                {kStrUnitReportRecord, std::to_string(r.id) + " (" + HtmlEscape(r.uid) + ")"}});
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace vlx
