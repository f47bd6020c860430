/*
 * Runs a program as a child process for tests, with standard input from /dev/null and standard
 * output and error sent to truncated files, then polls for its end, signals it and reaps it. pid_
 * stays positive only between a successful Start and the reaping waitpid. status_ caches the
 * reaped status, so later Wait or Stop calls return it without touching the process again. The
 * file helpers read the output files, and FirstLine polls a file until it holds a complete line,
 * optionally stopping early once the child has ended.
 */
#include "tests/common/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vlx::test {
namespace {

constexpr std::chrono::milliseconds kPoll(20);

// Maps a raw waitpid status to a shell-style code: exit(3) gives 3, and a SIGKILL death gives 128
// + 9 = 137; any other kind of status gives -1.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

// Kills and reaps a child still running, so no zombie outlives the object.
ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
                         const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the spawn call; the trailing nullptr ends
  // the list as exec requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must be a usable path.
  const int r = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) pid_ = -1;
  return r == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  // Not running: returns the cached status, which is -1 when no child was ever reaped.
  if (pid_ <= 0) return status_;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int raw = 0;
    const pid_t r = waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      // Clearing pid_ first keeps the destructor, Signal and Stop from acting on a reaped pid.
      pid_ = -1;
      status_ = StatusOf(raw);
      return status_;
    }
    // A zero limit makes exactly one non-blocking check.
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return status_;
  kill(pid_, SIGTERM);
  if (const std::optional<int> s = Wait(grace)) return *s;
  kill(pid_, SIGKILL);
  // After SIGKILL it waits up to 5 s more; -1 if even that does not reap the child.
  return Wait(std::chrono::milliseconds(5000)).value_or(-1);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each '\n' and still returns a last line without one: "a\nb" gives {"a","b"}, and
  // "a\n" gives {"a"}.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

std::optional<std::string> WaitForFirstLine(const std::filesystem::path& out, ChildProcess* child,
                                            std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string text = ReadWholeFile(out);
    // Only text up to a newline counts, so a partly written line is never returned.
    if (const std::size_t lf = text.find('\n'); lf != std::string::npos) return text.substr(0, lf);
    // The zero-limit Wait also reaps the child, so running() is false afterwards.
    if (child != nullptr && child->Wait(std::chrono::milliseconds(0))) return std::nullopt;  // it ended
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace

std::optional<std::string> FirstLine(const std::filesystem::path& out, std::chrono::milliseconds limit) {
  return WaitForFirstLine(out, nullptr, limit);
}

std::optional<std::string> FirstLine(const std::filesystem::path& out, ChildProcess& child,
                                     std::chrono::milliseconds limit) {
  return WaitForFirstLine(out, &child, limit);
}

}  // namespace vlx::test
