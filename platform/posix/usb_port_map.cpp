/*
 * Maps kernel tty names to port numbers and back through two fixed blocks of numbers. It also
 * parses USB identifiers, from user text and from sysfs attributes, into numbers so that they
 * compare regardless of case. The matching helpers combine both parts: a device counts when its
 * parsed vendor and product equal the wanted UsbId, and it is then either marked by port number or
 * listed by name.
 */
#include "platform/posix/usb_port_map.h"

#include <array>
#include <charconv>

namespace vlx::posix {
namespace {

// One family of device nodes and the block of port numbers it occupies.
struct NodeFamily {
  std::string_view prefix;
  std::int32_t first_port;
  std::int32_t count;
};

constexpr std::array<NodeFamily, 2> kNodeFamilies{{
    {"ttyACM", 1, 128},
    {"ttyUSB", 129, 128},
}};
// Ties the end of the last block (129 + 128 - 1 = 256) to kPortTableSize, so that port - 1 always
// indexes the table.
static_assert(kNodeFamilies[1].first_port + kNodeFamilies[1].count - 1 == kPortTableSize);

// Takes char32_t so that one function serves both char and char16_t input; -1 marks a non-digit.
int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// Four hex digits of any character type; no value for anything else.
template <typename Char>
std::optional<std::uint16_t> ParseHex4(std::basic_string_view<Char> text) {
  // Exactly four digits keep the value at most 0xFFFF, so the cast cannot lose bits: "04d8" gives
  // 0x04D8.
  if (text.size() != 4) return std::nullopt;
  unsigned value = 0;
  for (Char c : text) {
    // A char above 0x7F converts to a value outside every digit range and is rejected.
    const int d = HexDigit(static_cast<char32_t>(c));
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

namespace {

bool CarriesId(const TtyDevice& device, UsbId id) {
  const auto vendor = ParseUsbIdAttribute(device.usb_vendor);
  const auto product = ParseUsbIdAttribute(device.usb_product);
  return vendor && product && UsbId{*vendor, *product} == id;
}

}  // namespace

std::optional<UsbId> ParseUsbIdentifier(std::u16string_view text) {
  // "04d8-000a" has size 9 and a hyphen at index 4, and its halves sit at 0..3 and 5..8.
  if (text.size() != 9 || text[4] != u'-') return std::nullopt;
  const auto vendor = ParseHex4(text.substr(0, 4));
  const auto product = ParseHex4(text.substr(5, 4));
  if (!vendor || !product) return std::nullopt;
  return UsbId{*vendor, *product};
}

std::optional<std::uint16_t> ParseUsbIdAttribute(std::string_view text) { return ParseHex4(text); }

std::int32_t PortNumberForNode(std::string_view kernel_name) {
  for (const NodeFamily& family : kNodeFamilies) {
    // The first family whose prefix matches decides; a bad suffix returns 0 without trying the
    // other family.
    if (!kernel_name.starts_with(family.prefix)) continue;
    const std::string_view digits = kernel_name.substr(family.prefix.size());
    // Rejects an empty suffix and leading zeros: "ttyACM" and "ttyACM03" give 0, but "ttyACM0"
    // passes because its suffix is one digit.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return 0;
    // from_chars would accept a leading minus sign; requiring a digit first rules out "ttyACM-3".
    if (digits.front() < '0' || digits.front() > '9') return 0;
    std::int32_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The whole suffix must be consumed ("ttyACM3x" fails), and a value too large for int32 fails
    // with an error.
    if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
    // "ttyUSB5" gives 129 + 5 = 134, while "ttyACM128" has index == count and gives 0.
    if (index < 0 || index >= family.count) return 0;
    return family.first_port + index;
  }
  return 0;
}

std::string NodeNameForPort(std::int32_t port) {
  for (const NodeFamily& family : kNodeFamilies) {
    if (port >= family.first_port && port < family.first_port + family.count) {
      // Port 134 gives "ttyUSB5".
      return std::string(family.prefix) + std::to_string(port - family.first_port);
    }
  }
  return {};
}

void MarkMatchingPorts(std::span<const TtyDevice> devices, UsbId id,
                       std::span<std::uint8_t, kPortTableSize> table) {
  for (const TtyDevice& device : devices) {
    const std::int32_t port = PortNumberForNode(device.kernel_name);
    // port is 1..256 here, so port - 1 stays within the table. Entries are only ever set to 1,
    // never cleared.
    if (port != 0 && CarriesId(device, id)) table[static_cast<std::size_t>(port - 1)] = 1;
  }
}

std::vector<std::string> UnnumberedMatchingDevices(std::span<const TtyDevice> devices, UsbId id) {
  std::vector<std::string> names;
  for (const TtyDevice& device : devices) {
    // A device is listed only when its name yields no port and it still carries `id`; ttyS0
    // without a USB ancestor is therefore never listed.
    if (PortNumberForNode(device.kernel_name) == 0 && CarriesId(device, id)) names.push_back(device.kernel_name);
  }
  return names;
}

}  // namespace vlx::posix
