#include "history/unit_report_html.h"

#include <cstdio>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "history/record_fields.h"
#include "history/utf8_text.h"
#include "history/warnings_json.h"
#include "update/code_explanations.h"
#include "update/operator_messages.h"
#include "update/outcome_names.h"
#include "update/run_findings.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

// The report's texts, from the resource module it was given: the findings' sentences are
// made through the engine's one way of wording them, which asks an OperatorMessages.
class ReportTexts final : public OperatorMessages {
 public:
  explicit ReportTexts(const ResourceModule& texts) : texts_(texts) {}
  std::u16string LoadResString(std::uint32_t id) const override { return texts_.FindString(id).value_or(u""); }
  // A report is only read: it never asks a question.
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return 0; }

 private:
  const ResourceModule& texts_;
};

class Page {
 public:
  explicit Page(const ResourceModule& texts) : texts_(texts) {}

  std::string Text(std::uint32_t id) const { return HtmlEscape(Utf8(texts_.LoadResString(id))); }
  const ReportTexts& texts() const { return texts_; }

  // One section: its heading and a table of label and value, the labels in a column of their
  // own of the same width in every section, so that every value starts at one place.
  void Section(std::uint32_t heading, const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
    html_ += "<h2>" + Text(heading) + "</h2>\n<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n";
    for (const auto& [label, value] : rows) {
      html_ += "<tr><th width=\"35%\">" + Text(label) + "</th><td>" + value + "</td></tr>\n";
    }
    html_ += "</table>\n";
  }

  std::string& html() { return html_; }

 private:
  ReportTexts texts_;
  std::string html_;
};

std::string Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%01lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return text;
}

// The outcome in the words of the texts in use; a name that no release writes (a newer
// program's, or a hand-edited row) as it stands.
std::string Outcome(const Page& page, const std::string& name) {
  const std::optional<RunOutcome> outcome = OutcomeFromName(name);
  return outcome ? page.Text(OutcomeTextId(*outcome)) : HtmlEscape(name);
}

// A stored text that is not the program's warnings is shown as text, but not without end.
constexpr std::size_t kMaxForeignWarningsBytes = 4096;

// The run's warnings as a person reads them: the closing "may still run its old firmware"
// first and in bold, then each finding in the language of the texts in use. Empty when the
// run saw none.
std::vector<std::string> Warnings(const Page& page, const std::string& stored, std::size_t& count) {
  std::vector<std::string> items;
  count = 0;
  if (stored.empty()) return items;
  const StoredFindings warnings = ReadStoredFindings(stored);
  if (!warnings.readable) {
    std::string text = stored.substr(0, kMaxForeignWarningsBytes);
    // Cut on a character's first byte, never inside one.
    if (text.size() < stored.size()) {
      while (!text.empty() && (static_cast<unsigned char>(stored[text.size()]) & 0xC0) == 0x80) text.pop_back();
      text += "...";
    }
    items.push_back(HtmlEscape(text));
    count = 1;
    return items;
  }
  if (warnings.may_run_old_firmware) items.push_back("<b>" + page.Text(kStrMayRunOldFirmware) + "</b>");
  for (const RunFinding& finding : warnings.findings) {
    items.push_back(HtmlEscape(Utf8(FindingMessage(finding, page.texts()))));
  }
  count = items.size();
  return items;
}


// The report's sections, each a run of the record's declared fields from the field named here
// to the next section's; shown in kSectionOrder, the unit first.
struct ReportSection {
  std::uint32_t heading = 0;
  std::vector<std::pair<std::uint32_t, std::string>> rows;
};

std::uint32_t SectionStartingAt(std::string_view field) {
  if (field == "id") return kStrUnitReportRun;
  if (field == "device") return kStrUnitReportUnit;
  if (field == "title") return kStrUnitReportFirmware;
  if (field == "outcome") return kStrUnitReportResult;
  return 0;
}

constexpr std::uint32_t kSectionOrder[] = {kStrUnitReportUnit, kStrUnitReportFirmware, kStrUnitReportResult,
                                           kStrUnitReportRun};

bool IsNumber(const FieldValue& value) { return value.type == FieldValue::Type::kInteger; }

// One field's value as the report shows it, as HTML: a value its store held that does not fit
// the field as stored, an absent or empty one as "not known", each other by how the field is
// shown.
std::string FieldHtml(const Page& page, const RecordField& field, const HistoryRecord& r) {
  for (const auto& [name, stored] : r.out_of_range) {
    if (name == field.name) return HtmlEscape(FillPlaceholders(Utf8(page.texts().LoadResString(kStrHistoryOutOfRange)), {stored}));
  }
  const FieldValue value = GetFieldValue(field, r);
  if (value.is_null() || (value.type == FieldValue::Type::kText && value.text.empty())) {
    return page.Text(kStrUnitReportNotKnown);
  }
  if (value.type == FieldValue::Type::kText) {
    return field.show == FieldShow::kOutcome ? Outcome(page, value.text) : HtmlEscape(value.text);
  }
  switch (field.show) {
    case FieldShow::kSerialNumber: return SerialNumberText(static_cast<std::uint32_t>(value.integer));
    case FieldShow::kSeconds: return Seconds(value.integer);
    case FieldShow::kYesNo: return page.Text(value.integer != 0 ? kStrUnitReportYes : kStrUnitReportNo);
    default: return std::to_string(value.integer);
  }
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
  const std::string serial = r.serial_number ? SerialNumberText(*r.serial_number) : page.Text(kStrUnitReportNotKnown);
  // The language of the texts in use, which a resource library names itself; none when it
  // does not (a page without lang is left to the reader's guess, a wrong one misleads).
  const std::string language = page.Text(kStrUnitReportLanguage);
  std::size_t warning_count = 0;
  const std::vector<std::string> warnings = Warnings(page, r.warnings, warning_count);
  std::string& html = page.html();
  html = "<!DOCTYPE html>\n<html" + (language.empty() ? std::string() : " lang=\"" + language + "\"") +
         ">\n<head>\n<meta charset=\"utf-8\">\n<title>" + page.Text(kStrUnitReportHeading) + " " + serial +
         "</title>\n<style>\n"
         "body { font-family: sans-serif; font-size: 10pt; }\n"
         "h1 { font-size: 16pt; } h2 { font-size: 12pt; margin-top: 12pt; }\n"
         "table { border-collapse: collapse; width: 100%; }\n"
         "th { text-align: left; vertical-align: top; font-weight: normal; width: 35%; padding: 2pt 12pt 2pt 0; }\n"
         "td { font-weight: bold; vertical-align: top; padding: 2pt 0; }\n"
         "</style>\n</head>\n<body>\n<h1>" +
         page.Text(kStrUnitReportHeading) + " " + serial + "</h1>\n";
  // What a technician must not miss comes before everything else.
  if (!warnings.empty()) {
    html += "<h2>" + page.Text(kStrUnitReportWarnings) + "</h2>\n<ul>\n";
    for (const std::string& item : warnings) html += "<li>" + item + "</li>\n";
    html += "</ul>\n";
  }

  // The rows come from the record's fields, in their declared order: fields that share a label
  // make one row ("31 / 30", "VLX880GW_Ostrevin 1.0.0"), and a field appended to the record
  // appears in the section of the fields before it.
  std::vector<ReportSection> sections;
  std::uint32_t last_label = 0;
  bool last_number = false;
  for (const RecordField& field : RecordFields()) {
    if (const std::uint32_t heading = SectionStartingAt(field.name); heading != 0 || sections.empty()) {
      sections.push_back({heading != 0 ? heading : kStrUnitReportRun, {}});
      last_label = 0;
    }
    auto& rows = sections.back().rows;
    if (field.kind == FieldKind::kWarnings) {
      rows.emplace_back(kStrUnitReportWarnings,
                        warning_count == 0 ? page.Text(kStrUnitReportNone) : std::to_string(warning_count));
      last_label = 0;
      continue;
    }
    if (field.label == 0) continue;
    const std::string value = FieldHtml(page, field, r);
    const bool number = IsNumber(GetFieldValue(field, r));
    if (field.label == last_label && !rows.empty()) {
      rows.back().second += (number && last_number ? " / " : " ") + value;
    } else {
      rows.emplace_back(field.label, value);
    }
    last_label = field.label;
    last_number = number;
    // A failure's code, with what it means and what to do, from the string table.
    if (field.name == "code" && r.code && *r.code < 0) {
      const CodeExplanation explanation = ExplainCode(*r.code);
      rows.emplace_back(kStrUnitReportMeaning, page.Text(explanation.meaning));
      rows.emplace_back(kStrUnitReportAdvice, page.Text(explanation.advice));
      last_label = 0;
    }
  }
  for (const std::uint32_t heading : kSectionOrder) {
    for (const ReportSection& section : sections) {
      if (section.heading == heading) page.Section(section.heading, section.rows);
    }
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace vlx
