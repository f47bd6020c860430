// A pseudo-terminal pair for tests and the simulated unit. This object holds the master
// side; the program that talks to it opens SlavePath() as if it were a serial port.
//
// "No slave open": right after Open() the slave is opened once and closed again, so from the
// start until a peer opens it, and again after the last peer has closed it, the kernel
// reports a hang-up on the master. Read() and WaitReadable() then return kNoPeer at once
// (after any bytes the peer left behind have been read), and Write() fails. A caller that
// waits for a peer pauses between its tries; PeerOpen() asks without waiting.
//
// Slave settings: kRaw makes the slave raw 8N1 at 19200 baud, so a peer that does not set
// the line up itself still passes every byte unchanged; kAsCreated leaves the kernel's
// defaults (canonical mode, echo), so a test can see what the peer's own set-up changed
// (tcgetattr on the slave path). The settings stay while the master is open, across the
// peer's opens and closes. The master needs no set-up of its own: its side is raw from its
// creation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vlx {

class PseudoTerminal {
 public:
  enum class SlaveSettings { kRaw, kAsCreated };

  static constexpr int kError = -1;   // the master failed, or is not open
  static constexpr int kNoPeer = -2;  // no slave is open
  // A write fails when the peer takes no byte for this long.
  static constexpr int kWriteStallMs = 2000;

  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates the pair (closing one that this object held before). False when the system has
  // no pseudo-terminal to give.
  bool Open(SlaveSettings settings = SlaveSettings::kRaw);
  bool IsOpen() const { return master_ >= 0; }
  // The slave's device path ("/dev/pts/N"); empty while not open.
  const std::string& SlavePath() const { return slave_path_; }
  // True while a peer holds the slave open.
  bool PeerOpen() const;

  // 1 when bytes are waiting, 0 when `timeout_ms` passed without any (0 or less: look once),
  // kNoPeer, or kError.
  int WaitReadable(int timeout_ms);
  // Waits like WaitReadable for the first byte, then returns the bytes waiting at that
  // moment, at most buffer.size(): a count above 0, 0 on timeout, kNoPeer or kError.
  int Read(std::span<std::uint8_t> buffer, int timeout_ms);
  // Hands all of `bytes` to the slave side. False when no peer is open, the peer stalls
  // for kWriteStallMs, or the master fails.
  bool Write(std::span<const std::uint8_t> bytes);

  // Closes the master; a peer that has the slave open then sees a hang-up.
  void Close();

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace vlx
