#include "platform/win32/usb_instance_id.h"

#include "platform/win32/utf.h"

namespace vlx::win32 {
namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsUsbId(std::u16string_view id) {
  constexpr std::u16string_view kBus = u"USB\\";
  if (id.size() < kBus.size()) return false;
  for (std::size_t i = 0; i < kBus.size(); ++i) {
    if (Upper(id[i]) != kBus[i]) return false;
  }
  return true;
}

// The hardware part ("VID_2F3A&PID_0801&MI_00") and the instance part of a USB id; false
// when the id has not exactly these three parts.
bool SplitUsbId(std::u16string_view id, std::u16string_view& hardware, std::u16string_view& instance) {
  if (!IsUsbId(id)) return false;
  id.remove_prefix(4);
  const std::size_t slash = id.find(u'\\');
  if (slash == std::u16string_view::npos) return false;
  hardware = id.substr(0, slash);
  instance = id.substr(slash + 1);
  return !hardware.empty() && !instance.empty() && instance.find(u'\\') == std::u16string_view::npos;
}

}  // namespace

bool IsUsbInterfaceInstanceId(std::u16string_view instance_id) {
  std::u16string_view hardware;
  std::u16string_view instance;
  if (!SplitUsbId(instance_id, hardware, instance)) return false;
  std::u16string upper;
  for (const char16_t c : hardware) upper.push_back(Upper(c));
  return upper.find(u"&MI_") != std::u16string::npos;
}

std::string UsbSerialOfInstanceId(std::u16string_view instance_id) {
  std::u16string_view hardware;
  std::u16string_view instance;
  if (!SplitUsbId(instance_id, hardware, instance) || IsUsbInterfaceInstanceId(instance_id)) return {};
  if (instance.find(u'&') != std::u16string_view::npos) return {};
  return Utf16ToUtf8(instance);
}

}  // namespace vlx::win32
