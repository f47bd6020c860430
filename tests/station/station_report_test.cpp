// A unit's report saved from the station: a PDF, or HTML by the chosen name, replaced whole;
// a place that cannot be written is said, not half written.
#include "station/qt/station_report.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/common/temp_folder.h"
#include "tests/history/support/sample_record.h"
#include "resources/resource_reader.h"

namespace vlx {
namespace {

// A station's record, with a title that is outside input.
HistoryRecord Record() {
  HistoryRecord r = test::SampleRecord();
  r.id = 7;
  r.station = true;
  r.title = "RF firmware <b>";
  return r;
}

std::string Contents(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

TEST(StationReport, WritesAPdfOrHtmlByTheChosenName) {
  int argc = 1;
  char name[] = "station_report_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::unique_ptr<ResourceModule> texts = LoadBuiltInResources();
  test::TempFolder folder;

  const std::filesystem::path pdf = folder.path() / "unit.pdf";
  ASSERT_TRUE(WriteUnitReport(QString::fromStdString(pdf.string()), Record(), *texts));
  EXPECT_EQ(Contents(pdf).substr(0, 5), "%PDF-");

  const std::filesystem::path html = folder.path() / "unit.HTML";
  ASSERT_TRUE(WriteUnitReport(QString::fromStdString(html.string()), Record(), *texts));
  const std::string page = Contents(html);
  EXPECT_NE(page.find("40012341"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos) << "the title is outside input";

  // A folder in the way: nothing is written and the caller is told.
  const std::filesystem::path taken = folder.path() / "taken.pdf";
  std::filesystem::create_directory(taken);
  EXPECT_FALSE(WriteUnitReport(QString::fromStdString(taken.string()), Record(), *texts));
  EXPECT_TRUE(std::filesystem::is_directory(taken));
}

}  // namespace
}  // namespace vlx
