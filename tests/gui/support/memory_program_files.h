// The program's folder held in memory: files by name, and files that cannot be opened.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "update/program_files.h"

namespace vlx::gui_test {

class MemoryProgramFiles final : public ProgramFiles {
 public:
  explicit MemoryProgramFiles(std::u16string folder = u"/opt/vlx880gw") : folder_(std::move(folder)) {}

  void Put(std::u16string_view name, std::vector<std::uint8_t> bytes);
  void Put(std::u16string_view name, std::string_view text);
  void Remove(std::u16string_view name);

  std::u16string GetProgramFolder() const override { return folder_; }
  FileContents ReadFileExclusive(const std::u16string& path) override;

 private:
  std::u16string folder_;
  std::map<std::u16string, std::vector<std::uint8_t>> files_;
};

// A firmware image of 32 blocks whose bytes differ from block to block.
std::vector<std::uint8_t> PatternImage();

}  // namespace vlx::gui_test
