// vlx880gw-report-pdf: the PDF of one unit's report, for vlx880gw-update --pdf. The updater
// itself links no toolkit (it starts in a few megabytes, on any line PC); only this helper
// brings Qt's text layout and PDF writer, and only when a PDF is asked for. It is installed
// beside the updater's own files, not on the PATH, and speaks only to the updater:
//
//   vlx880gw-report-pdf --title TITLE < page.html > report.pdf
//
// The page comes on standard input (UTF-8 HTML), the PDF goes to standard output, and what
// went wrong to standard error in one line. Exit status: 0 written, 1 no PDF could be made,
// 2 misused.
#include <iostream>
#include <string>

#include "platform/pdf/html_pdf.h"
#include "platform/posix/runtime_folder.h"

namespace {

// A report page is a few kilobytes: more is no page of the updater's.
constexpr std::size_t kMaxPageBytes = 16u * 1024u * 1024u;

int Misused() {
  std::cerr << "vlx880gw-report-pdf: usage: vlx880gw-report-pdf --title TITLE < page.html > report.pdf\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--title") return Misused();
  const std::string title = argv[2];
  std::string html;
  char buffer[65536];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    html.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (html.size() > kMaxPageBytes) {
      std::cerr << "vlx880gw-report-pdf: the page is larger than 16 MiB\n";
      return 1;
    }
  }
  if (std::cin.bad()) {
    std::cerr << "vlx880gw-report-pdf: the page could not be read\n";
    return 1;
  }
  const vlx::posix::RuntimeFolder runtime;
  const std::string pdf = vlx::pdf::HtmlToPdf(html, title);
  if (pdf.empty()) {
    std::cerr << "vlx880gw-report-pdf: Qt made no PDF of the page\n";
    return 1;
  }
  std::cout.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "vlx880gw-report-pdf: the PDF could not be handed on\n";
    return 1;
  }
  return 0;
}
