// A unit's report as the technician files it: the page of the history's report printed to a
// PDF and read back with pdftotext's word boxes. Labels and values stand apart, in two
// columns, and every section's values start at the same place.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "history/unit_report_html.h"
#include "platform/pdf/html_pdf.h"
#include "resources/resource_reader.h"
#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"
#include "tests/history/support/sample_record.h"

namespace vlx {
namespace {

using namespace std::chrono_literals;

struct Box {
  double left = 0;
  double right = 0;
  double top = 0;
};

// Every word of the PDF's one page by its text (the first of words spelled alike).
std::map<std::string, Box> Words(const std::string& pdf) {
  test::TempFolder folder;
  const std::string path = folder.Join("report.pdf");
  std::ofstream(path, std::ios::binary) << pdf;
  test::ChildProcess child;
  EXPECT_TRUE(child.Start({"/usr/bin/pdftotext", "-bbox", "-enc", "UTF-8", path, "-"}, folder.path() / "out",
                          folder.path() / "err"));
  EXPECT_EQ(child.Wait(30s), 0) << test::ReadWholeFile(folder.path() / "err");
  const std::string boxes = test::ReadWholeFile(folder.path() / "out");
  std::map<std::string, Box> words;
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
    words.emplace((*it)[4].str(), Box{std::stod((*it)[1].str()), std::stod((*it)[3].str()), std::stod((*it)[2].str())});
  }
  return words;
}

TEST(UnitReportPdf, LabelsAndValuesStandInTwoColumns) {
  HistoryRecord r = test::SampleRecord();
  r.id = 7;
  r.uid = "0123456789abcdef0123456789abcdef";
  r.usb_serial = "";  // "not known": the value that ran into its label
  r.warnings = "[]";
  const std::string pdf = pdf::HtmlToPdf(UnitReportHtml(r, *LoadBuiltInResources()), "Report");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  const std::map<std::string, Box> words = Words(pdf);

  // One value of each section: the unit's, the firmware's, the result's and the run's.
  const char* values[] = {"JP", "/dev/ttyACM1", "2.01", "31", "line-3", "operator"};
  ASSERT_TRUE(words.count(values[0])) << "no word JP in the PDF";
  const double column = words.at(values[0]).left;
  for (const char* value : values) {
    ASSERT_TRUE(words.count(value)) << value;
    EXPECT_NEAR(words.at(value).left, column, 1.0) << value << " starts elsewhere than the other values";
  }
  // Each label ends well before its value begins.
  const struct {
    const char* label;
    const char* value;
  } rows[] = {{"地域", "JP"}, {"デバイス", "/dev/ttyACM1"}, {"USBシリアル番号", "不明"}, {"ホスト", "line-3"}};
  for (const auto& row : rows) {
    ASSERT_TRUE(words.count(row.label)) << row.label;
    ASSERT_TRUE(words.count(row.value)) << row.value;
    EXPECT_NEAR(words.at(row.label).top, words.at(row.value).top, 2.0) << row.label << " and its value on one line";
    EXPECT_GT(words.at(row.value).left - words.at(row.label).right, 6.0) << row.label << " runs into " << row.value;
  }
}

}  // namespace
}  // namespace vlx
