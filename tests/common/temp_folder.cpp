#include "tests/common/temp_folder.h"

#include <random>
#include <system_error>

namespace vlx::test {

TempFolder::TempFolder() {
  // A new name until one is free: create_directory makes a folder only where none was.
  std::random_device random;
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("vlx-test-" + std::to_string(random()) + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, error) && !error) {
      path_ = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Join(const std::string& name) const {
  // UTF-8 both ways: the system's own narrow encoding on Windows is a code page.
  const std::u8string joined = (path_ / std::filesystem::path(std::u8string(name.begin(), name.end()))).u8string();
  return std::string(joined.begin(), joined.end());
}

}  // namespace vlx::test
