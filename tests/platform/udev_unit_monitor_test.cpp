// The udev monitor against the machine's own udev and /sys, without real USB: what it lists at
// start, the descriptor the window waits on, and its end. Events of units plugged in and out
// cannot be made here (they come from the kernel through udevd); the filter's tests cover what
// becomes of them.
#include "platform/posix/udev_unit_monitor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlx::posix {
namespace {

class ArrivalLog final : public UnitArrivals {
 public:
  void Appeared(const std::string& device, const std::string&) override { appeared.push_back(device); }
  void Gone(const std::string& device) override { gone.push_back(device); }
  std::vector<std::string> appeared;
  std::vector<std::string> gone;
};

// An identifier no USB device has: whatever the machine has plugged in, nothing is the unit.
constexpr UsbId kNoSuchDevice{0x0000, 0x0000};

TEST(UdevUnitMonitorTest, ListsOnlyDevicesThatExistAndNothingForAnIdNoDeviceHas) {
  const struct {
    const char* name;
    UsbId id;
    bool none;
  } cases[] = {
      {"an identifier no device has", kNoSuchDevice, true},
      // On a machine with units plugged in they are listed; on this one, most likely none.
      {"the build's identifier", UnitUsbId(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UdevUnitMonitor monitor(c.id);
    ArrivalLog log;
    // Every tty of the real /sys is looked at: none may crash the listing.
    ASSERT_TRUE(monitor.Start(log)) << "udev's library cannot be used on this machine";
    if (c.none) {
      EXPECT_TRUE(log.appeared.empty());
    }
    for (const std::string& device : log.appeared) {
      struct stat node {};
      EXPECT_EQ(stat(device.c_str(), &node), 0) << device;
      EXPECT_TRUE(S_ISCHR(node.st_mode)) << device << " is a device to open";
    }
    EXPECT_TRUE(log.gone.empty()) << "a listing only tells what is there";
  }
}

TEST(UdevUnitMonitorTest, TheDescriptorIsReadyToWaitOnAndNeverBlocksTheWindow) {
  UdevUnitMonitor monitor(kNoSuchDevice);
  ArrivalLog log;
  EXPECT_EQ(monitor.fd(), -1) << "nothing to wait on before the start";
  monitor.Service(log);  // before the start: nothing to read, and no crash
  ASSERT_TRUE(monitor.Start(log));
  const int fd = monitor.fd();
  ASSERT_GE(fd, 0);
  const int status_flags = fcntl(fd, F_GETFL);
  ASSERT_NE(status_flags, -1) << "an open descriptor";
  // Service reads until nothing is pending: on a blocking socket the window would hang there.
  ASSERT_NE(status_flags & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "no program the station starts inherits it";

  pollfd pending{fd, POLLIN, 0};
  EXPECT_EQ(poll(&pending, 1, 0), 0) << "quiet while no tty comes or goes";
  monitor.Service(log);
  monitor.Service(log);
  EXPECT_TRUE(log.appeared.empty());
  EXPECT_TRUE(log.gone.empty());
}

TEST(UdevUnitMonitorTest, ItsEndClosesTheDescriptor) {
  int fd = -1;
  {
    UdevUnitMonitor monitor(kNoSuchDevice);
    ArrivalLog log;
    ASSERT_TRUE(monitor.Start(log));
    fd = monitor.fd();
    ASSERT_NE(fcntl(fd, F_GETFD), -1);
  }
  // Each station window opens one; a descriptor left behind would be one more per window.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  { UdevUnitMonitor never_started(kNoSuchDevice); }  // nothing to release, nothing to crash
}

}  // namespace
}  // namespace vlx::posix
