// The serial number and the composite-interface mark of USB device instance ids.
#include "platform/win32/usb_instance_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlx::win32 {
namespace {

struct InstanceIdCase {
  const char16_t* id;
  const char* serial;
  bool interface;
};

TEST(UsbInstanceId, SerialNumberOnlyWhenTheDeviceGaveOne) {
  const std::vector<InstanceIdCase> cases = {
      {u"USB\\VID_2F3A&PID_0801\\A1B2C3", "A1B2C3", false},
      {u"usb\\vid_2f3a&pid_0801\\0042", "0042", false},
      {u"USB\\VID_2F3A&PID_0801\\5&1A2B3C4D&0&2", "", false},          // made up by the system
      {u"USB\\VID_2F3A&PID_0801&MI_00\\6&2B3C4D5&0&0000", "", true},   // one interface: ask the parent
      {u"USB\\VID_2F3A&PID_0801&mi_02\\A1B2C3", "", true},
      {u"FTDIBUS\\VID_0403+PID_6001+A1B2C3A\\0000", "", false},        // not a USB device id
      {u"ACPI\\PNP0501\\1", "", false},
      {u"USB\\VID_2F3A&PID_0801", "", false},                          // no instance part
      {u"USB\\VID_2F3A&PID_0801\\", "", false},
      {u"USB\\VID_2F3A&PID_0801\\A\\B", "", false},
      {u"", "", false},
  };
  for (const InstanceIdCase& c : cases) {
    const std::u16string id = c.id;
    const std::string shown(id.begin(), id.end());
    EXPECT_EQ(UsbSerialOfInstanceId(id), c.serial) << shown;
    EXPECT_EQ(IsUsbInterfaceInstanceId(id), c.interface) << shown;
  }
}

}  // namespace
}  // namespace vlx::win32
