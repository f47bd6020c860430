#include "platform/posix/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char** environ;

namespace vlx::posix {
namespace {

class Fd {
 public:
  Fd() = default;
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
  int Open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    read.Reset(fds[0]);
    write.Reset(fds[1]);
    return 0;
  }
};

// While the child's input is written, a reader that has gone must not end the caller: SIGPIPE
// is held back for this thread, and one raised by these writes is taken before it is let go.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    was_pending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    held_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
  }
  ~SigpipeHeld() {
    if (!held_) return;
    if (!was_pending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
  bool held_ = false;
};

// Reads what `fd` has into `into`; false at its end (or on an error that ends it).
bool Drain(int fd, std::string& into) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

}  // namespace

ChildProgramRun RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                                std::string_view input, std::chrono::milliseconds limit, std::size_t output_limit) {
  ChildProgramRun run;
  Pipe in, out, err;
  if (int e = in.Open(); e != 0) return run.start_error = e, run;
  if (int e = out.Open(); e != 0) return run.start_error = e, run;
  if (int e = err.Open(); e != 0) return run.start_error = e, run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return run.start_error = spawned, run;
  in.read.Close();
  out.write.Close();
  err.write.Close();

  SigpipeHeld sigpipe;
  ::fcntl(in.write.get(), F_SETFL, ::fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(out.read.get(), F_SETFL, ::fcntl(out.read.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(err.read.get(), F_SETFL, ::fcntl(err.read.get(), F_GETFL) | O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) in.write.Close();
  bool out_open = true;
  bool err_open = true;
  const auto deadline = Now() + limit;
  while (out_open || err_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
    if (left.count() <= 0) {
      run.timed_out = true;
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    int in_slot = -1, out_slot = -1, err_slot = -1;
    if (in.write.get() >= 0) fds[in_slot = static_cast<int>(n++)] = {in.write.get(), POLLOUT, 0};
    if (out_open) fds[out_slot = static_cast<int>(n++)] = {out.read.get(), POLLIN, 0};
    if (err_open) fds[err_slot = static_cast<int>(n++)] = {err.read.get(), POLLIN, 0};
    const int ready = ::poll(fds, n, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;  // cannot follow it: ended below
    if (in_slot >= 0 && fds[in_slot].revents != 0) {
      const ssize_t w = ::write(in.write.get(), input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<std::size_t>(w);
      // A child that stopped reading gets no more; what it does then is its own answer.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) in.write.Close();
    }
    if (out_slot >= 0 && fds[out_slot].revents != 0) out_open = Drain(out.read.get(), run.out);
    if (err_slot >= 0 && fds[err_slot].revents != 0) err_open = Drain(err.read.get(), run.err);
    if (run.out.size() > output_limit || run.err.size() > output_limit) {
      run.too_much_output = true;
      break;
    }
  }
  in.write.Close();
  // A child that ends its output ends soon after; one that keeps running past the limit, or
  // whose output could not be followed to its end, is ended here.
  if (out_open || err_open) ::kill(pid, SIGKILL);
  int status = 0;
  pid_t reaped = -1;
  for (;;) {
    reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped != 0 && !(reaped < 0 && errno == EINTR)) break;
    if (reaped == 0 && Now() >= deadline) {
      run.timed_out = true;
      ::kill(pid, SIGKILL);
      do {
        reaped = ::waitpid(pid, &status, 0);
      } while (reaped < 0 && errno == EINTR);
      break;
    }
    ::poll(nullptr, 0, 10);
  }
  // Reaped by someone else (SIGCHLD ignored): how it ended is not known, and it is no success.
  if (reaped != pid) return run;
  if (WIFEXITED(status)) {
    run.exited = true;
    run.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  if (run.out.size() > output_limit) run.out.resize(output_limit);
  if (run.err.size() > output_limit) run.err.resize(output_limit);
  return run;
}

}  // namespace vlx::posix
