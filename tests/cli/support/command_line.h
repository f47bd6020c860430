// The command line as the tests of its options give it: the arguments after the program's name.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace vlx::cli_test {

// Parses `args` as vlx880gw-update's arguments, the program's name put before them.
cli::ParsedCommandLine Parse(const std::vector<std::string>& args);

}  // namespace vlx::cli_test
