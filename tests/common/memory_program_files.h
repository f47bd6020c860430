// Program files held in memory for the engine's and the windows' tests: a file by its full path, with the
// status a read gives (ok, cannot open, read error), and a record of every path asked for.
// A path not in the map cannot be opened. Unlike the platform's implementation it applies
// no path-length rule: a test that wants one says so with Fail(kPathTooLong).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "update/program_files.h"

namespace vlx::test {

class MemoryProgramFiles final : public ProgramFiles {
 public:
  explicit MemoryProgramFiles(std::u16string folder = u"/opt/vlx") : folder_(std::move(folder)) {}

  // Places `bytes` at `name` in the program folder.
  void Put(std::u16string_view name, std::vector<std::uint8_t> bytes);
  void Put(std::u16string_view name, std::string_view text);
  // Makes reading `name` fail with `status` (kCannotOpen: locked; kReadError: torn read,
  // with the `partial` bytes that arrived before the failure).
  void Fail(std::u16string_view name, FileReadStatus status, std::string_view partial = {});
  // Takes `name` away again: reading it then fails like a missing file.
  void Remove(std::u16string_view name);
  // The same by full path, for files outside the program folder (an update folder given on
  // the command line).
  void PutAt(const std::u16string& path, std::vector<std::uint8_t> bytes);
  void PutAt(const std::u16string& path, std::string_view text);
  void RemoveAt(const std::u16string& path);
  // Reading the file at `path` ends with `status`, for a file of `size` bytes.
  void FailAt(const std::u16string& path, FileReadStatus status, std::uint64_t size = 0);

  std::u16string GetProgramFolder() const override { return folder_; }
  FileContents ReadFileExclusive(const std::u16string& path) override;

  std::vector<std::u16string> requested;

 private:
  std::u16string folder_;
  std::map<std::u16string, FileContents> files_;
};

}  // namespace vlx::test
