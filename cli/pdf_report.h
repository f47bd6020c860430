// The PDF of a report page on Linux, made by the report program that is installed with the
// updater (vlx880gw-report-pdf, in the package's libexec folder): only that program links
// the toolkit that lays out and prints the page, so that every other run of the updater
// starts without it. The Windows build writes no PDF.
#pragma once

#include <optional>
#include <string>

#include "cli/command_session.h"

namespace vlx::cli {

// Where the report program lies for an updater in `program_folder` (UTF-8): the same relative
// place in the build tree as in the installed tree.
std::string ReportProgramPath(const std::string& program_folder);

// The PDF of `html` with the document title `title`, or nothing after saying on standard
// error why there is none: the report program is missing or cannot be started (with the
// system's error), or it failed (with its own words, or the signal that ended it).
std::optional<std::string> MakePdfReport(CommandSession& session, const std::string& html, const std::string& title);

}  // namespace vlx::cli
