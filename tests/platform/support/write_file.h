// Writing a test file in one call; the test fails when the file cannot be written.
#pragma once

#include <string>

namespace vlx::test {

void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace vlx::test
