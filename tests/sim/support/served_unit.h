// The simulated unit served on a real pseudo-terminal by the unit server, on a thread of its
// own, as the tool serves it; and a client that talks to it through the POSIX port library.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "link/exchange.h"
#include "platform/posix/posix_port_library.h"
#include "sim/simulated_unit.h"
#include "sim/tool/pty_device_line.h"
#include "sim/unit_server.h"
#include "tests/common/quick_clock.h"

namespace vlx::simtest {

class ServedUnit {
 public:
  // Configure `unit` before Start(); read it only after Stop().
  ServedUnit();
  ~ServedUnit() { Stop(); }
  ServedUnit(const ServedUnit&) = delete;
  ServedUnit& operator=(const ServedUnit&) = delete;

  bool Start(std::uint32_t max_sessions = 0);
  // Asks the server to stop and waits for it; returns how it ended.
  sim::UnitServer::Outcome Stop();
  // Waits (up to `ms`) for the server to end by itself.
  bool WaitForEnd(int ms);

  // The current device path (a new one after the unit vanished), and every one so far.
  std::string Path() const;
  std::vector<std::string> Paths() const;

  sim::SimulatedUnit unit;

 private:
  RealClock clock_;
  sim::PtyDeviceLine line_;
  sim::UnitServer server_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  sim::UnitServer::Outcome outcome_ = sim::UnitServer::Outcome::kStopped;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

// One open of the device as the updater makes it (port library, open, flush).
class PtyClient {
 public:
  explicit PtyClient(const std::string& path);
  ~PtyClient() { Close(); }
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool open() const { return open_; }
  void Close();
  LinkIo io() { return LinkIo{ports, clock, handle}; }

  PosixPortLibrary ports;
  std::string path;
  // The updater's clock with its pauses a tenth as long: no test of the server is about them.
  test::QuickClock clock{10};
  PortHandle handle = 0;

 private:
  bool open_ = false;
};

}  // namespace vlx::simtest
