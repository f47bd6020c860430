#include "history/unit_report_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/utf8_text.h"
#include "history/warnings_json.h"
#include "resources/resource_reader.h"
#include "tests/history/support/english_texts.h"
#include "tests/history/support/sample_record.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// A failed station run as the store gives it back, with a title that is outside input.
HistoryRecord Failed() {
  HistoryRecord r = test::SampleRecord();
  r.id = 12;
  r.uid = "0123456789abcdef0123456789abcdef";
  r.program = "VLX880GW_Ostrevin";
  r.station = true;
  r.title = "<script>alert('x')</script> & \"more\"";
  r.code = -5;
  r.warnings = "[]";
  return r;
}

// A run that reported success although the RF module refused a request inside an accepted
// answer and the sending ended early: its warnings as the program stores them.
HistoryRecord SucceededWithWarnings() {
  HistoryRecord r = Failed();
  r.outcome = "succeeded";
  r.code = 0;
  r.warnings = WarningsJson({RunFinding{FindingKind::kInnerRefusal, "Verify", 3, 0x05},
                             RunFinding{FindingKind::kSendingEndedEarly, "Write", 7, 0}},
                            true)
                   .dump();
  return r;
}

std::string Text(const ResourceModule& texts, std::uint32_t id) { return Utf8(texts.FindString(id).value_or(u"")); }

class UnitReportHtml : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceModule> japanese_ = LoadBuiltInResources();
  const ResourceModule& english_ = test::EnglishTexts();
};

TEST_F(UnitReportHtml, EscapesEveryTextOfTheRecord) {
  HistoryRecord r = Failed();
  r.device = "<img src=x onerror=alert(1)>";
  r.host = "a&b";
  r.uid = "\"><b>";
  const std::string html = vlx::UnitReportHtml(r, *japanese_);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("\"><b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"), std::string::npos);
  EXPECT_NE(html.find("a&amp;b"), std::string::npos);
}

TEST_F(UnitReportHtml, NamesTheUnitFirmwareOutcomeAndWhere) {
  const std::string html = vlx::UnitReportHtml(Failed(), *japanese_);
  for (const std::string& part : {std::string("40012341"), std::string("JP"), std::string("/dev/ttyACM1"),
                                  std::string("A1B2-1"), std::string("2.01"), std::string(64, 'a'),
                                  std::string("-5"), std::string("60 / 70"),
                                  std::string("31 / 30"), std::string("2026-12-11T08:00:01.123Z"), std::string("line-3"),
                                  std::string("VLX880GW_Ostrevin 1.0.0"), std::string("<meta charset=\"utf-8\">")}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // The built-in (Japanese) table's words, and the failure code's explanation from it.
  EXPECT_NE(html.find("シリアル番号"), std::string::npos);
  EXPECT_NE(html.find("対処"), std::string::npos) << "a failure says what to do";
  EXPECT_EQ(html.find("<script"), std::string::npos) << "no script of its own either";
}

TEST_F(UnitReportHtml, ARunThatReadNothingSaysSo) {
  HistoryRecord r;
  r.outcome = "no_unit";
  const std::string html = vlx::UnitReportHtml(r, *japanese_);
  EXPECT_NE(html.find("不明"), std::string::npos) << "not known, rather than an empty cell or 00000000";
  EXPECT_EQ(html.find("00000000"), std::string::npos);
  EXPECT_EQ(html.find("対処"), std::string::npos) << "no code, no explanation";
}

// The page is in the language of the texts in use, says which, and names every outcome in
// that language: no machine token of the stored record reaches the technician.
TEST_F(UnitReportHtml, SpeaksTheLanguageOfTheTextsInUse) {
  const struct {
    const char* name;
    const ResourceModule* texts;
    const char* lang;
    const char* heading;
  } languages[] = {{"Japanese", japanese_.get(), "<html lang=\"ja\">", "アップデートレポート"},
                   {"English", &english_, "<html lang=\"en\">", "Update report"}};
  const struct {
    const char* outcome;
    std::uint32_t name;
  } outcomes[] = {{"succeeded", kStrOutcomeSucceeded},   {"update_failed", kStrOutcomeUpdateFailed},
                  {"no_unit", kStrOutcomeNoUnit},         {"wrong_region", kStrOutcomeWrongRegion},
                  {"open_failed", kStrOutcomeOpenFailed}, {"image_not_loaded", kStrOutcomeImageNotLoaded}};
  for (const auto& language : languages) {
    for (const auto& outcome : outcomes) {
      HistoryRecord r = Failed();
      r.outcome = outcome.outcome;
      const std::string html = vlx::UnitReportHtml(r, *language.texts);
      const std::string name = Text(*language.texts, outcome.name);
      ASSERT_FALSE(name.empty()) << language.name << " has no name for " << outcome.outcome;
      EXPECT_NE(html.find(language.lang), std::string::npos) << language.name;
      EXPECT_NE(html.find(language.heading), std::string::npos) << language.name;
      EXPECT_NE(html.find("<td>" + name + "</td>"), std::string::npos) << language.name << " " << outcome.outcome;
      if (std::string(language.name) == "Japanese") {
        EXPECT_EQ(html.find(outcome.outcome), std::string::npos) << "raw token " << outcome.outcome << " under Japanese";
      }
    }
  }
  // A name no release writes (a newer program's) is shown as it stands, escaped.
  HistoryRecord r = Failed();
  r.outcome = "<later>";
  EXPECT_NE(vlx::UnitReportHtml(r, *japanese_).find("&lt;later&gt;"), std::string::npos);
}

// A run with warnings says so before anything else: the "may still run its old firmware" one
// first and in bold, then each finding in the words of the texts in use, not the stored
// English line.
TEST_F(UnitReportHtml, WarningsComeFirstInTheLanguageOfTheTexts) {
  for (const ResourceModule* texts : std::vector<const ResourceModule*>{japanese_.get(), &english_}) {
    const std::string html = vlx::UnitReportHtml(SucceededWithWarnings(), *texts);
    const std::string old = "<li><b>" + HtmlEscape(Text(*texts, kStrMayRunOldFirmware)) + "</b></li>";
    const std::string refused = Text(*texts, kStrFindingRefusedBlock);
    const std::size_t at_old = html.find(old);
    ASSERT_NE(at_old, std::string::npos) << html;
    EXPECT_LT(at_old, html.find("<h2>" + Text(*texts, kStrUnitReportUnit) + "</h2>")) << "before the unit's details";
    // "%1 of block %2 (status %3)" filled: the request, the block and the status byte.
    const std::size_t at_refused = html.find(refused.substr(0, refused.find('%')));
    ASSERT_NE(at_refused, std::string::npos) << html;
    EXPECT_LT(at_old, at_refused);
    EXPECT_NE(html.find("0x05", at_refused), std::string::npos);
    const std::string ended = Text(*texts, kStrFindingSendingEnded);
    EXPECT_NE(html.find(ended.substr(0, ended.find('%'))), std::string::npos) << html;
    EXPECT_NE(html.find("<td>3</td>"), std::string::npos) << "the count in the result: three warnings";
  }
  // Under Japanese, not one stored English sentence.
  const std::string html = vlx::UnitReportHtml(SucceededWithWarnings(), *japanese_);
  EXPECT_EQ(html.find("the RF module refused"), std::string::npos);
  EXPECT_EQ(html.find("old firmware"), std::string::npos);

  // No warnings: no section, and the result says none.
  const std::string clean = vlx::UnitReportHtml(Failed(), english_);
  EXPECT_EQ(clean.find("<h2>Warnings</h2>"), std::string::npos);
  EXPECT_NE(clean.find("<th width=\"35%\">Warnings</th><td>none</td>"), std::string::npos) << clean;
}

// Stored warnings are outside input: text the program cannot have written is shown as text,
// escaped and cut to a length, and no depth of nesting is walked.
TEST_F(UnitReportHtml, WarningsTheProgramDidNotWriteAreShownAsText) {
  const struct {
    const char* name;
    std::string warnings;
    std::string shown;
  } cases[] = {
      {"not JSON", "checked by hand <ok>", "<li>checked by hand &lt;ok&gt;</li>"},
      {"unknown kind", R"([{"block":3,"kind":"sum_mismatch"}])", "sum_mismatch"},
      {"nested", std::string(50000, '[') + std::string(50000, ']'), "[[[["},
      {"block out of range", R"([{"kind":"sending_ended_early","block":99999999999}])", "99999999999"},
  };
  for (const auto& c : cases) {
    HistoryRecord r = Failed();
    r.warnings = c.warnings;
    const std::string html = vlx::UnitReportHtml(r, english_);
    EXPECT_NE(html.find(c.shown), std::string::npos) << c.name;
    EXPECT_LT(html.size(), 12000u) << c.name << ": cut to a length";
  }
}

}  // namespace
}  // namespace vlx
