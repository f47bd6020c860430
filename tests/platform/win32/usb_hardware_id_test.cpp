// The pure parts of the Win32 port search: hardware ids, COM names and the marking of the
// port table, on plain strings.
#include "platform/win32/usb_hardware_id.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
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

TEST(UsbHardwareId, ComNamesGiveTheirNumberAtAnySizeAndNothingElseDoes) {
  EXPECT_EQ(PortNumberOfName(u"COM1"), 1);
  EXPECT_EQ(PortNumberOfName(u"com12"), 12);
  EXPECT_EQ(PortNumberOfName(u"COM256"), 256);
  EXPECT_EQ(PortNumberOfName(u"COM257"), 257);
  EXPECT_EQ(PortNumberOfName(u"COM4096"), 4096);
  EXPECT_EQ(PortNumberOfName(u"COM99999999"), kMaxComNumber);
  for (const char16_t* bad : {u"COM0", u"COM05", u"COM999999999", u"COM", u"LPT1", u"COM1 ", u"COM5:",
                              u"\\\\.\\COM3", u""}) {
    EXPECT_EQ(PortNumberOfName(bad), 0);
  }
}

TEST(UsbHardwareId, EveryUsualSpellingOfAComPortOpensThroughTheDeviceNamespace) {
  EXPECT_EQ(DevicePathOfPort(5), "\\\\.\\COM5");
  EXPECT_EQ(DevicePathOfPort(300), "\\\\.\\COM300");
  EXPECT_EQ(DevicePathOfPort(0), "");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"COM12", "\\\\.\\COM12"},   {"com3", "\\\\.\\COM3"},       {"COM12:", "\\\\.\\COM12"},
      {"COM300", "\\\\.\\COM300"}, {"cOm300:", "\\\\.\\COM300"},  {"\\\\.\\COM300", "\\\\.\\COM300"},
      {"\\\\.\\CNCA0", "\\\\.\\CNCA0"}, {"COM5::", "COM5::"},     {"COM05", "COM05"},
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(DevicePathOfName(name), path) << name;
}

TEST(UsbHardwareId, FindsOnlyPortsOfTheIdentifierThatHaveAComNumberAtAnyNumber) {
  const std::vector<ListedPort> ports = {
      {{u"USB\\VID_2F3A&PID_0801&REV_0100", u"USB\\VID_2F3A&PID_0801"}, u"COM7"},
      {{u"USB\\VID_2F3A&PID_0802"}, u"COM8"},                    // another product
      {{u"ACPI\\PNP0501"}, u"COM1"},                             // a built-in port
      {{u"USB\\VID_2F3A&PID_0801"}, u"LPT2"},                    // no COM number
      {{u"USB\\VID_1234&PID_5678", u"USB\\VID_2F3A&PID_0801"}, u"COM256"},
      {{u"USB\\VID_2F3A&PID_0801&MI_00"}, u"COM1200"},
      {{u"USB\\VID_2F3A&PID_0801"}, u"COM7"},                    // listed twice (class and interface)
      {{}, u"COM9"},
  };
  EXPECT_EQ(MatchingComNumbers(ports, UsbId{0x2f3a, 0x0801}), (std::vector<std::int32_t>{7, 256, 1200}));
}

TEST(UsbHardwareId, PortsAboveTheTableBorrowFreeNumbersAndTheRestKeepTheirOwn) {
  using Numbering = std::map<std::int32_t, std::int32_t>;
  EXPECT_EQ(NumberPorts(std::vector<std::int32_t>{3, 7}), (Numbering{{3, 3}, {7, 7}}));
  // 256 is taken by its own port, so the first port above takes 255.
  EXPECT_EQ(NumberPorts(std::vector<std::int32_t>{5, 256, 300, 4000}),
            (Numbering{{5, 5}, {254, 4000}, {255, 300}, {256, 256}}));

  // A table full of ports below: no room for more.
  std::vector<std::int32_t> full;
  for (std::int32_t com = 1; com <= kPortTableSize; ++com) full.push_back(com);
  full.push_back(257);
  const Numbering numbering = NumberPorts(full);
  EXPECT_EQ(numbering.size(), static_cast<std::size_t>(kPortTableSize));
  EXPECT_EQ(numbering.at(256), 256);
}

}  // namespace
}  // namespace vlx::win32
