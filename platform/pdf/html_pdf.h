// A page of HTML as an A4 PDF document, drawn by Qt's text layout and PDF writer. Works
// without a display: when the program has no Qt application yet, one on Qt's "offscreen"
// platform is made for the call, whatever platform the environment names (a PDF needs no
// screen, and a platform that cannot start would end the process).
#pragma once

#include <string>

namespace vlx::pdf {

// The PDF's bytes (empty when Qt could not make one). `html`: UTF-8. Must be called on the
// thread of the program's Qt application, when it has one.
std::string HtmlToPdf(const std::string& html, const std::string& title);

}  // namespace vlx::pdf
