// The real SetupAPI search, on a device of the Ports class that the test registers through
// SetupAPI itself: a USB hardware id and a PortName, as a USB serial driver leaves them. It
// writes to the system's device list, so it runs only where VLX_TEST_REGISTER_PORTS=1 says
// that is fine (a throwaway Wine prefix: scripts/ci-windows.sh makes one for it).
#include "platform/win32/setupapi_port_scan.h"

#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/win32/com_port_library.h"

namespace vlx::win32 {
namespace {

// Registers one device of the Ports class and removes it again when the object goes.
class RegisteredPort {
 public:
  RegisteredPort(const std::wstring& instance, const std::wstring& hardware_ids, const std::wstring& port_name) {
    devices_ = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    if (devices_ == INVALID_HANDLE_VALUE) return;
    device_.cbSize = sizeof device_;
    if (SetupDiCreateDeviceInfoW(devices_, instance.c_str(), &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                 DICD_GENERATE_ID, &device_) == 0) {
      return;
    }
    // REG_MULTI_SZ: the ids are separated by U+0000 in `hardware_ids`, and one more ends them.
    const std::wstring multi = hardware_ids + L'\0';
    if (SetupDiSetDeviceRegistryPropertyW(devices_, &device_, SPDRP_HARDWAREID,
                                          reinterpret_cast<const BYTE*>(multi.c_str()),
                                          static_cast<DWORD>((multi.size() + 1) * sizeof(wchar_t))) == 0 ||
        SetupDiRegisterDeviceInfo(devices_, &device_, 0, nullptr, nullptr, nullptr) == 0) {
      return;
    }
    registered_ = true;
    const HKEY key = SetupDiCreateDevRegKeyW(devices_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) return;
    named_ = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port_name.c_str()),
                            static_cast<DWORD>((port_name.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
  }
  ~RegisteredPort() {
    if (registered_) SetupDiRemoveDevice(devices_, &device_);
    if (devices_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(devices_);
  }
  RegisteredPort(const RegisteredPort&) = delete;
  RegisteredPort& operator=(const RegisteredPort&) = delete;

  bool ok() const { return registered_ && named_; }

 private:
  HDEVINFO devices_ = INVALID_HANDLE_VALUE;
  SP_DEVINFO_DATA device_{};
  bool registered_ = false;
  bool named_ = false;
};

TEST(SetupApiPortScan, FindsARegisteredUsbSerialPortByItsIdentifier) {
  const char* allowed = std::getenv("VLX_TEST_REGISTER_PORTS");
  if (allowed == nullptr || std::string(allowed) != "1") {
    GTEST_SKIP() << "registers a device: only in a throwaway prefix (VLX_TEST_REGISTER_PORTS=1)";
  }
  const RegisteredPort unit(L"VLXTEST", std::wstring(L"USB\\VID_2F3A&PID_0801&REV_0100") + L'\0' +
                                            L"USB\\VID_2F3A&PID_0801", L"COM44");
  ASSERT_TRUE(unit.ok()) << "SetupAPI refused the registration: error " << GetLastError();
  const RegisteredPort other(L"VLXOTHER", L"USB\\VID_1234&PID_0801", L"COM45");
  ASSERT_TRUE(other.ok());

  std::vector<ListedPort> ports;
  ASSERT_TRUE(ListPortsWithSetupApi(ports)) << GetLastError();
  bool listed = false;
  for (const ListedPort& port : ports) listed = listed || port.port_name == u"COM44";
  EXPECT_TRUE(listed) << ports.size() << " ports listed";

  ComPortLibrary library;
  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  std::vector<int> marked;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) marked.push_back(static_cast<int>(i + 1));
  }
  EXPECT_EQ(marked, std::vector<int>{44});
}

}  // namespace
}  // namespace vlx::win32
