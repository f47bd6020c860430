// The pure parts of the Win32 port search: hardware ids, COM names and the marking of the
// port table, on plain strings.
#include "platform/win32/usb_hardware_id.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vlx::win32 {
namespace {

struct HardwareIdCase {
  const char16_t* id;
  std::optional<UsbId> expected;
};

TEST(UsbHardwareId, ParsesTheUsbFormsAndRefusesTheRest) {
  const std::vector<HardwareIdCase> cases = {
      {u"USB\\VID_2F3A&PID_0801&REV_0100", UsbId{0x2f3a, 0x0801}},
      {u"USB\\VID_2F3A&PID_0801", UsbId{0x2f3a, 0x0801}},
      {u"USB\\VID_2f3a&PID_0801&MI_00", UsbId{0x2f3a, 0x0801}},
      {u"usb\\vid_2f3a&pid_0801", UsbId{0x2f3a, 0x0801}},
      {u"USB\\VID_0000&PID_FFFF", UsbId{0x0000, 0xffff}},
      {u"USB\\VID_2F3A&PID_08011", std::nullopt},   // five digits
      {u"USB\\VID_2F3&PID_0801", std::nullopt},     // three digits
      {u"USB\\VID_2F3A_PID_0801", std::nullopt},
      {u"USB\\VID_2F3A&PID_08G1", std::nullopt},
      {u"USB\\VID_2F3A&PID_0801REV", std::nullopt},
      {u"FTDIBUS\\VID_2F3A+PID_0801", std::nullopt},
      {u"ACPI\\PNP0501", std::nullopt},
      {u"USB\\VID_2F3A", std::nullopt},
      {u"", std::nullopt},
  };
  for (const HardwareIdCase& c : cases) {
    EXPECT_EQ(ParseUsbHardwareId(c.id), c.expected) << std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id));
  }
}

TEST(UsbHardwareId, IdentifierIsFourDigitsHyphenFourDigits) {
  EXPECT_EQ(ParseUsbIdentifier(u"2f3a-0801"), (UsbId{0x2f3a, 0x0801}));
  EXPECT_EQ(ParseUsbIdentifier(u"2F3A-0801"), (UsbId{0x2f3a, 0x0801}));
  for (const char16_t* bad : {u"2f3a0801", u"2f3a-801", u" 2f3a-0801", u"2f3a_0801", u"+f3a-0801", u""}) {
    EXPECT_FALSE(ParseUsbIdentifier(bad).has_value());
  }
}

TEST(UsbHardwareId, ComNamesGiveTheirNumberAndNothingElseDoes) {
  EXPECT_EQ(PortNumberOfName(u"COM1"), 1);
  EXPECT_EQ(PortNumberOfName(u"com12"), 12);
  EXPECT_EQ(PortNumberOfName(u"COM256"), 256);
  for (const char16_t* bad : {u"COM0", u"COM05", u"COM257", u"COM", u"LPT1", u"COM1 ", u"\\\\.\\COM3", u""}) {
    EXPECT_EQ(PortNumberOfName(bad), 0);
  }
}

TEST(UsbHardwareId, DevicePathsUseTheFormEveryComNumberNeeds) {
  EXPECT_EQ(DevicePathOfPort(5), "\\\\.\\COM5");
  EXPECT_EQ(DevicePathOfPort(0), "");
  EXPECT_EQ(DevicePathOfPort(257), "");
  EXPECT_EQ(DevicePathOfName("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(DevicePathOfName("com3"), "\\\\.\\COM3");
  EXPECT_EQ(DevicePathOfName("\\\\.\\COM3"), "\\\\.\\COM3");
  EXPECT_EQ(DevicePathOfName("\\\\.\\CNCA0"), "\\\\.\\CNCA0");
}

TEST(UsbHardwareId, MarksOnlyPortsOfTheIdentifierThatHaveAComNumber) {
  const std::vector<ListedPort> ports = {
      {{u"USB\\VID_2F3A&PID_0801&REV_0100", u"USB\\VID_2F3A&PID_0801"}, u"COM7"},
      {{u"USB\\VID_2F3A&PID_0802"}, u"COM8"},                    // another product
      {{u"ACPI\\PNP0501"}, u"COM1"},                             // a built-in port
      {{u"USB\\VID_2F3A&PID_0801"}, u"LPT2"},                    // no COM number
      {{u"USB\\VID_1234&PID_5678", u"USB\\VID_2F3A&PID_0801"}, u"COM256"},
      {{}, u"COM9"},
  };
  std::array<std::uint8_t, kPortTableSize> table{};
  table[1] = 1;  // left as it was
  MarkMatchingPorts(ports, UsbId{0x2f3a, 0x0801}, table);
  std::vector<int> marked;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) marked.push_back(static_cast<int>(i + 1));
  }
  EXPECT_EQ(marked, (std::vector<int>{2, 7, 256}));
}

}  // namespace
}  // namespace vlx::win32
