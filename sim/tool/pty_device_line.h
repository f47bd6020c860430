// The simulated unit's device line over a pseudo-terminal: the unit keeps the master, the
// updater opens the slave. When the unit vanishes, the pseudo-terminal is closed (the peer
// sees a hang-up) and a new one is opened in its place; the owner is told its path. The
// slave's opens and closes are watched, so that a session ends exactly when the updater
// closes the port, even if it opens it again at once.
#pragma once

#include <functional>
#include <string>

#include "platform/posix/open_close_watch.h"
#include "platform/posix/pseudo_terminal.h"
#include "sim/device_line.h"

namespace vlx::sim {

class PtyDeviceLine final : public DeviceLine {
 public:
  // Called with the slave path of each new pseudo-terminal (the first included).
  using PathListener = std::function<void(const std::string& slave_path)>;

  explicit PtyDeviceLine(PathListener on_new_path) : on_new_path_(std::move(on_new_path)) {}

  // Opens the first pseudo-terminal; false when the system has none to give.
  bool Open();
  [[nodiscard]] const std::string& SlavePath() const { return pty_.SlavePath(); }

  int Read(std::span<std::uint8_t> buffer, int timeout_ms) override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool Replace() override;
  [[nodiscard]] bool TracksPeer() const override { return watch_.active(); }
  std::vector<PeerEvent> TakePeerEvents() override;
  [[nodiscard]] std::optional<bool> PeerPresent() const override { return pty_.PeerOpen(); }

 private:
  PseudoTerminal pty_;
  posix::OpenCloseWatch watch_;
  PathListener on_new_path_;
};

}  // namespace vlx::sim
