// The frame trace: everything passes through unchanged, and the log shows each frame with its
// time and its bytes.
#include "cli/trace_port.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "cli/native_platform.h"
#include "link/clock.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"

namespace vlx::cli {
namespace {

// Splits the log into lines without their newline, so each traced event can be checked by index.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TracePortTest, SerialNumberExchangeIsLoggedWithTimesAndHex) {
  // The clock starts at 5000, yet the log shows 0.000, so trace times count from the tracer's
  // start and not from the clock's zero.
  FakeClock clock(5000);
  sim::SimulatedUnit unit;
  sim::SimPortLibrary sim_ports(unit, clock);
  std::ostringstream log;
  TracingPortLibrary ports(sim_ports, log, clock);

  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_TRUE(ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  PortHandle handle = 0;
  // Port 3 is the port the check above marked, so the open reaches the simulated unit.
  ASSERT_TRUE(ports.VexaUsbSerialEx_OpenComm(3, kQueueSize, kQueueSize, kLineSpeed, handle).ok());
  std::vector<std::uint8_t> receive(256);
  // Request 0xEF with no data asks for the serial number; the exchange goes through the tracer, so
  // the answer's length shows nothing was altered.
  const std::int32_t result = ExchangeFrame({ports, clock, handle}, BuildRequest(0xEF, 0x00, {}), receive);
  ASSERT_EQ(result, 36) << "the answer passed through unchanged";
  ports.VexaUsbSerialEx_CloseComm(handle);

  const std::vector<std::string> lines = Lines(log.str());
  // Eight lines: the header, check, open, one TX line, the answer's 5-byte header, its 38-byte
  // rest on two rows, and the close.
  ASSERT_EQ(lines.size(), 8u) << log.str();
  EXPECT_EQ(lines[0][0], '#');
  EXPECT_EQ(lines[1], "        0.000  check ports 2f3a-0801 -> marked: 3");
  EXPECT_EQ(lines[2], "        0.000  open port 3 (sim:3) at 19200 baud -> handle 256");
  EXPECT_EQ(lines[3], "        0.000  TX     7  01 EF 00 00 00 F0 00");
  // The header's 24 is hex for the 36 data bytes that follow.
  EXPECT_EQ(lines[4], "        0.300  RX     5  01 EF 06 24 00");
  // The answer's rest: 36 data bytes and the sum, on a line of 32 and an indented one of 6.
  EXPECT_EQ(lines[5].substr(0, 25), "        0.300  RX    38  ");
  // 25 columns of time and direction, then 32 bytes at three characters each minus the last space:
  // 25+95=120.
  EXPECT_EQ(lines[5].size(), 25u + 32 * 3 - 1);
  // The continuation row leaves the time and direction blank, so its bytes line up under the first
  // row's.
  EXPECT_EQ(lines[6].substr(0, 25), std::string(25, ' '));
  EXPECT_EQ(lines[6].size(), 25u + 6 * 3 - 1);
  EXPECT_EQ(lines[7], "        0.300  close handle 256");
}

// Failures are written with the system's reason; reads that bring nothing are left out.
TEST(TracePortTest, FailuresCarryTheSystemsReasonAndEmptyReadsAreLeftOut) {
  // Each call fails in its own fixed way or brings nothing, so every failure format and the
  // skipping of empty reads can be seen in one log.
  struct Quiet final : PortLibrary {
    PortResult VexaUsbSerialEx_CheckPort(std::u16string_view, std::span<std::uint8_t, kPortTableSize>) override {
      return PortResult::Failed(PortFailure::kScanFailed, EIO);
    }
    std::string DeviceName(std::int32_t) const override { return {}; }
    PortResult VexaUsbSerialEx_OpenComm(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        PortHandle&) override {
      return PortResult::Failed(PortFailure::kNoPermission, EACCES);
    }
    PortResult OpenDevice(std::string_view, std::int32_t, std::int32_t, std::int32_t, PortHandle&) override {
      return PortResult::Failed(PortFailure::kBusy, EWOULDBLOCK);
    }
    PortResult VexaUsbSerialEx_CloseComm(PortHandle) override { return PortResult::Ok(); }
    PortResult VexaUsbSerialEx_FlushComm(PortHandle, std::int32_t s) override {
      return s == 1 ? PortResult::Failed(PortFailure::kOther, EIO) : PortResult::Ok();
    }
    PortResult VexaUsbSerialEx_WriteComm(PortHandle, std::span<const std::uint8_t> b) override {
      return PortResult::Ok(static_cast<std::int32_t>(b.size()));
    }
    // A read that succeeds with no bytes, the kind the trace leaves out.
    PortResult VexaUsbSerialEx_ReadComm(PortHandle, std::span<std::uint8_t>) override { return PortResult::Ok(); }
    PortResult ReadCommWithin(PortHandle, std::span<std::uint8_t>, std::int64_t) override {
      return PortResult::Failed(PortFailure::kGone, EIO);
    }
  } quiet;
  FakeClock clock;
  std::ostringstream log;
  TracingPortLibrary ports(quiet, log, clock);

  std::array<std::uint8_t, kPortTableSize> table{};
  EXPECT_FALSE(ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  PortHandle handle = 0;
  EXPECT_EQ(ports.VexaUsbSerialEx_OpenComm(1, kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
            PortFailure::kNoPermission);
  EXPECT_EQ(ports.OpenDevice("/dev/ttyACM0", kQueueSize, kQueueSize, kLineSpeed, handle).failure(),
            PortFailure::kBusy);
  // A successful flush writes no line; only the failing one below appears in the log.
  EXPECT_TRUE(ports.VexaUsbSerialEx_FlushComm(1, 0).ok());
  EXPECT_FALSE(ports.VexaUsbSerialEx_FlushComm(1, 1).ok());
  std::vector<std::uint8_t> frame(40, 0xAB);
  EXPECT_EQ(ports.VexaUsbSerialEx_WriteComm(1, frame).value(), 40);
  std::array<std::uint8_t, 5> header{};
  // Twenty empty reads add no lines; the line count below would change if any were logged.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ports.VexaUsbSerialEx_ReadComm(1, header).value(), 0);
  EXPECT_FALSE(ports.ReadCommWithin(1, header, 100).ok());

  const std::vector<std::string> lines = Lines(log.str());
  // The header, the check, two opens, the failed flush, the 40-byte write on two rows and the
  // failed read make eight lines.
  ASSERT_EQ(lines.size(), 8u) << log.str();
  const auto starts = [](const std::string& line, const std::string& head) { return line.starts_with(head); };
  // "(errno 5: " on Linux, "(Windows error 5: " on Windows.
  const auto error = [](int number) {
    // The system's error name comes from the platform, so the expected text is built the same way
    // on each system.
    return std::string(" (") + cli::native::kSystemErrorName + " " + std::to_string(number) + ": ";
  };
  EXPECT_PRED2(starts, lines[1], "        0.000  check ports 2f3a-0801 -> failed: device list unreadable" + error(5));
  EXPECT_PRED2(starts, lines[2], "        0.000  open port 1 at 19200 baud -> failed: permission denied" + error(13));
  // The busy failure is matched only up to its reason; any errno text after it is not checked.
  EXPECT_PRED2(starts, lines[3], "        0.000  open /dev/ttyACM0 at 19200 baud -> failed: in use by another program");
  EXPECT_PRED2(starts, lines[4], "        0.000  flush 1 failed: refused by the system" + error(5));
  std::string first_row = "        0.000  TX    40  AB";
  for (int i = 1; i < 32; ++i) first_row += " AB";
  EXPECT_EQ(lines[5], first_row);
  // 13+12 spaces align with the first row's bytes; 40 bytes minus the 32 on the first row leaves 8
  // here.
  EXPECT_EQ(lines[6], std::string(13 + 12, ' ') + "AB AB AB AB AB AB AB AB") << "aligned under the bytes";
  // The read that fails is logged, while the successful empty reads before it are not.
  EXPECT_PRED2(starts, lines[7], "        0.000  RX failed: device vanished or input/output error" + error(5));
}

}  // namespace
}  // namespace vlx::cli
