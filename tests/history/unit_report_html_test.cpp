#include "history/unit_report_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "resources/resource_reader.h"
#include "tests/history/support/sample_record.h"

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
  return r;
}

class UnitReportHtml : public ::testing::Test {
 protected:
  std::unique_ptr<ResourceModule> texts_ = LoadBuiltInResources();
};

TEST_F(UnitReportHtml, EscapesEveryTextOfTheRecord) {
  HistoryRecord r = Failed();
  r.device = "<img src=x onerror=alert(1)>";
  r.host = "a&b";
  r.uid = "\"><b>";
  const std::string html = vlx::UnitReportHtml(r, *texts_);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;"), std::string::npos);
  EXPECT_NE(html.find("a&amp;b"), std::string::npos);
}

TEST_F(UnitReportHtml, NamesTheUnitFirmwareOutcomeAndWhere) {
  const std::string html = vlx::UnitReportHtml(Failed(), *texts_);
  for (const std::string& part : {std::string("40012341"), std::string("JP"), std::string("/dev/ttyACM1"),
                                  std::string("A1B2-1"), std::string("2.01"), std::string(64, 'a'),
                                  std::string("update_failed"), std::string("-5"), std::string("60 / 70"),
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
  const std::string html = vlx::UnitReportHtml(r, *texts_);
  EXPECT_NE(html.find("不明"), std::string::npos) << "not known, rather than an empty cell or 00000000";
  EXPECT_EQ(html.find("00000000"), std::string::npos);
  EXPECT_EQ(html.find("対処"), std::string::npos) << "no code, no explanation";
}

}  // namespace
}  // namespace vlx
