// The Win32 port library. Against a real COM port with the simulated unit behind it (a
// pseudo-terminal mapped as COMn in the Wine prefix; VLX_TEST_COM_PORT names it, and the
// tests that need it are skipped without it), and with a scripted port list for the search.
#include "platform/win32/com_port_library.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "update/unit_discovery.h"

namespace vlx {
namespace {

constexpr PortHandle kNoSuchHandle = 4242;
// The base unit's serial number request, the first exchange of every identification.
constexpr std::uint8_t kSerialNumberRequest = 0xEF;

std::string TestPort() {
  const char* port = std::getenv("VLX_TEST_COM_PORT");
  return port != nullptr ? port : "";
}

class ComPortOnSimulatedUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = TestPort();
    if (port_.empty()) GTEST_SKIP() << "VLX_TEST_COM_PORT names no COM port with the simulated unit behind it";
  }

  PortResult Open(PortHandle& handle) { return library_.OpenDevice(port_, kQueueSize, kQueueSize, kLineSpeed, handle); }

  std::string port_;
  ComPortLibrary library_{[](std::vector<win32::ListedPort>&) { return true; }};
};

TEST_F(ComPortOnSimulatedUnit, PortIsExclusiveUntilClosed) {
  PortHandle first = 0;
  ASSERT_TRUE(Open(first).ok());
  PortHandle second = 0;
  const PortResult refused = Open(second);
  EXPECT_EQ(refused.failure(), PortFailure::kBusy);
  EXPECT_NE(refused.system_error(), 0);
  EXPECT_TRUE(library_.VexaUsbSerialEx_CloseComm(first).ok());
  ASSERT_TRUE(Open(second).ok());
  EXPECT_NE(second, first) << "a handle is not given out twice";
  library_.VexaUsbSerialEx_CloseComm(second);
}

TEST_F(ComPortOnSimulatedUnit, ItsComNumberOpensItAsWell) {
  const std::int32_t number = win32::PortNumberOfName(std::u16string(port_.begin(), port_.end()));
  ASSERT_NE(number, 0) << port_;
  EXPECT_EQ(library_.DeviceName(number), port_);
  PortHandle handle = 0;
  const PortResult opened = library_.VexaUsbSerialEx_OpenComm(number, kQueueSize, kQueueSize, kLineSpeed, handle);
  ASSERT_TRUE(opened.ok()) << PortFailureText(opened.failure()) << " " << opened.system_error();
  EXPECT_EQ(opened.value(), 0) << "no reservation";
  library_.VexaUsbSerialEx_CloseComm(handle);
}

TEST_F(ComPortOnSimulatedUnit, ReadsWithNothingSentReturnNothing) {
  PortHandle handle = 0;
  ASSERT_TRUE(Open(handle).ok());
  std::array<std::uint8_t, 5> header{};
  const PortResult at_once = library_.ReadCommWithin(handle, header, 0);
  EXPECT_TRUE(at_once.ok());
  EXPECT_EQ(at_once.value(), 0);
  const PortResult plain = library_.VexaUsbSerialEx_ReadComm(handle, header);
  EXPECT_TRUE(plain.ok());
  EXPECT_EQ(plain.value(), 0);
  library_.VexaUsbSerialEx_CloseComm(handle);
}

// The engine's own identification exchange over the port: a header read that returns holds a
// whole header, and one read of the rest returns all of it.
TEST_F(ComPortOnSimulatedUnit, TheUnitAnswersTheSerialNumberRequest) {
  PortHandle handle = 0;
  ASSERT_TRUE(Open(handle).ok());
  EXPECT_TRUE(library_.VexaUsbSerialEx_FlushComm(handle, kFlushReceive).ok());
  EXPECT_TRUE(library_.VexaUsbSerialEx_FlushComm(handle, kFlushTransmit).ok());
  EXPECT_FALSE(library_.VexaUsbSerialEx_FlushComm(handle, 2).ok());

  RealClock clock;
  std::optional<PortFault> fault;
  const LinkIo io{library_, clock, handle, &fault};
  std::vector<std::uint8_t> answer(kSerialReceiveArea);
  const std::int32_t length = ExchangeFrame(io, BuildRequest(kSerialNumberRequest, 0x00, {}), answer);
  EXPECT_GE(length, static_cast<std::int32_t>(kSerialAnswerMinimum));
  EXPECT_FALSE(fault.has_value()) << PortFailureText(fault->result.failure());
  library_.VexaUsbSerialEx_CloseComm(handle);
}

TEST(ComPortLibrary, PortsThatAreNotThereSaySo) {
  ComPortLibrary library([](std::vector<win32::ListedPort>&) { return true; });
  PortHandle handle = 0;
  const PortResult missing = library.OpenDevice("COM231", kQueueSize, kQueueSize, kLineSpeed, handle);
  EXPECT_EQ(missing.failure(), PortFailure::kNotFound);
  EXPECT_NE(missing.system_error(), 0);
  EXPECT_EQ(library.VexaUsbSerialEx_OpenComm(0, kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
            PortFailure::kNoSuchPort);
  EXPECT_EQ(library.VexaUsbSerialEx_OpenComm(257, kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
            PortFailure::kNoSuchPort);
  EXPECT_EQ(library.DeviceName(0), "");
}

TEST(ComPortLibrary, HandlesThatNameNoOpenPortFailCalmly) {
  ComPortLibrary library([](std::vector<win32::ListedPort>&) { return true; });
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_EQ(library.VexaUsbSerialEx_CloseComm(kNoSuchHandle).failure(), PortFailure::kUnknownHandle);
  EXPECT_EQ(library.VexaUsbSerialEx_FlushComm(kNoSuchHandle, kFlushReceive).failure(), PortFailure::kUnknownHandle);
  EXPECT_EQ(library.VexaUsbSerialEx_WriteComm(kNoSuchHandle, bytes).failure(), PortFailure::kUnknownHandle);
  EXPECT_EQ(library.VexaUsbSerialEx_ReadComm(kNoSuchHandle, bytes).failure(), PortFailure::kUnknownHandle);
  EXPECT_EQ(library.ReadCommWithin(kNoSuchHandle, bytes, 10).failure(), PortFailure::kUnknownHandle);
}

TEST(ComPortLibrary, SearchMarksTheComNumbersOfTheIdentifier) {
  ComPortLibrary library([](std::vector<win32::ListedPort>& ports) {
    ports = {{{u"USB\\VID_2F3A&PID_0801&REV_0100"}, u"COM4"}, {{u"USB\\VID_2F3A&PID_0999"}, u"COM6"}};
    return true;
  });
  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  EXPECT_EQ(table[3], 1);
  EXPECT_EQ(table[5], 0);
  EXPECT_EQ(library.VexaUsbSerialEx_CheckPort(u"2f3a0801", table).failure(), PortFailure::kBadIdentifier);
}

TEST(ComPortLibrary, ListThatCannotBeReadFailsTheSearch) {
  ComPortLibrary library([](std::vector<win32::ListedPort>&) { return false; });
  std::array<std::uint8_t, kPortTableSize> table{};
  EXPECT_EQ(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).failure(), PortFailure::kScanFailed);
}

// The real search on this machine: whatever it finds, it must not fail (Wine lists no port
// unless one was registered).
TEST(ComPortLibrary, SystemSearchRuns) {
  ComPortLibrary library;
  std::array<std::uint8_t, kPortTableSize> table{};
  EXPECT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
}

}  // namespace
}  // namespace vlx
