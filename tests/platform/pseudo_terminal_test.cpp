#include "platform/posix/pseudo_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace vlx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The peer: the slave opened like a program would, without any set-up of its own.
class Peer {
 public:
  explicit Peer(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(PseudoTerminal, KnowsWhetherAPeerHasTheSlaveOpen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  EXPECT_FALSE(pty.SlavePath().empty());
  std::array<std::uint8_t, 8> buffer{};
  EXPECT_FALSE(pty.PeerOpen());
  EXPECT_EQ(pty.WaitReadable(1000), PseudoTerminal::kNoPeer);  // at once, not after the second
  EXPECT_EQ(pty.Read(buffer, 1000), PseudoTerminal::kNoPeer);
  EXPECT_FALSE(pty.Write(Bytes{1}));

  Peer peer(pty.SlavePath());
  ASSERT_TRUE(peer.ok());
  EXPECT_TRUE(pty.PeerOpen());
  EXPECT_EQ(pty.WaitReadable(0), 0);
  EXPECT_EQ(pty.Read(buffer, 10), 0);

  // Bytes the peer leaves behind are still delivered before its absence is.
  ASSERT_EQ(write(peer.fd(), "abc", 3), 3);
  peer.Close();
  EXPECT_FALSE(pty.PeerOpen());
  EXPECT_EQ(pty.Read(buffer, 1000), 3);
  EXPECT_EQ(pty.Read(buffer, 1000), PseudoTerminal::kNoPeer);

  // A new peer is served like the first.
  Peer next(pty.SlavePath());
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE(pty.PeerOpen());
  EXPECT_TRUE(pty.Write(Bytes{0x01, 0x0D, 0x0A}));
  std::array<std::uint8_t, 3> got{};
  ASSERT_EQ(read(next.fd(), got.data(), got.size()), 3);
  EXPECT_EQ(got, (std::array<std::uint8_t, 3>{0x01, 0x0D, 0x0A}));
}

TEST(PseudoTerminal, SlaveSettingsAreRawOrLeftAsCreated) {
  for (const auto settings : {PseudoTerminal::SlaveSettings::kRaw, PseudoTerminal::SlaveSettings::kAsCreated}) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open(settings));
    const Peer peer(pty.SlavePath());
    termios t{};
    ASSERT_EQ(tcgetattr(peer.fd(), &t), 0);
    const bool raw = settings == PseudoTerminal::SlaveSettings::kRaw;
    EXPECT_EQ((t.c_lflag & (ICANON | ECHO)) == 0, raw);
    EXPECT_EQ((t.c_oflag & OPOST) == 0, raw);
    if (raw) {
      EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    }
  }
}

TEST(PseudoTerminal, ClosedOrNeverOpenedMasterFails) {
  PseudoTerminal pty;
  std::array<std::uint8_t, 4> buffer{};
  EXPECT_FALSE(pty.IsOpen());
  EXPECT_EQ(pty.Read(buffer, 0), PseudoTerminal::kError);
  EXPECT_FALSE(pty.Write(Bytes{1}));
  ASSERT_TRUE(pty.Open());
  pty.Close();
  EXPECT_TRUE(pty.SlavePath().empty());
  EXPECT_EQ(pty.WaitReadable(0), PseudoTerminal::kError);
}

}  // namespace
}  // namespace vlx
