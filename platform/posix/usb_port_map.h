// How the POSIX port library names its ports, and which tty devices carry a USB identifier.
// Pure logic without any OS call, so that it can be checked without udev or hardware.
//
// Port numbers are derived from the kernel name of the device node, never from the order in
// which devices are found, so a number stays valid from the search to every later open as
// long as the device stays plugged in:
//
//   ports   1..128  =  /dev/ttyACM0 .. /dev/ttyACM127   (USB CDC-ACM virtual serial ports)
//   ports 129..256  =  /dev/ttyUSB0 .. /dev/ttyUSB127   (USB serial converters)
//
// Other tty devices (ttyS*, pseudo-terminals, higher numbers) have no port number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_library.h"

namespace vlx::posix {

struct UsbId {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  friend bool operator==(const UsbId&, const UsbId&) = default;
};

// "vvvv-pppp": exactly four hexadecimal digits, a hyphen and four more. Digits of either
// case are accepted. Anything else (other length, blanks, a sign, a missing hyphen) gives
// no value.
std::optional<UsbId> ParseUsbIdentifier(std::u16string_view text);

// One idVendor / idProduct attribute as sysfs gives it: exactly four hexadecimal digits.
std::optional<std::uint16_t> ParseUsbIdAttribute(std::string_view text);

// Port number (1..256) of a kernel device name such as "ttyACM3"; 0 when the name has none.
// Only the canonical decimal form counts: "ttyACM03" or "ttyACM+3" have no number.
std::int32_t PortNumberForNode(std::string_view kernel_name);

// Kernel device name of a port number ("ttyACM0" for port 1); empty outside 1..256.
std::string NodeNameForPort(std::int32_t port);

// What the device scan reports of one tty device. The USB fields hold the idVendor and
// idProduct attributes of its USB device ancestor, and are empty when it has none.
struct TtyDevice {
  std::string kernel_name;
  std::string usb_vendor;
  std::string usb_product;
};

// Sets the table entry of every device that has a port number and whose USB ancestor
// carries `id` (the attributes compared as numbers, so their case does not matter). Entries
// of other ports are left as they are.
void MarkMatchingPorts(std::span<const TtyDevice> devices, UsbId id,
                       std::span<std::uint8_t, kPortTableSize> table);

// Kernel names of the devices whose USB ancestor carries `id` but that have no port number
// (ttyACM128 and above, ttyUSB128 and above): the port table cannot hold them, so a search
// by number alone would leave those units out. In the order given.
std::vector<std::string> UnnumberedMatchingDevices(std::span<const TtyDevice> devices, UsbId id);

}  // namespace vlx::posix
