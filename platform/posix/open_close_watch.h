// Watches one device node for opens and closes by any process (inotify), so that a server on
// a pseudo-terminal's master side knows exactly when its peer closed and reopened the slave,
// even when both happen between two of its looks (a hang-up seen by poll() is gone again once
// the slave is reopened).
#pragma once

#include <string>
#include <vector>

namespace vlx::posix {

class OpenCloseWatch {
 public:
  enum class Event { kOpened, kClosed };

  OpenCloseWatch() = default;
  ~OpenCloseWatch() { Stop(); }
  OpenCloseWatch(const OpenCloseWatch&) = delete;
  OpenCloseWatch& operator=(const OpenCloseWatch&) = delete;

  // Watches `path` from now on (ending a watch held before). False when the system cannot
  // watch it; the object then reports nothing.
  bool Start(const std::string& path);
  void Stop();
  [[nodiscard]] bool active() const { return fd_ >= 0; }

  // The opens and closes since the last call, in the order they happened; never blocks.
  std::vector<Event> Take();

 private:
  int fd_ = -1;
};

}  // namespace vlx::posix
