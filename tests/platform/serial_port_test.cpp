// The POSIX serial ports over real pseudo-terminal pairs: this test holds the master side
// and plays the unit; the library opens the slave like any serial device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/fd_wait.h"
#include "platform/posix/line_speed.h"
#include "platform/posix/posix_port_library.h"
#include "platform/posix/pseudo_terminal.h"
#include "platform/posix/serial_device.h"
#include "support/write_file.h"
#include "tests/common/temp_folder.h"

namespace vlx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Sequence(std::size_t count, std::uint8_t first = 0) {
  Bytes bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// A second descriptor on the slave, opened by the test itself: termios settings, the
// exclusive flag and the input count are seen through it. Opened before the port is, so
// the exclusive flag does not keep it out.
class SlaveObserver {
 public:
  explicit SlaveObserver(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~SlaveObserver() {
    if (fd_ >= 0) close(fd_);
  }
  SlaveObserver(const SlaveObserver&) = delete;
  SlaveObserver& operator=(const SlaveObserver&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  termios Settings() const {
    termios settings{};
    EXPECT_EQ(tcgetattr(fd_, &settings), 0);
    return settings;
  }
  int Exclusive() const {
    int flag = -1;
    EXPECT_EQ(ioctl(fd_, TIOCGEXCL, &flag), 0);
    return flag;
  }
  int InputWaiting() const {
    int count = -1;
    EXPECT_EQ(ioctl(fd_, FIONREAD, &count), 0);
    return count;
  }
  // Waits (bounded) until `count` received bytes wait in the slave's input.
  bool WaitForInput(int count) const {
    const std::int64_t until = posix::MonotonicMs() + 2000;
    while (InputWaiting() < count) {
      if (posix::MonotonicMs() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  int fd_;
};

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Open(PseudoTerminal::SlaveSettings::kAsCreated));
    library_ = std::make_unique<PosixPortLibrary>();
  }

  PortResult Open(PortHandle& handle, std::int32_t speed = kLineSpeed) {
    return library_->OpenDevice(pty_.SlavePath(), kQueueSize, kQueueSize, speed, handle);
  }
  PortHandle OpenOrFail() {
    PortHandle handle = 0;
    EXPECT_TRUE(Open(handle).ok());
    return handle;
  }

  // What the unit received: exactly `count` bytes from the master, or fewer after 5 s.
  Bytes MasterReceive(std::size_t count) {
    Bytes received;
    std::array<std::uint8_t, 4096> chunk{};
    const std::int64_t until = posix::MonotonicMs() + 5000;
    while (received.size() < count && posix::MonotonicMs() < until) {
      const std::size_t want = std::min(chunk.size(), count - received.size());
      const int n = pty_.Read(std::span(chunk).first(want), 100);
      if (n < 0) break;
      received.insert(received.end(), chunk.begin(), chunk.begin() + n);
    }
    return received;
  }

  // The count read, or -1 after a failure.
  std::int32_t Read(PortHandle handle, Bytes& buffer) {
    const PortResult r = library_->VexaUsbSerialEx_ReadComm(handle, buffer);
    return r.ok() ? r.value() : -1;
  }
  std::int32_t Write(PortHandle handle, const Bytes& bytes) {
    const PortResult r = library_->VexaUsbSerialEx_WriteComm(handle, bytes);
    return r.ok() ? r.value() : -1;
  }

  PseudoTerminal pty_;
  std::unique_ptr<PosixPortLibrary> library_;
};

TEST_F(SerialPortTest, OpenSetsRawEightNOneAtTheLineSpeedWithoutFlowControl) {
  const SlaveObserver observer(pty_.SlavePath());
  ASSERT_TRUE(observer.ok());
  ASSERT_NE(observer.Settings().c_lflag & ICANON, 0u) << "the pair should start in canonical mode";

  const PortHandle handle = OpenOrFail();
  const termios s = observer.Settings();
  EXPECT_EQ(cfgetispeed(&s), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetospeed(&s), static_cast<speed_t>(B19200));
  EXPECT_EQ(s.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(s.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(s.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(s.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), 0u);
  EXPECT_EQ(s.c_oflag & OPOST, 0u);
  EXPECT_EQ(s.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_TRUE(library_->VexaUsbSerialEx_CloseComm(handle).ok());
}

// A test-open (--list) or a device named by mistake is left as it was found: a terminal in
// canonical mode at another speed stays usable.
TEST_F(SerialPortTest, CloseRestoresTheSettingsFoundAtTheOpen) {
  const SlaveObserver observer(pty_.SlavePath());
  ASSERT_TRUE(observer.ok());
  termios before = observer.Settings();
  ASSERT_EQ(cfsetispeed(&before, B9600), 0);
  ASSERT_EQ(cfsetospeed(&before, B9600), 0);
  before.c_lflag |= ICANON | ECHO | ISIG;
  before.c_iflag |= ICRNL | IXON;
  before.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(observer.fd(), TCSANOW, &before), 0);
  before = observer.Settings();

  const PortHandle handle = OpenOrFail();
  ASSERT_EQ(observer.Settings().c_lflag & ICANON, 0u) << "raw while open";
  ASSERT_TRUE(library_->VexaUsbSerialEx_CloseComm(handle).ok());

  const termios after = observer.Settings();
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays) {
  const PortHandle handle = OpenOrFail();
  const Bytes all = Sequence(256);  // includes CR, LF, ^C, XON, XOFF, NUL and 0xFF

  EXPECT_EQ(Write(handle, all), 256);
  EXPECT_EQ(MasterReceive(256), all);

  ASSERT_TRUE(pty_.Write(all));
  Bytes buffer(256);
  EXPECT_EQ(Read(handle, buffer), 256);
  EXPECT_EQ(buffer, all);
}

TEST_F(SerialPortTest, LineSpeedMustHaveATermiosConstant) {
  for (const std::int32_t speed : {0, -19200, 12345, 19201}) {
    PortHandle handle = 0;
    EXPECT_EQ(Open(handle, speed).failure(), PortFailure::kBadSpeed) << speed;
  }
  // A refused speed leaves the port free, and another supported speed is applied.
  const SlaveObserver observer(pty_.SlavePath());
  PortHandle handle = 0;
  ASSERT_TRUE(Open(handle, 115200).ok());
  const termios s = observer.Settings();
  EXPECT_EQ(cfgetospeed(&s), static_cast<speed_t>(B115200));
}

TEST_F(SerialPortTest, PortIsExclusiveUntilClosed) {
  const SlaveObserver observer(pty_.SlavePath());
  const PortHandle first = OpenOrFail();
  EXPECT_EQ(observer.Exclusive(), 1);

  PortHandle second = 0;
  const PortResult again = Open(second);
  EXPECT_EQ(again.failure(), PortFailure::kBusy);
  EXPECT_EQ(again.system_error(), EWOULDBLOCK);
  PosixPortLibrary other_program;
  EXPECT_EQ(other_program.OpenDevice(pty_.SlavePath(), kQueueSize, kQueueSize, kLineSpeed, second).failure(),
            PortFailure::kBusy);

  library_->VexaUsbSerialEx_CloseComm(first);
  EXPECT_EQ(observer.Exclusive(), 0);
  EXPECT_TRUE(other_program.OpenDevice(pty_.SlavePath(), kQueueSize, kQueueSize, kLineSpeed, second).ok());
}

// Root passes the kernel's exclusive flag, so only a user who is not root shows that the
// flag is both kept while the port is open and given back on close.
TEST_F(SerialPortTest, UserWhoIsNotRootIsKeptOutWhileOpenAndLetInAfterClose) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  ASSERT_EQ(chmod(pty_.SlavePath().c_str(), 0666), 0);
  const auto open_as_nobody = [&]() {
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
      std::unique_ptr<posix::SerialDevice> device;
      _exit(static_cast<int>(posix::SerialDevice::Open(pty_.SlavePath(), kLineSpeed, device).failure()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? static_cast<PortFailure>(WEXITSTATUS(status)) : PortFailure::kOther;
  };

  const PortHandle handle = OpenOrFail();
  EXPECT_EQ(open_as_nobody(), PortFailure::kBusy);
  library_->VexaUsbSerialEx_CloseComm(handle);
  EXPECT_EQ(open_as_nobody(), PortFailure::kNone);
}

// A device that this user may not open is told apart from a missing one, with the system's
// error beside it.
TEST_F(SerialPortTest, DeviceWithoutPermissionSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  ASSERT_EQ(chmod(pty_.SlavePath().c_str(), 0600), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    std::unique_ptr<posix::SerialDevice> device;
    const PortResult r = posix::SerialDevice::Open(pty_.SlavePath(), kLineSpeed, device);
    _exit(r.failure() == PortFailure::kNoPermission && r.system_error() == EACCES ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SerialPortTest, MissingDeviceAndPlainFilesAreToldApart) {
  test::TempFolder dir;
  test::WriteFile(dir.Join("plain"), "not a terminal");
  PortHandle handle = 0;
  const PortResult missing = library_->OpenDevice(dir.Join("ttyACM0"), kQueueSize, kQueueSize, kLineSpeed, handle);
  EXPECT_EQ(missing.failure(), PortFailure::kNotFound);
  EXPECT_EQ(missing.system_error(), ENOENT);
  for (const std::string& path : {dir.Join("plain"), std::string("/dev/null")}) {
    EXPECT_EQ(library_->OpenDevice(path, kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
              PortFailure::kNotSerialPort)
        << path;
  }
}

TEST_F(SerialPortTest, FlushSelectors) {
  const SlaveObserver observer(pty_.SlavePath());
  const PortHandle handle = OpenOrFail();
  ASSERT_TRUE(pty_.Write(Sequence(3, 'a')));
  ASSERT_TRUE(observer.WaitForInput(3));

  EXPECT_TRUE(library_->VexaUsbSerialEx_FlushComm(handle, kFlushReceive).ok());
  EXPECT_EQ(observer.InputWaiting(), 0);
  Bytes buffer(3);
  EXPECT_EQ(Read(handle, buffer), 0);

  EXPECT_TRUE(library_->VexaUsbSerialEx_FlushComm(handle, kFlushTransmit).ok());
  for (const std::int32_t selector : {-1, 2, 3}) {
    EXPECT_FALSE(library_->VexaUsbSerialEx_FlushComm(handle, selector).ok()) << selector;
  }
}

TEST_F(SerialPortTest, LongWriteArrivesWhole) {
  const PortHandle handle = OpenOrFail();
  const Bytes frame = Sequence(65535 + 9, 7);  // the longest frame a request can make
  Bytes received;
  std::thread unit([&] { received = MasterReceive(frame.size()); });
  EXPECT_EQ(Write(handle, frame), static_cast<std::int32_t>(frame.size()));
  unit.join();
  EXPECT_EQ(received, frame);
}

TEST_F(SerialPortTest, ReadGathersAHeaderThatComesInPieces) {
  const PortHandle handle = OpenOrFail();
  const Bytes answer{0x01, 0xEF, 0x06, 0x03, 0x00, 0xAA, 0xBB, 0xCC};
  std::thread unit([&] {
    pty_.Write(std::span(answer).first(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty_.Write(std::span(answer).subspan(2));
  });
  Bytes header(5);
  EXPECT_EQ(Read(handle, header), 5);
  unit.join();
  EXPECT_EQ(header, Bytes(answer.begin(), answer.begin() + 5));
  Bytes rest(3);  // what the read did not ask for waits for the next one
  EXPECT_EQ(Read(handle, rest), 3);
  EXPECT_EQ(rest, Bytes(answer.begin() + 5, answer.end()));
}

// A read told to wait takes the first byte the moment it arrives, however long the wait
// granted, and still gathers what follows it.
TEST_F(SerialPortTest, ReadWithinReturnsWhenTheFirstBytesArrive) {
  const PortHandle handle = OpenOrFail();
  const Bytes header{0x01, 0xDA, 0x06, 0x00, 0x00};
  std::thread unit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pty_.Write(header);
  });
  Bytes buffer(5);
  const std::int64_t start = posix::MonotonicMs();
  const PortResult r = library_->ReadCommWithin(handle, buffer, 5000);
  const std::int64_t took = posix::MonotonicMs() - start;
  unit.join();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), 5);
  EXPECT_EQ(buffer, header);
  EXPECT_LT(took, 2000) << "the read waited for its limit instead of the byte";

  // Nothing within the wait: a count of 0 after about the wait.
  const std::int64_t quiet_start = posix::MonotonicMs();
  EXPECT_EQ(library_->ReadCommWithin(handle, buffer, 120).value(), 0);
  EXPECT_GE(posix::MonotonicMs() - quiet_start, 100);
}

TEST_F(SerialPortTest, OneReadReturnsTheLongestAnswerRest) {
  const PortHandle handle = OpenOrFail();
  const Bytes rest = Sequence(65535 + 2, 3);
  std::thread unit([&] { EXPECT_TRUE(pty_.Write(rest)); });
  Bytes buffer(rest.size());
  EXPECT_EQ(Read(handle, buffer), static_cast<std::int32_t>(rest.size()));
  unit.join();
  EXPECT_EQ(buffer, rest);
}

TEST_F(SerialPortTest, ReadReturnsWhatCameWhenTheRestNeverComes) {
  const PortHandle handle = OpenOrFail();
  Bytes buffer(5);
  EXPECT_EQ(Read(handle, buffer), 0);

  ASSERT_TRUE(pty_.Write(Sequence(3, 1)));
  EXPECT_EQ(Read(handle, buffer), 3);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), Sequence(3, 1));
}

TEST_F(SerialPortTest, VanishedPeerFailsReadsAndWrites) {
  const PortHandle handle = OpenOrFail();
  pty_.Close();
  Bytes buffer(65537);  // would wait for half a minute if the hang-up went unnoticed
  const PortResult read = library_->VexaUsbSerialEx_ReadComm(handle, buffer);
  EXPECT_EQ(read.failure(), PortFailure::kGone);
  EXPECT_NE(read.system_error(), 0);
  EXPECT_EQ(library_->VexaUsbSerialEx_WriteComm(handle, Sequence(7)).failure(), PortFailure::kGone);
  EXPECT_TRUE(library_->VexaUsbSerialEx_CloseComm(handle).ok());
}

TEST_F(SerialPortTest, PeerVanishingDuringAReadEndsIt) {
  const PortHandle handle = OpenOrFail();
  std::thread unit([&] {
    pty_.Write(Sequence(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty_.Close();
  });
  Bytes buffer(65537);
  EXPECT_LT(Read(handle, buffer), 0);
  unit.join();
}

TEST_F(SerialPortTest, HandlesThatNameNoOpenPortFailCalmly) {
  const PortHandle closed = OpenOrFail();
  library_->VexaUsbSerialEx_CloseComm(closed);
  const PortHandle reopened = OpenOrFail();
  EXPECT_NE(reopened, closed);

  Bytes buffer(5);
  for (const PortHandle handle : {PortHandle{0}, closed, PortHandle{77}, PortHandle{0xFFFFFFFF}}) {
    EXPECT_EQ(library_->VexaUsbSerialEx_CloseComm(handle).failure(), PortFailure::kUnknownHandle) << handle;
    EXPECT_EQ(library_->VexaUsbSerialEx_FlushComm(handle, kFlushReceive).failure(), PortFailure::kUnknownHandle);
    EXPECT_EQ(library_->VexaUsbSerialEx_FlushComm(handle, kFlushTransmit).failure(), PortFailure::kUnknownHandle);
    EXPECT_EQ(library_->VexaUsbSerialEx_WriteComm(handle, buffer).failure(), PortFailure::kUnknownHandle);
    EXPECT_EQ(library_->VexaUsbSerialEx_ReadComm(handle, buffer).failure(), PortFailure::kUnknownHandle);
  }
  // The open port is still there.
  EXPECT_TRUE(library_->VexaUsbSerialEx_FlushComm(reopened, kFlushReceive).ok());
}

TEST_F(SerialPortTest, TwoThreadsUseTwoPortsOfOneLibraryAtOnce) {
  PseudoTerminal second_pty;
  ASSERT_TRUE(second_pty.Open());
  test::TempFolder nodes;
  std::filesystem::create_symlink(pty_.SlavePath(), nodes.path() / "ttyACM0");
  std::filesystem::create_symlink(second_pty.SlavePath(), nodes.path() / "ttyUSB0");
  PosixPortLibrary library([](std::vector<posix::TtyDevice>&) { return true; }, nodes.path().string());

  const auto talk = [&](std::int32_t port, PseudoTerminal& unit) {
    PortHandle handle = 0;
    ASSERT_TRUE(library.VexaUsbSerialEx_OpenComm(port, kQueueSize, kQueueSize, kLineSpeed, handle).ok());
    for (std::uint8_t round = 0; round < 20; ++round) {
      const Bytes request = Sequence(5, round);
      ASSERT_EQ(library.VexaUsbSerialEx_WriteComm(handle, request).value(), 5);
      Bytes echo(5);
      ASSERT_EQ(unit.Read(echo, 2000), 5);
      ASSERT_TRUE(unit.Write(echo));
      Bytes answer(5);
      ASSERT_EQ(library.VexaUsbSerialEx_ReadComm(handle, answer).value(), 5);
      EXPECT_EQ(answer, request);
    }
    library.VexaUsbSerialEx_CloseComm(handle);
  };
  std::thread first(talk, 1, std::ref(pty_));
  std::thread second(talk, 129, std::ref(second_pty));
  first.join();
  second.join();
}

// A batch's workers: each opens, talks over and closes its own port again and again while the
// others do the same, and every byte each one reads is its own unit's.
TEST(PosixPortLibrary, EightThreadsOpenTalkAndCloseTheirOwnPortsAtOnce) {
  constexpr std::size_t kPorts = 8;
  std::vector<std::unique_ptr<PseudoTerminal>> units;
  test::TempFolder nodes;
  for (std::size_t i = 0; i < kPorts; ++i) {
    units.push_back(std::make_unique<PseudoTerminal>());
    ASSERT_TRUE(units.back()->Open());
    std::filesystem::create_symlink(units.back()->SlavePath(), nodes.path() / ("ttyACM" + std::to_string(i)));
  }
  PosixPortLibrary library([](std::vector<posix::TtyDevice>&) { return true; }, nodes.path().string());

  const auto talk = [&](std::size_t index) {
    PseudoTerminal& unit = *units[index];
    const auto port = static_cast<std::int32_t>(index) + 1;  // ttyACM<index>
    for (std::uint8_t round = 0; round < 10; ++round) {
      PortHandle handle = 0;
      ASSERT_TRUE(library.VexaUsbSerialEx_OpenComm(port, kQueueSize, kQueueSize, kLineSpeed, handle).ok());
      // The unit's own number in every byte: a byte of another port would show.
      const Bytes request(7, static_cast<std::uint8_t>(index << 4 | (round & 0x0F)));
      ASSERT_EQ(library.VexaUsbSerialEx_WriteComm(handle, request).value(), 7);
      Bytes echo(7);
      ASSERT_EQ(unit.Read(echo, 2000), 7);
      EXPECT_EQ(echo, request);
      ASSERT_TRUE(unit.Write(echo));
      Bytes answer(7);
      ASSERT_EQ(library.VexaUsbSerialEx_ReadComm(handle, answer).value(), 7);
      EXPECT_EQ(answer, request);
      ASSERT_TRUE(library.VexaUsbSerialEx_CloseComm(handle).ok());
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < kPorts; ++i) threads.emplace_back(talk, i);
  for (std::thread& thread : threads) thread.join();
}

TEST(PosixPortLibrary, OpensTheNodeThatItsPortNumberNames) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  test::TempFolder nodes;
  std::filesystem::create_symlink(pty.SlavePath(), nodes.path() / "ttyACM4");
  PosixPortLibrary library(
      [](std::vector<posix::TtyDevice>& devices) {
        devices.push_back({"ttyACM4", "2f3a", "0801"});
        return true;
      },
      nodes.path().string());

  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  ASSERT_EQ(table[4], 1);
  EXPECT_EQ(library.DeviceName(5), nodes.Join("ttyACM4"));

  PortHandle handle = 0;
  ASSERT_TRUE(library.VexaUsbSerialEx_OpenComm(5, kQueueSize, kQueueSize, kLineSpeed, handle).ok());
  EXPECT_EQ(library.VexaUsbSerialEx_WriteComm(handle, Sequence(4)).value(), 4);
  Bytes received(4);
  EXPECT_EQ(pty.Read(received, 2000), 4);
  EXPECT_EQ(received, Sequence(4));

  PortHandle other = 0;
  EXPECT_EQ(library.VexaUsbSerialEx_OpenComm(4, kQueueSize, kQueueSize, kLineSpeed, other).failure(),
            PortFailure::kNotFound);
  for (const std::int32_t port : {0, 257}) {
    EXPECT_EQ(library.VexaUsbSerialEx_OpenComm(port, kQueueSize, kQueueSize, kLineSpeed, other).failure(),
              PortFailure::kNoSuchPort);
  }
}

TEST(LineSpeed, LineTimeScalesWithCountAndSpeed) {
  EXPECT_EQ(posix::LineTimeMs(0, 19200), 0);
  EXPECT_EQ(posix::LineTimeMs(1, 19200), 1);          // 0.52 ms, rounded up
  EXPECT_EQ(posix::LineTimeMs(65537, 19200), 34134);  // the longest answer rest
  EXPECT_EQ(posix::LineTimeMs(65537, 115200), 5689);
  EXPECT_EQ(posix::LineTimeMs(10, 0), 0);
  EXPECT_EQ(posix::TermiosSpeed(19200), static_cast<speed_t>(B19200));
  EXPECT_FALSE(posix::TermiosSpeed(0).has_value());
}

}  // namespace
}  // namespace vlx
