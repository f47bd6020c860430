// Programs run as child processes by the tests of the real executables: standard input from
// /dev/null, standard output and error into files, waits with a limit, signals, and a stop
// that always reaps the child.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vlx::test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // a child still running is killed and reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with `argv`; false when it cannot be started.
  bool Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
             const std::filesystem::path& err);
  void Signal(int signal_number);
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

// The first complete line written to `out`, waiting up to `limit`.
std::optional<std::string> FirstLine(const std::filesystem::path& out, std::chrono::milliseconds limit);
// The same, giving up early when `child` ends first.
std::optional<std::string> FirstLine(const std::filesystem::path& out, ChildProcess& child,
                                     std::chrono::milliseconds limit);

}  // namespace vlx::test
