// The page's files: what the user chose, dropped or the page fetched, handed to the engine as
// bytes and read from memory under a folder of their own. The page keeps no other files and
// reads nothing from the user's disk behind their back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "update/program_files.h"

namespace vlx::web {

// The folder the page's files lie in: the program folder and the update folder at once.
inline constexpr char16_t kPageFolder[] = u"/page";

class PageFiles final : public ProgramFiles {
 public:
  // Places `bytes` at `path` (replacing what was there); an empty path is ignored.
  void Put(std::u16string path, std::vector<std::uint8_t> bytes);
  void Remove(const std::u16string& path);

  std::u16string GetProgramFolder() const override { return kPageFolder; }
  FileContents ReadFileExclusive(const std::u16string& path) override;
  FileContents ReadFileStart(const std::u16string& path, std::size_t read_limit,
                             std::uint64_t size_limit) override;

 private:
  std::map<std::u16string, std::vector<std::uint8_t>> files_;
};

}  // namespace vlx::web
