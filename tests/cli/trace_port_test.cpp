// The frame trace: everything passes through unchanged, and the log shows each frame with its
// time and its bytes.
#include "cli/trace_port.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"

namespace vlx::cli {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TracePortTest, SerialNumberExchangeIsLoggedWithTimesAndHex) {
  FakeClock clock(5000);
  sim::SimulatedUnit unit;
  sim::SimPortLibrary sim_ports(unit, clock);
  std::ostringstream log;
  TracingPortLibrary ports(sim_ports, log, clock);

  std::array<std::uint8_t, kPortTableSize> table{};
  ASSERT_EQ(ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table), 0);
  PortHandle handle = 0;
  ASSERT_EQ(ports.VexaUsbSerialEx_OpenComm(3, kQueueSize, kQueueSize, kLineSpeed, handle), 0);
  std::vector<std::uint8_t> receive(256);
  const std::int32_t result = ExchangeFrame({ports, clock, handle}, BuildRequest(0xEF, 0x00, {}), receive);
  ASSERT_EQ(result, 36) << "the answer passed through unchanged";
  ports.VexaUsbSerialEx_CloseComm(handle);

  const std::vector<std::string> lines = Lines(log.str());
  ASSERT_EQ(lines.size(), 8u) << log.str();
  EXPECT_EQ(lines[0][0], '#');
  EXPECT_EQ(lines[1], "        0.000  check ports 2f3a-0801 -> 0, marked: 3");
  EXPECT_EQ(lines[2], "        0.000  open port 3 at 19200 baud -> 0 (handle 256)");
  EXPECT_EQ(lines[3], "        0.000  TX     7  01 EF 00 00 00 F0 00");
  EXPECT_EQ(lines[4], "        0.300  RX     5  01 EF 06 24 00");
  // The answer's rest: 36 data bytes and the sum, on a line of 32 and an indented one of 6.
  EXPECT_EQ(lines[5].substr(0, 25), "        0.300  RX    38  ");
  EXPECT_EQ(lines[5].size(), 25u + 32 * 3 - 1);
  EXPECT_EQ(lines[6].substr(0, 25), std::string(25, ' '));
  EXPECT_EQ(lines[6].size(), 25u + 6 * 3 - 1);
  EXPECT_EQ(lines[7], "        0.300  close handle 256");
}

TEST(TracePortTest, LongFramesWrapAndEmptyReadsAreLeftOut) {
  struct Quiet final : PortLibrary {
    std::int32_t VexaUsbSerialEx_CheckPort(std::u16string_view, std::span<std::uint8_t, kPortTableSize>) override {
      return 1;
    }
    std::int32_t VexaUsbSerialEx_OpenComm(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          PortHandle&) override {
      return -3;
    }
    std::int32_t VexaUsbSerialEx_CloseComm(PortHandle) override { return 0; }
    std::int32_t VexaUsbSerialEx_FlushComm(PortHandle, std::int32_t s) override { return s == 1 ? 0 : 1; }
    std::int32_t VexaUsbSerialEx_WriteComm(PortHandle, std::span<const std::uint8_t> b) override {
      return static_cast<std::int32_t>(b.size());
    }
    std::int32_t VexaUsbSerialEx_ReadComm(PortHandle, std::span<std::uint8_t>) override { return 0; }
  } quiet;
  FakeClock clock;
  std::ostringstream log;
  TracingPortLibrary ports(quiet, log, clock);

  std::array<std::uint8_t, kPortTableSize> table{};
  EXPECT_EQ(ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table), 1);
  PortHandle handle = 0;
  EXPECT_EQ(ports.VexaUsbSerialEx_OpenComm(1, kQueueSize, kQueueSize, kLineSpeed, handle), -3);
  EXPECT_EQ(ports.VexaUsbSerialEx_FlushComm(1, 0), 1);
  EXPECT_EQ(ports.VexaUsbSerialEx_FlushComm(1, 1), 0);
  std::vector<std::uint8_t> frame(40, 0xAB);
  EXPECT_EQ(ports.VexaUsbSerialEx_WriteComm(1, frame), 40);
  std::array<std::uint8_t, 5> header{};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ports.VexaUsbSerialEx_ReadComm(1, header), 0);

  const std::vector<std::string> lines = Lines(log.str());
  ASSERT_EQ(lines.size(), 6u) << log.str();
  EXPECT_EQ(lines[1], "        0.000  check ports 2f3a-0801 -> 1");
  EXPECT_EQ(lines[2], "        0.000  open port 1 at 19200 baud -> -3");
  EXPECT_EQ(lines[3], "        0.000  flush 1 failed");
  std::string first_row = "        0.000  TX    40  AB";
  for (int i = 1; i < 32; ++i) first_row += " AB";
  EXPECT_EQ(lines[4], first_row);
  EXPECT_EQ(lines[5], std::string(13 + 12, ' ') + "AB AB AB AB AB AB AB AB") << "aligned under the bytes";
}

}  // namespace
}  // namespace vlx::cli
