// What the Win32 port library reads from the system's device list, as pure functions without
// any system call, so that they can be checked on plain strings.
//
// A USB serial port of the Ports class carries hardware ids such as
// "USB\VID_2F3A&PID_0801&REV_0100" and "USB\VID_2F3A&PID_0801" (and, behind a composite
// device, "USB\VID_2F3A&PID_0801&MI_00"), and a PortName such as "COM5".
//
// The library's port numbers (1..kPortTableSize, the engine's table) are not COM numbers:
// Windows keeps a COM number for every unit with a serial number of its own that was ever
// plugged in, so a line PC passes COM256 after a few hundred units. NumberPorts lends the
// found ports the table's numbers (see there).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_library.h"

namespace vlx::win32 {

struct UsbId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  friend bool operator==(const UsbId&, const UsbId&) = default;
};

// "vvvv-pppp": exactly four hexadecimal digits, a hyphen and four more, either case.
std::optional<UsbId> ParseUsbIdentifier(std::u16string_view text);

// The vendor and product of a hardware id "USB\VID_vvvv&PID_pppp" followed by nothing or by
// '&' and more ("&REV_0100", "&MI_00"). The bus and the tags compare without case; each
// number is exactly four hexadecimal digits. Anything else has no value.
std::optional<UsbId> ParseUsbHardwareId(std::u16string_view hardware_id);

// The highest COM number taken from a name: far above what the system hands out (its port
// database arbitrates 4096), and small enough to keep arithmetic away from overflow.
inline constexpr std::int32_t kMaxComNumber = 99'999'999;

// The COM number of a port name "COMn" (either case, canonical decimal, 1..kMaxComNumber); 0
// for any other name ("LPT1", "COM0", "COM05", "COM5:").
std::int32_t PortNumberOfName(std::u16string_view port_name);

// The device path that opens COM port `com_number` ("\\.\COM12"); empty outside
// 1..kMaxComNumber.
std::string DevicePathOfPort(std::int32_t com_number);

// The path to open for a device the operator names. The spellings of a COM port, "COM5",
// "com5" and "COM5:" (the colon of a device name), become "\\.\COM5": only COM1 to COM9
// open by their bare name, the device namespace opens every one. "\\.\COM5" and any other
// name are opened as given.
std::string DevicePathOfName(std::string_view device);

// One serial port as the system lists it.
struct ListedPort {
  std::vector<std::u16string> hardware_ids;
  std::u16string port_name;
};

// The COM numbers of the listed ports whose hardware ids include one of `id`, ascending, each
// once.
std::vector<std::int32_t> MatchingComNumbers(std::span<const ListedPort> ports, UsbId id);

// The library's port numbers for `com_numbers` (ascending, as MatchingComNumbers gives them):
// port number -> COM number. COM1 to COM256 keep their own number, so that port 5 is COM5 as
// an operator expects; a COM number above 256 is lent a number that none of `com_numbers`
// holds, the highest free first. Beyond kPortTableSize ports at once the table has no room,
// and the highest COM numbers are left out.
std::map<std::int32_t, std::int32_t> NumberPorts(std::span<const std::int32_t> com_numbers);

}  // namespace vlx::win32
