/*
 * Puts the program's name first; the argv entries point into `args`, which must stay alive for the
 * parse.
 */
#include "tests/cli/support/command_line.h"

namespace vlx::cli_test {

cli::ParsedCommandLine Parse(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"vlx880gw-update"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return cli::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace vlx::cli_test
