// What the Win32 port library reads from the system's device list, as pure functions without
// any system call, so that they can be checked on plain strings.
//
// A USB serial port of the Ports class carries hardware ids such as
// "USB\VID_2F3A&PID_0801&REV_0100" and "USB\VID_2F3A&PID_0801" (and, behind a composite
// device, "USB\VID_2F3A&PID_0801&MI_00"), and a PortName such as "COM5". The port number of
// the library is the COM number.
#pragma once

#include <cstdint>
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

// The COM number of a port name "COM1".."COM256" (either case, canonical decimal); 0 for
// any other name ("LPT1", "COM0", "COM05", "COM257").
std::int32_t PortNumberOfName(std::u16string_view port_name);

// The device path that opens COM port `port` ("\\.\COM12"); empty outside 1..256.
std::string DevicePathOfPort(std::int32_t port);

// The path to open for a device the operator names: "COM5" (either case) becomes
// "\\.\COM5", the form that every COM number needs; any other name is opened as given.
std::string DevicePathOfName(std::string_view device);

// One port of the Ports class as the system lists it.
struct ListedPort {
  std::vector<std::u16string> hardware_ids;
  std::u16string port_name;
};

// Sets the table entry of every listed port with a COM number whose hardware ids include
// one of `id`. Entries of other ports are left as they are.
void MarkMatchingPorts(std::span<const ListedPort> ports, UsbId id,
                       std::span<std::uint8_t, kPortTableSize> table);

}  // namespace vlx::win32
