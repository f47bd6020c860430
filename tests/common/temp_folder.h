// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. The path is empty when no folder could be made.
#pragma once

#include <filesystem>
#include <string>

namespace vlx::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` (UTF-8) inside the folder, as a UTF-8 string.
  std::string Join(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vlx::test
