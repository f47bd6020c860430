// Child processes for the end-to-end tests: started with their standard output and error in
// files and standard input from /dev/null, waited for with a limit, stopped for good.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vlx::e2e {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // a child still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with `argv`; false when it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
             const std::filesystem::path& err);
  // The exit status (128 + signal for a child killed by a signal), or nothing when the child
  // still runs after `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // SIGTERM, and SIGKILL when that has not ended it within `grace`; returns the status.
  int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

// The first complete line that `child` writes to `out`, waiting up to `limit`; nothing when
// the child ends or the time runs out first.
std::optional<std::string> FirstLine(const std::filesystem::path& out, ChildProcess& child,
                                     std::chrono::milliseconds limit);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vlx::e2e
