#include "platform/posix/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "update/run_under_way.h"

namespace vlx::posix {
namespace {

// Lock-free atomics: safe in a handler, and read without a race by every thread that looks
// (the simulator's unit threads do).
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<int> g_stop_signal{0};
std::atomic<bool> g_end_unless_run{false};
const char* g_notice = nullptr;

extern "C" void OnStopSignal(int signal_number) {
  if (g_end_unless_run.load() && !AnyRunUnderWay()) {
    // Nothing to finish: the signal's own default ends the process (sigaction and raise are
    // async-signal-safe; the signal is blocked until this handler returns).
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);
    return;
  }
  const bool first = g_stop_signal.exchange(signal_number) == 0;
  if (first && g_notice != nullptr) {
    // write(2) is async-signal-safe; a failed write of a notice is not worth more.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_notice, std::strlen(g_notice));
  }
}

}  // namespace

std::vector<int> StopSignalNumbers() {
  // Every signal whose default action ends the process and that can be caught, except those
  // that report a fault of the process itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP,
  // SIGSYS, SIGABRT): going on after one of them is not safe. SIGPIPE is left to
  // IgnoreBrokenPipes.
  std::vector<int> numbers{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,
                           SIGPOLL, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,  SIGVTALRM, SIGSTKFLT};
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) numbers.push_back(n);
  return numbers;
}

bool InstallStopSignals(const char* notice, StopSignalMode mode) {
  g_notice = notice;
  g_end_unless_run.store(mode == StopSignalMode::kEndUnlessRunUnderWay);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in progress ends early
  bool all = true;
  for (const int number : StopSignalNumbers()) all = sigaction(number, &action, nullptr) == 0 && all;
  return all;
}

bool StopRequested() { return g_stop_signal.load() != 0; }

int StopSignal() { return g_stop_signal.load(); }

}  // namespace vlx::posix
