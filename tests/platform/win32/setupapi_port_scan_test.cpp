// The real SetupAPI search, on devices of the Ports class that the test registers through
// SetupAPI itself: a USB hardware id and a PortName, as a USB serial driver leaves them. (A
// device found only by its COM port interface needs a driver that turns the interface on,
// which a test cannot register here.) It
// writes to the system's device list, so it runs only where VLX_TEST_REGISTER_PORTS=1 says
// that is fine (a throwaway Wine prefix: scripts/ci-windows.sh makes one for it).
#include "platform/win32/setupapi_port_scan.h"

#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/com_port_library.h"

namespace vlx::win32 {
namespace {

struct Registration {
  std::wstring instance;  // a name to number, or a whole instance id ("USB\VID_...\A1B2C3")
  bool whole_instance_id = false;
};

// Registers one device and removes it again when the object goes.
class RegisteredPort {
 public:
  RegisteredPort(const std::wstring& instance, const std::wstring& hardware_ids, const std::wstring& port_name)
      : RegisteredPort(Registration{instance}, hardware_ids, port_name) {}
  RegisteredPort(const Registration& how, const std::wstring& hardware_ids, const std::wstring& port_name) {
    devices_ = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
    if (devices_ == INVALID_HANDLE_VALUE) return;
    device_.cbSize = sizeof device_;
    if (SetupDiCreateDeviceInfoW(devices_, how.instance.c_str(), &GUID_DEVCLASS_PORTS, nullptr, nullptr,
                                 how.whole_instance_id ? 0 : DICD_GENERATE_ID, &device_) == 0) {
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

// A port above COM256 and the serial numbers from the instance ids (none where the id is not
// a USB device's).
TEST(SetupApiPortScan, FindsPortsAboveCom256WithTheirSerialNumbers) {
  const char* allowed = std::getenv("VLX_TEST_REGISTER_PORTS");
  if (allowed == nullptr || std::string(allowed) != "1") {
    GTEST_SKIP() << "registers a device: only in a throwaway prefix (VLX_TEST_REGISTER_PORTS=1)";
  }
  const RegisteredPort high(Registration{L"USB\\VID_2F3A&PID_0801\\A1B2C3", true}, L"USB\\VID_2F3A&PID_0801",
                            L"COM300");
  ASSERT_TRUE(high.ok()) << "SetupAPI refused the registration: error " << GetLastError();
  const RegisteredPort numbered(L"VLXNUMBERED", L"USB\\VID_2F3A&PID_0801", L"COM47");
  ASSERT_TRUE(numbered.ok());
  const RegisteredPort made_up(Registration{L"USB\\VID_2F3A&PID_0801\\5&1A2B3C4D&0&2", true},
                               L"USB\\VID_2F3A&PID_0801", L"COM49");
  ASSERT_TRUE(made_up.ok());

  ComPortLibrary library;
  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  std::vector<std::string> found;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != 0) found.push_back(library.DeviceName(static_cast<std::int32_t>(i + 1)));
  }
  EXPECT_EQ(found, (std::vector<std::string>{"COM47", "COM49", "COM300"}));

  const std::optional<UsbPortDetails> above = DescribeUsbComPort("com300:");
  ASSERT_TRUE(above.has_value());
  EXPECT_EQ(above->serial, "A1B2C3");
  const std::optional<UsbPortDetails> no_serial = DescribeUsbComPort("COM49");
  ASSERT_TRUE(no_serial.has_value());
  EXPECT_EQ(no_serial->serial, "") << "an instance id the system made up is no serial number";
  EXPECT_FALSE(DescribeUsbComPort("COM47").has_value()) << "not a USB device id";
  EXPECT_FALSE(DescribeUsbComPort("COM48").has_value()) << "no such port";
}

}  // namespace
}  // namespace vlx::win32
