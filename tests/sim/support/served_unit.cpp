/*
 * Serves a SimulatedUnit through a UnitServer on a pseudo-terminal line, on a thread of its own,
 * and records each device path the line reports. Start opens the line and runs Serve on the
 * thread. Stop sets the flag Serve polls, joins the thread and returns the outcome. ended_ lets
 * WaitForEnd notice a server that stopped by itself. paths_ is filled by the line's callback and
 * read by Path and Paths under one mutex.
 */
#include "support/served_unit.h"

#include <chrono>

namespace vlx::simtest {

ServedUnit::ServedUnit()
    : line_([this](const std::string& path) {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
      }),
      server_(unit, line_, clock_) {}

bool ServedUnit::Start(std::uint32_t max_sessions) {
  if (!line_.Open()) return false;
  thread_ = std::thread([this, max_sessions] {
    // outcome_ is written on the server thread and read in Stop only after the join.
    outcome_ = server_.Serve([this] { return stop_.load(); }, max_sessions);
    ended_.store(true);
  });
  return true;
}

sim::UnitServer::Outcome ServedUnit::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  return outcome_;
}

bool ServedUnit::WaitForEnd(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ended_.load()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ServedUnit::Path() const {
  std::lock_guard lock(mutex_);
  return paths_.empty() ? std::string() : paths_.back();
}

std::vector<std::string> ServedUnit::Paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

PtyClient::PtyClient(const std::string& device) : path(device) {
  // Uses the updater's queue sizes and line speed, then flushes both directions. If the open
  // fails, open_ stays false and Close does nothing.
  open_ = ports.OpenDevice(path, kQueueSize, kQueueSize, kLineSpeed, handle).ok();
  if (open_) {
    ports.VexaUsbSerialEx_FlushComm(handle, kFlushReceive);
    ports.VexaUsbSerialEx_FlushComm(handle, kFlushTransmit);
  }
}

void PtyClient::Close() {
  if (open_) ports.VexaUsbSerialEx_CloseComm(handle);
  open_ = false;
}

}  // namespace vlx::simtest
