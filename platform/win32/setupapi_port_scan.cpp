#include "platform/win32/setupapi_port_scan.h"

#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

namespace vlx::win32 {
namespace {

// The strings of a REG_MULTI_SZ value: each ends with U+0000, the list with another.
std::vector<std::u16string> SplitMultiString(const std::vector<wchar_t>& data) {
  std::vector<std::u16string> out;
  std::u16string current;
  for (const wchar_t c : data) {
    if (c != L'\0') {
      current.push_back(static_cast<char16_t>(c));
    } else if (!current.empty()) {
      out.push_back(std::move(current));
      current.clear();
    } else {
      break;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::vector<std::u16string> HardwareIds(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  DWORD size = 0;
  SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, nullptr, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, nullptr,
                                        reinterpret_cast<BYTE*>(data.data()),
                                        static_cast<DWORD>((data.size() - 2) * sizeof(wchar_t)), nullptr) == 0) {
    return {};
  }
  return SplitMultiString(data);
}

std::u16string PortName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  DWORD type = 0;
  DWORD size = sizeof name - sizeof(wchar_t);  // room for the U+0000 a stored value may lack
  const LSTATUS status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  std::u16string out;
  for (std::size_t i = 0; i < size / sizeof(wchar_t) && name[i] != L'\0'; ++i) out.push_back(static_cast<char16_t>(name[i]));
  return out;
}

}  // namespace

bool ListPortsWithSetupApi(std::vector<ListedPort>& ports) {
  ports.clear();
  const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return false;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device) != 0; ++index) {
    ports.push_back({HardwareIds(devices, device), PortName(devices, device)});
  }
  const DWORD error = GetLastError();
  SetupDiDestroyDeviceInfoList(devices);
  if (error != ERROR_NO_MORE_ITEMS) {
    SetLastError(error);
    return false;
  }
  return true;
}

}  // namespace vlx::win32
