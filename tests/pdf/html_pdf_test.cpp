#include "platform/pdf/html_pdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "tests/common/child_process.h"
#include "tests/common/temp_folder.h"

namespace vlx {
namespace {

using namespace std::chrono_literals;

// Runs `argv` and returns its standard output.
std::string Output(const test::TempFolder& folder, const std::vector<std::string>& argv) {
  test::ChildProcess child;
  EXPECT_TRUE(child.Start(argv, folder.path() / "out", folder.path() / "err"));
  EXPECT_EQ(child.Wait(30s), 0) << test::ReadWholeFile(folder.path() / "err");
  return test::ReadWholeFile(folder.path() / "out");
}

// No display and no application: the command-line updater's situation.
TEST(HtmlToPdf, WritesOneA4PageWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const std::string pdf = pdf::HtmlToPdf(
      "<html><body><h1>Unit 40012345</h1><p>ファームウェア 2.01</p><p>&lt;script&gt;</p></body></html>", "Report");
  ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
  test::TempFolder folder;
  const std::string path = folder.Join("report.pdf");
  std::ofstream(path, std::ios::binary) << pdf;
  const std::string text = Output(folder, {"/usr/bin/pdftotext", "-enc", "UTF-8", path, "-"});
  EXPECT_NE(text.find("Unit 40012345"), std::string::npos) << text;
  EXPECT_NE(text.find("ファームウェア 2.01"), std::string::npos) << text;
  EXPECT_NE(text.find("<script>"), std::string::npos) << "escaped text prints as text";
  const std::string info = Output(folder, {"/usr/bin/pdfinfo", path});
  EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +1\n"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("A4"))) << info;

  // A second page in the same process (the station prints many).
  EXPECT_EQ(pdf::HtmlToPdf("<p>again</p>", "Again").rfind("%PDF-", 0), 0u);
}

// A platform named in the environment that cannot start (or would need a display there is
// not) is not the PDF's: the page is still made, on the offscreen platform.
TEST(HtmlToPdf, APlatformThatCannotStartIsNotUsed) {
  ASSERT_EQ(setenv("QT_QPA_PLATFORM", "nonsense", 1), 0);
  unsetenv("DISPLAY");
  EXPECT_EQ(pdf::HtmlToPdf("<p>made</p>", "Made").rfind("%PDF-", 0), 0u);
  unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
}  // namespace vlx
