#include "platform/win32/usb_hardware_id.h"

#include <set>

namespace vlx::win32 {
namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::optional<std::uint16_t> FourHexDigits(std::u16string_view text) {
  if (text.size() != 4) return std::nullopt;
  unsigned value = 0;
  for (const char16_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Whether `text` starts with `prefix` (upper-case ASCII), without case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<UsbId> ParseUsbIdentifier(std::u16string_view text) {
  if (text.size() != 9 || text[4] != u'-') return std::nullopt;
  const auto vendor = FourHexDigits(text.substr(0, 4));
  const auto product = FourHexDigits(text.substr(5, 4));
  if (!vendor || !product) return std::nullopt;
  return UsbId{*vendor, *product};
}

std::optional<UsbId> ParseUsbHardwareId(std::u16string_view id) {
  constexpr std::u16string_view kBus = u"USB\\VID_";
  constexpr std::u16string_view kProduct = u"&PID_";
  if (!StartsWithNoCase(id, kBus)) return std::nullopt;
  id.remove_prefix(kBus.size());
  const auto vendor = FourHexDigits(id.substr(0, 4));
  if (!vendor) return std::nullopt;
  id.remove_prefix(4);
  if (!StartsWithNoCase(id, kProduct)) return std::nullopt;
  id.remove_prefix(kProduct.size());
  const auto product = FourHexDigits(id.substr(0, 4));
  if (!product) return std::nullopt;
  id.remove_prefix(4);
  if (!id.empty() && id.front() != u'&') return std::nullopt;
  return UsbId{*vendor, *product};
}

std::int32_t PortNumberOfName(std::u16string_view name) {
  if (!StartsWithNoCase(name, u"COM")) return 0;
  name.remove_prefix(3);
  if (name.empty() || name.size() > 8 || name.front() == u'0') return 0;
  std::int32_t number = 0;
  for (const char16_t c : name) {
    if (c < u'0' || c > u'9') return 0;
    number = number * 10 + (c - u'0');
  }
  return number <= kMaxComNumber ? number : 0;
}

std::string DevicePathOfPort(std::int32_t com_number) {
  if (com_number < 1 || com_number > kMaxComNumber) return {};
  return "\\\\.\\COM" + std::to_string(com_number);
}

std::string DevicePathOfName(std::string_view device) {
  std::string_view bare = device;
  if (!bare.empty() && bare.back() == ':') bare.remove_suffix(1);
  const std::u16string wide(bare.begin(), bare.end());
  if (const std::int32_t port = PortNumberOfName(wide); port != 0) return DevicePathOfPort(port);
  return std::string(device);
}

std::vector<std::int32_t> MatchingComNumbers(std::span<const ListedPort> ports, UsbId id) {
  std::set<std::int32_t> numbers;
  for (const ListedPort& port : ports) {
    const std::int32_t number = PortNumberOfName(port.port_name);
    if (number == 0) continue;
    for (const std::u16string& hardware_id : port.hardware_ids) {
      if (ParseUsbHardwareId(hardware_id) == id) {
        numbers.insert(number);
        break;
      }
    }
  }
  return {numbers.begin(), numbers.end()};
}

std::map<std::int32_t, std::int32_t> NumberPorts(std::span<const std::int32_t> com_numbers) {
  std::map<std::int32_t, std::int32_t> numbering;
  std::vector<std::int32_t> above;
  for (const std::int32_t com : com_numbers) {
    if (com >= 1 && com <= kPortTableSize) {
      numbering.emplace(com, com);
    } else if (com > kPortTableSize) {
      above.push_back(com);
    }
  }
  std::int32_t free = kPortTableSize;
  for (const std::int32_t com : above) {
    while (free >= 1 && numbering.contains(free)) --free;
    if (free < 1) break;
    numbering.emplace(free, com);
  }
  return numbering;
}

}  // namespace vlx::win32
