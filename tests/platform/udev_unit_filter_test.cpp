// Which tty events of the system become the station's arrival events: only devices whose USB
// ancestor carries the unit's identifier, and removals only of devices that were announced
// (a removed device's attributes can no longer be read).
#include "platform/posix/udev_unit_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlx::posix {
namespace {

constexpr UsbId kUnit{0x2f3a, 0x0880};

class EventLog final : public UnitArrivals {
 public:
  void Appeared(const std::string& device, const std::string& usb_serial) override {
    events.push_back("+" + device + " " + usb_serial);
  }
  void Gone(const std::string& device) override { events.push_back("-" + device); }
  std::vector<std::string> events;
};

TtyEvent Event(TtyEvent::Action action, std::string node, std::string vendor = "", std::string product = "",
               std::string serial = "") {
  return TtyEvent{action, std::move(node), std::move(vendor), std::move(product), std::move(serial)};
}

using A = TtyEvent::Action;

TEST(UdevUnitFilterTest, AnnouncesTheUnitsDevicesAndOnlyThoseGo) {
  UdevUnitFilter filter(kUnit);
  EventLog log;
  for (const TtyEvent& event : {
           Event(A::kPresent, "/dev/ttyACM0", "2f3a", "0880", "A1"),  // already plugged in at start
           Event(A::kPresent, "/dev/ttyS0"),                          // no USB ancestor
           Event(A::kAdded, "/dev/ttyUSB0", "0403", "6001", "FT1"),   // another USB serial adapter
           Event(A::kAdded, "/dev/ttyACM1", "2F3A", "0880", ""),      // attribute case does not matter
           Event(A::kAdded, "", "2f3a", "0880", "X"),                 // no node: nothing to open
           Event(A::kOther, "/dev/ttyACM2", "2f3a", "0880", "B"),     // a change is no arrival
           Event(A::kRemoved, "/dev/ttyUSB0"),                        // not ours
           Event(A::kRemoved, "/dev/ttyACM0"),
           Event(A::kRemoved, "/dev/ttyACM0"),                        // told once
       }) {
    filter.Feed(event, log);
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"+/dev/ttyACM0 A1", "+/dev/ttyACM1 ", "-/dev/ttyACM0"}));
}

TEST(UdevUnitFilterTest, ReadsUdevsActionNames) {
  EXPECT_EQ(TtyActionOf("add"), A::kAdded);
  EXPECT_EQ(TtyActionOf("remove"), A::kRemoved);
  EXPECT_EQ(TtyActionOf("change"), A::kOther);
  EXPECT_EQ(TtyActionOf(nullptr), A::kOther);
}

}  // namespace
}  // namespace vlx::posix
