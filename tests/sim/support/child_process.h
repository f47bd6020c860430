// A program run as a child process for the tool's tests: its output goes to files, and the
// test can signal it and wait for its exit with a bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vlx::simtest {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
             const std::filesystem::path& err);
  void Signal(int signal_number);
  // The exit status once it ended within `limit`; nullopt when it did not (or was killed by
  // a signal).
  std::optional<int> Wait(std::chrono::milliseconds limit);

 private:
  pid_t pid_ = -1;
};

// The first line of `file` once it holds one, waiting up to `limit`.
std::optional<std::string> FirstLine(const std::filesystem::path& file, std::chrono::milliseconds limit);
std::string ReadWholeFile(const std::filesystem::path& file);

// A fresh directory under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vlx::simtest
