#include "platform/posix/usb_port_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/posix/posix_port_library.h"
#include "platform/posix/udev_tty_scan.h"

namespace vlx::posix {
namespace {

using PortTable = std::array<std::uint8_t, kPortTableSize>;

std::vector<std::int32_t> MarkedPorts(const PortTable& table) {
  std::vector<std::int32_t> ports;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) ports.push_back(static_cast<std::int32_t>(i + 1));
  }
  return ports;
}

TEST(UsbIdentifier, AcceptsFourHexDigitsEachSideInEitherCase) {
  struct Case {
    std::u16string_view text;
    UsbId expected;
  };
  for (const Case& c : {Case{u"2f3a-0801", {0x2f3a, 0x0801}}, Case{u"2F3A-0801", {0x2f3a, 0x0801}},
                        Case{u"0000-0000", {0, 0}}, Case{u"ffff-FFFF", {0xffff, 0xffff}}}) {
    const auto id = ParseUsbIdentifier(c.text);
    ASSERT_TRUE(id.has_value()) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(*id, c.expected);
  }
}

TEST(UsbIdentifier, RefusesMalformedText) {
  for (const std::u16string_view text : std::initializer_list<std::u16string_view>{
           u"", u"2f3a0801", u"2f3a-080", u"2f3a-08011", u"2f3a_0801", u"2f3g-0801", u" f3a-0801",
        u"2f3a-080 ", u"+f3a-0801", u"2f3a--801", u"\uff12f3a-0801", std::u16string_view(u"2f3a-0801\0", 10)}) {
    EXPECT_FALSE(ParseUsbIdentifier(text).has_value()) << std::string(text.begin(), text.end());
  }
}

TEST(UsbIdentifier, AttributeIsExactlyFourHexDigits) {
  EXPECT_EQ(ParseUsbIdAttribute("2F3a"), 0x2f3a);
  EXPECT_FALSE(ParseUsbIdAttribute("2f3a\n").has_value());
  EXPECT_FALSE(ParseUsbIdAttribute("f3a").has_value());
  EXPECT_FALSE(ParseUsbIdAttribute("").has_value());
}

TEST(PortNumbering, NodeNamesAndPortNumbersCorrespond) {
  struct Case {
    std::string_view node;
    std::int32_t port;
  };
  for (const Case& c : {Case{"ttyACM0", 1}, Case{"ttyACM1", 2}, Case{"ttyACM127", 128},
                        Case{"ttyUSB0", 129}, Case{"ttyUSB5", 134}, Case{"ttyUSB127", 256}}) {
    EXPECT_EQ(PortNumberForNode(c.node), c.port) << c.node;
    EXPECT_EQ(NodeNameForPort(c.port), c.node) << c.port;
  }
}

TEST(PortNumbering, NodesOutsideTheMapHaveNoPort) {
  for (const std::string_view node :
       {"ttyACM128", "ttyUSB128", "ttyACM", "ttyACM01", "ttyACM+1", "ttyACM-1", "ttyACM1x", "ttyACM 1",
        "ttyS0", "tty0", "pts/0", "ACM0", "ttyacm0", "ttyACM99999999999999999999", ""}) {
    EXPECT_EQ(PortNumberForNode(node), 0) << node;
  }
  for (const std::int32_t port : {-1, 0, 257, 1000}) EXPECT_EQ(NodeNameForPort(port), "") << port;
}

TEST(PortNumbering, EveryPortRoundTrips) {
  for (std::int32_t port = 1; port <= kPortTableSize; ++port) {
    EXPECT_EQ(PortNumberForNode(NodeNameForPort(port)), port);
  }
}

TEST(MarkMatchingPorts, MarksOnlyMappedDevicesWithBothIdsEqual) {
  const std::vector<TtyDevice> devices{
      {"ttyACM2", "2f3a", "0801"},   // the unit: port 3
      {"ttyUSB1", "2F3A", "0801"},   // upper case in sysfs: port 130
      {"ttyACM0", "2f3a", "0802"},   // other product
      {"ttyACM1", "1234", "0801"},   // other vendor
      {"ttyS0", "2f3a", "0801"},     // no port number
      {"ttyACM4", "", ""},           // no USB ancestor
      {"ttyACM5", "2f3a", "801"},    // malformed attribute
  };
  PortTable table{};
  MarkMatchingPorts(devices, UsbId{0x2f3a, 0x0801}, table);
  EXPECT_EQ(MarkedPorts(table), (std::vector<std::int32_t>{3, 130}));
}

TEST(PosixPortLibraryCheckPort, ReportsScanAndIdentifierFailures) {
  std::vector<TtyDevice> listed{{"ttyACM7", "2f3a", "0801"}, {"ttyUSB0", "2f3a", "0801"}};
  bool scan_works = true;
  PosixPortLibrary library(
      [&](std::vector<TtyDevice>& devices) {
        devices = listed;
        return scan_works;
      },
      "/dev");

  PortTable table{};
  EXPECT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  EXPECT_EQ(MarkedPorts(table), (std::vector<std::int32_t>{8, 129}));

  PortTable untouched{};
  EXPECT_EQ(library.VexaUsbSerialEx_CheckPort(u"2f3a-080", untouched).failure(), PortFailure::kBadIdentifier);
  scan_works = false;
  EXPECT_FALSE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", untouched).ok());
  EXPECT_EQ(PosixPortLibrary(nullptr, "/dev").VexaUsbSerialEx_CheckPort(u"2f3a-0801", untouched).failure(),
            PortFailure::kScanFailed);
}

// The machine the tests run on has no USB serial device, and certainly none with the
// reserved vendor id 0000.
TEST(PosixPortLibraryCheckPort, RealDeviceDatabaseFindsNothingForAnAbsentDevice) {
  std::vector<TtyDevice> devices;
  if (!ScanTtyDevicesWithUdev(devices)) GTEST_SKIP() << "the udev device database cannot be read here";
  PosixPortLibrary library;
  PortTable table{};
  EXPECT_TRUE(library.VexaUsbSerialEx_CheckPort(u"0000-0000", table).ok());
  EXPECT_TRUE(MarkedPorts(table).empty());
}

}  // namespace
}  // namespace vlx::posix

namespace vlx::posix {
namespace {

TEST(UnnumberedMatchingDevices, NamesTheUnitsThatThePortTableCannotHold) {
  const std::vector<TtyDevice> devices{{"ttyACM3", "2f3a", "0801"},   {"ttyACM128", "2f3a", "0801"},
                                       {"ttyUSB200", "2F3A", "0801"}, {"ttyACM129", "1234", "0801"},
                                       {"ttyS0", "", ""},             {"ttyACM130", "2f3a", "0801"}};
  EXPECT_EQ(UnnumberedMatchingDevices(devices, {0x2f3a, 0x0801}),
            (std::vector<std::string>{"ttyACM128", "ttyUSB200", "ttyACM130"}));
}

}  // namespace
}  // namespace vlx::posix
