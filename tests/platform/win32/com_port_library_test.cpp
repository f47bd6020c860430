// The Win32 port library. Against a real COM port with the simulated unit behind it (a
// pseudo-terminal mapped as COMn in the Wine prefix; VLX_TEST_COM_PORT names it, and the
// tests that need it are skipped without it), and with a scripted port list for the search.
#include "platform/win32/com_port_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The search finds the port at whatever COM number it has (CI maps one above COM256), and
// every usual spelling of its name opens it.
TEST_F(ComPortOnSimulatedUnit, TheSearchAndEverySpellingOfItsNameOpenIt) {
  const std::u16string name(port_.begin(), port_.end());
  const std::int32_t com = win32::PortNumberOfName(name);
  ASSERT_NE(com, 0) << port_;
  ComPortLibrary library([&name](std::vector<win32::ListedPort>& ports) {
    ports = {{{u"USB\\VID_2F3A&PID_0801"}, name}};
    return true;
  });
  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  const auto marked = std::find(table.begin(), table.end(), 1);
  ASSERT_NE(marked, table.end()) << "the search left " << port_ << " out";
  const auto number = static_cast<std::int32_t>(marked - table.begin() + 1);
  EXPECT_EQ(library.DeviceName(number), "COM" + std::to_string(com));
  PortHandle handle = 0;
  const PortResult opened = library.VexaUsbSerialEx_OpenComm(number, kQueueSize, kQueueSize, kLineSpeed, handle);
  ASSERT_TRUE(opened.ok()) << PortFailureText(opened.failure()) << " " << opened.system_error();
  EXPECT_EQ(opened.value(), 0) << "no reservation";
  library.VexaUsbSerialEx_CloseComm(handle);

  const std::string digits = std::to_string(com);
  for (const std::string& spelling : {"COM" + digits, "com" + digits, "COM" + digits + ":", "\\\\.\\COM" + digits}) {
    const PortResult r = library_.OpenDevice(spelling, kQueueSize, kQueueSize, kLineSpeed, handle);
    EXPECT_TRUE(r.ok()) << spelling << ": " << PortFailureText(r.failure()) << " " << r.system_error();
    if (r.ok()) library_.VexaUsbSerialEx_CloseComm(handle);
  }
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
  EXPECT_EQ(library.DeviceName(4), "COM4");
  EXPECT_EQ(library.VexaUsbSerialEx_CheckPort(u"2f3a0801", table).failure(), PortFailure::kBadIdentifier);
}

TEST(ComPortLibrary, PortsAboveCom256AreFoundAndNamedUntilTheNextSearch) {
  std::vector<win32::ListedPort> listed = {{{u"USB\\VID_2F3A&PID_0801"}, u"COM300"},
                                           {{u"USB\\VID_2F3A&PID_0801"}, u"COM12"}};
  ComPortLibrary library([&listed](std::vector<win32::ListedPort>& ports) {
    ports = listed;
    return true;
  });
  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  EXPECT_EQ(table[11], 1);
  EXPECT_EQ(table[255], 1);
  EXPECT_EQ(library.DeviceName(12), "COM12");
  EXPECT_EQ(library.DeviceName(256), "COM300");
  // The lent number opens the COM port it stands for: not there, so "not found" of that port,
  // not "no such port number".
  PortHandle handle = 0;
  EXPECT_EQ(library.VexaUsbSerialEx_OpenComm(256, kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
            PortFailure::kNotFound);

  listed.pop_back();
  listed.front().port_name = u"COM301";
  table.fill(0);
  ASSERT_TRUE(library.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  EXPECT_EQ(library.DeviceName(256), "COM301");
  EXPECT_EQ(library.DeviceName(12), "COM12") << "a number that is not lent is its own COM port";
}

// A unit pulled out mid-write: the driver aborts the write as it would a stalled one, and the
// port that no longer answers tells which it was.
TEST(ComPortWrite, AFailedWriteIsGoneWhenThePortNoLongerAnswers) {
  struct Case {
    std::uint32_t error;
    bool port_answers;
    PortFailure expected;
  };
  const std::vector<Case> cases = {
      {ERROR_OPERATION_ABORTED, true, PortFailure::kStalled},  {ERROR_TIMEOUT, true, PortFailure::kStalled},
      {ERROR_OPERATION_ABORTED, false, PortFailure::kGone},    {ERROR_TIMEOUT, false, PortFailure::kGone},
      {ERROR_GEN_FAILURE, true, PortFailure::kGone},           {ERROR_DEVICE_NOT_CONNECTED, false, PortFailure::kGone},
      {ERROR_BAD_COMMAND, true, PortFailure::kGone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::WriteFailureOf(c.error, c.port_answers), c.expected) << c.error << " " << c.port_answers;
  }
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
