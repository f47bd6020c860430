#include "platform/win32/setupapi_port_scan.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include <set>

#include "platform/win32/usb_instance_id.h"
#include "platform/win32/utf.h"

namespace vlx::win32 {
namespace {

// The COM port device interface class (GUID_DEVINTERFACE_COMPORT).
constexpr GUID kComPortInterface = {0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};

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

// A string or multi-string property of a device of the list.
std::vector<std::u16string> DeviceStrings(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD size = 0;
  SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  if (SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr, reinterpret_cast<BYTE*>(data.data()),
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

// Calls `visit` for every present device of the Ports class and every present device with a
// COM port interface, each device once. False when neither list can be had.
template <typename Visit>
bool ForEachPresentPort(Visit visit) {
  std::set<DEVINST> seen;
  bool listed = false;
  DWORD error = ERROR_SUCCESS;
  const auto walk = [&](const GUID& guid, DWORD flags) {
    const HDEVINFO devices = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | flags);
    if (devices == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    DWORD index = 0;
    for (; SetupDiEnumDeviceInfo(devices, index, &device) != 0; ++index) {
      if (seen.insert(device.DevInst).second) visit(devices, device);
    }
    const DWORD end = GetLastError();
    SetupDiDestroyDeviceInfoList(devices);
    if (end == ERROR_NO_MORE_ITEMS) {
      listed = true;
    } else {
      error = end;
    }
  };
  walk(GUID_DEVCLASS_PORTS, 0);
  walk(kComPortInterface, DIGCF_DEVICEINTERFACE);
  if (!listed) SetLastError(error);
  return listed;
}

std::u16string InstanceId(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  if (SetupDiGetDeviceInstanceIdW(devices, &device, id, MAX_DEVICE_ID_LEN, nullptr) == 0) return {};
  return FromWide(id);
}

std::u16string InstanceId(DEVINST device) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  if (CM_Get_Device_IDW(device, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
  return FromWide(id);
}

std::vector<std::u16string> DevNodeStrings(DEVINST device, ULONG property) {
  ULONG size = 0;
  CM_Get_DevNode_Registry_PropertyW(device, property, nullptr, nullptr, &size, 0);
  if (size == 0) return {};
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 2, L'\0');
  ULONG room = static_cast<ULONG>((data.size() - 2) * sizeof(wchar_t));
  if (CM_Get_DevNode_Registry_PropertyW(device, property, nullptr, data.data(), &room, 0) != CR_SUCCESS) return {};
  return SplitMultiString(data);
}

bool IsUsbDeviceId(std::u16string_view id) {
  return id.size() > 4 && (id.starts_with(u"USB\\") || id.starts_with(u"usb\\"));
}

// The details of a present port, from its own device or, for one interface of a composite
// device, from its parent (through the configuration manager, which knows the tree).
std::optional<UsbPortDetails> DetailsOf(HDEVINFO devices, SP_DEVINFO_DATA& port) {
  const std::u16string id = InstanceId(devices, port);
  std::vector<std::u16string> place;
  UsbPortDetails details;
  if (IsUsbInterfaceInstanceId(id)) {
    DEVINST parent = 0;
    if (CM_Get_Parent(&parent, port.DevInst, 0) != CR_SUCCESS) return std::nullopt;
    const std::u16string parent_id = InstanceId(parent);
    if (!IsUsbDeviceId(parent_id)) return std::nullopt;
    details.serial = UsbSerialOfInstanceId(parent_id);
    place = DevNodeStrings(parent, CM_DRP_LOCATION_PATHS);
    if (place.empty()) place = DevNodeStrings(parent, CM_DRP_LOCATION_INFORMATION);
  } else {
    if (!IsUsbDeviceId(id)) return std::nullopt;
    details.serial = UsbSerialOfInstanceId(id);
    place = DeviceStrings(devices, port, SPDRP_LOCATION_PATHS);
    if (place.empty()) place = DeviceStrings(devices, port, SPDRP_LOCATION_INFORMATION);
  }
  if (!place.empty()) details.bus_path = Utf16ToUtf8(place.front());
  return details;
}

}  // namespace

bool ListPortsWithSetupApi(std::vector<ListedPort>& ports) {
  ports.clear();
  return ForEachPresentPort([&ports](HDEVINFO devices, SP_DEVINFO_DATA& device) {
    ports.push_back({DeviceStrings(devices, device, SPDRP_HARDWAREID), PortName(devices, device)});
  });
}

std::optional<UsbPortDetails> DescribeUsbComPort(std::string_view device) {
  const std::string path = DevicePathOfName(device);
  constexpr std::string_view kNamespace = "\\\\.\\";
  if (!path.starts_with(kNamespace)) return std::nullopt;
  const std::int32_t wanted = PortNumberOfName(Utf8ToUtf16(std::string_view(path).substr(kNamespace.size())));
  if (wanted == 0) return std::nullopt;

  std::optional<UsbPortDetails> details;
  bool found = false;
  ForEachPresentPort([&](HDEVINFO devices, SP_DEVINFO_DATA& port) {
    if (found || PortNumberOfName(PortName(devices, port)) != wanted) return;
    found = true;
    details = DetailsOf(devices, port);
  });
  return details;
}

}  // namespace vlx::win32
