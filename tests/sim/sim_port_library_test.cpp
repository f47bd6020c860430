// The in-process port library: which ports it marks and opens, how long the emulated line
// takes on the injected clock, and what it does with requests that are not well formed.
#include "sim/sim_port_library.h"

#include <gtest/gtest.h>

#include "link/frame.h"
#include "link/result_codes.h"
#include "sim/commands.h"
#include "support/sim_rig.h"
#include "update/unit_discovery.h"

namespace vlx::simtest {
namespace {

constexpr PortResult kRefused = PortResult::Failed(PortFailure::kBusy, 16);

struct DiscoveryCase {
  const char* what;
  std::vector<std::int32_t> marked;
  std::vector<std::pair<std::int32_t, PortResult>> open_results;
  FindOutcome outcome;
  std::uint16_t port;
};

TEST(SimPortLibrary, PresentsNoneOneOrSeveralUnits) {
  const std::vector<DiscoveryCase> cases{
      {"no unit", {}, {}, FindOutcome::kNoneFound, 0},
      {"one unit", {7}, {}, FindOutcome::kOneFound, 7},
      {"two units", {2, 9}, {}, FindOutcome::kSeveralFound, 0},
      {"a unit that refuses to open", {4}, {{4, kRefused}}, FindOutcome::kNoneOpenable, 0},
      {"a port that is gone", {4}, {{4, PortResult::Failed(PortFailure::kNotFound, 2)}}, FindOutcome::kNoneFound, 0},
      {"one refuses, one opens", {4, 256}, {{4, kRefused}}, FindOutcome::kOneFound, 256},
      {"an open with a reservation", {3}, {{3, PortResult::Ok(1)}}, FindOutcome::kNoneFound, 0},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(c.what);
    SimRig rig;
    rig.ports.SetMarkedPorts(c.marked);
    for (const auto& [port, result] : c.open_results) rig.ports.SetOpenResult(port, result);
    const FindResult found = FindUnitPort(rig.ports);
    EXPECT_EQ(found.outcome, c.outcome);
    if (c.outcome == FindOutcome::kOneFound) {
      EXPECT_EQ(found.port.number, c.port);
      EXPECT_EQ(found.port.device, "sim:" + std::to_string(c.port));
    }
    // Every candidate is listed with how its test-open went.
    ASSERT_EQ(found.tried.size(), c.marked.size());
    for (const auto& [port, result] : c.open_results) {
      for (const PortTrial& trial : found.tried) {
        if (trial.port.number == port) {
          EXPECT_EQ(trial.open.failure(), result.failure());
        }
      }
    }
    // The scan closes what it counted; a port opened "with a reservation" is neither counted
    // nor closed by it.
    EXPECT_EQ(rig.ports.open_ports(), c.open_results.empty() || !c.open_results[0].second.ok() ? 0u : 1u);
    EXPECT_EQ(rig.unit.sessions(), 0u);  // test-opens carry no requests
  }
}

TEST(SimPortLibrary, CheckPortFailureAndForeignIdentifier) {
  SimRig rig;
  std::array<std::uint8_t, kPortTableSize> table{};
  rig.ports.SetExpectedUsbId(u"2f3a-0801");
  EXPECT_TRUE(rig.ports.VexaUsbSerialEx_CheckPort(u"1234-0801", table).ok());
  EXPECT_EQ(std::count(table.begin(), table.end(), 0), kPortTableSize);
  EXPECT_TRUE(rig.ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).ok());
  EXPECT_NE(table[sim::kDefaultUnitPort - 1], 0);
  rig.ports.SetCheckResult(PortResult::Failed(PortFailure::kScanFailed, 5));
  EXPECT_EQ(rig.ports.VexaUsbSerialEx_CheckPort(u"2f3a-0801", table).failure(), PortFailure::kScanFailed);
}

TEST(SimPortLibrary, OnePortOneConnectionAndOnlyTheUnitAnswers) {
  SimRig rig;
  rig.ports.SetMarkedPorts({3, 5});
  rig.Open();
  PortHandle second = 0;
  EXPECT_EQ(rig.ports.VexaUsbSerialEx_OpenComm(3, kQueueSize, kQueueSize, kLineSpeed, second).failure(),
            PortFailure::kBusy);
  PortHandle other = 0;
  ASSERT_TRUE(rig.ports.OpenDevice("sim:5", kQueueSize, kQueueSize, kLineSpeed, other).ok());
  EXPECT_EQ(rig.ports.OpenDevice("sim:x", kQueueSize, kQueueSize, kLineSpeed, second).failure(),
            PortFailure::kNotFound);
  std::array<std::uint8_t, 64> buffer{};
  const LinkIo silent{rig.ports, rig.clock, other};
  EXPECT_EQ(ExchangeFrame(silent, Hex("01 EF 00 00 00"), buffer), kErrNoAnswer);
  EXPECT_EQ(rig.Exchange(Hex("01 EF 00 00 00")), 36);
  rig.ports.SetFlushResult(PortResult::Failed(PortFailure::kOther, 5));
  EXPECT_EQ(rig.Exchange(Hex("01 EF 00 00 00")), kErrFlushFailed);
}

TEST(SimPortLibrary, WithoutLineEmulationAnExchangeTakesOnlyItsOwnPause) {
  SimRig rig;
  rig.Open();
  const std::int64_t before = rig.clock.Milliseconds();
  ASSERT_EQ(rig.Exchange(Hex("01 EF 00 00 00")), 36);
  EXPECT_EQ(rig.clock.Milliseconds() - before, kAnswerDelayMs);
}

TEST(SimPortLibrary, EmulatedLineTakesTheBytesTimeOnTheClock) {
  sim::LineTiming timing;
  timing.emulate_line = true;
  timing.flash_write_ms = 20;
  SimRig rig(timing);
  rig.Open();
  rig.Exchange(Hex("01 9D 00 00 00"));
  rig.ExchangeRf(Hex("01 70 00 04 00 00 06 00 00"));
  rig.ExchangeRf(Hex("01 D0 00 04 00 00 04 03 09"));

  Bytes block = Hex("01 DA 08 00 04");
  block.resize(5 + 1024, 0x5A);
  const std::int64_t start_us = rig.clock.Milliseconds() * 1000;
  ASSERT_EQ(rig.ExchangeRf(block), 7);
  const sim::TranscriptEntry* write = rig.unit.transcript().Exchanges().back();
  // The request is complete once its 1038 bytes have crossed the line at 19200 baud (10 bits
  // each); the answer starts after the trip to the RF module (1031 bytes), the flash write,
  // and the RF module's 7-byte answer.
  const auto line_us = [](std::int64_t bytes) { return bytes * 10 * 1'000'000 / 19200; };
  EXPECT_EQ(write->time_us - start_us, line_us(1038));
  EXPECT_EQ(*write->answer_us - write->time_us, line_us(1031) + 20'000 + line_us(7));
  // The updater has the whole 14-byte answer no earlier than that.
  const std::int64_t answer_done_us = *write->answer_us + line_us(14);
  EXPECT_GE(rig.clock.Milliseconds() * 1000, answer_done_us);
  // The header wait takes the answer as it arrives: the clock stops within a millisecond or
  // two of its last byte (the emulation pauses in whole milliseconds).
  EXPECT_LE(rig.clock.Milliseconds() * 1000, answer_done_us + 2'000);
}

TEST(SimPortLibrary, FlushDropsWhatHasArrivedButNotWhatIsOnItsWay) {
  sim::LineTiming timing;
  timing.emulate_line = true;
  SimRig rig(timing);
  rig.Open();
  const Bytes request = Hex("01 EF 00 00 00 F0 00");
  ASSERT_EQ(rig.ports.VexaUsbSerialEx_WriteComm(rig.handle, request).value(), 7);
  // Nothing has arrived yet: the flush keeps the answer that is still on the line.
  rig.ports.VexaUsbSerialEx_FlushComm(rig.handle, kFlushReceive);
  rig.clock.Advance(1000);
  std::array<std::uint8_t, 43> answer{};
  EXPECT_EQ(rig.ports.VexaUsbSerialEx_ReadComm(rig.handle, answer).value(), 43);

  ASSERT_EQ(rig.ports.VexaUsbSerialEx_WriteComm(rig.handle, request).value(), 7);
  rig.clock.Advance(1000);
  rig.ports.VexaUsbSerialEx_FlushComm(rig.handle, kFlushReceive);
  EXPECT_EQ(rig.ports.VexaUsbSerialEx_ReadComm(rig.handle, answer).value(), 0);
}

TEST(SimPortLibrary, MalformedRequests) {
  SimRig rig;
  rig.Open();
  std::array<std::uint8_t, 64> buffer{};
  const auto send = [&](const Bytes& bytes) {
    rig.ports.VexaUsbSerialEx_WriteComm(rig.handle, bytes);
    return rig.ports.VexaUsbSerialEx_ReadComm(rig.handle, buffer).value();
  };
  // A wrong sum is refused with NAK and the command byte as received.
  ASSERT_EQ(send(Hex("01 EF 00 00 00 F1 00")), 7);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 7), Hex("01 EF 15 00 00 05 01"));
  // Noise gets no answer; the request after it does.
  EXPECT_EQ(send(Hex("FF 00 7E")), 0);
  ASSERT_EQ(send(Hex("02 03 01 EF 00 00 00 F0 00")), 43);
  // A request that stops part-way is dropped once the line stays quiet, and never answered.
  EXPECT_EQ(send(Hex("01 EF 00")), 0);
  rig.clock.Advance(1000);
  ASSERT_EQ(send(Hex("01 EF 00 00 00 F0 00")), 43);
  // An unknown command is refused by the base unit.
  ASSERT_EQ(send(Hex("01 42 00 00 00 43 00")), 7);
  EXPECT_EQ(buffer[2], 0x15);

  using Kind = sim::TranscriptEntry::Kind;
  std::vector<Kind> kinds;
  for (const auto& e : rig.unit.transcript().entries()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kExchange, Kind::kNoise, Kind::kNoise, Kind::kExchange,
                                      Kind::kIncomplete, Kind::kExchange, Kind::kExchange}));
  EXPECT_FALSE(rig.unit.transcript().Exchanges()[0]->request_sum_ok);
}

TEST(SimPortLibrary, APassThroughBeforeUpdateModeOrNotHoldingOneFrameIsRefused) {
  SimRig rig;
  rig.Open();
  EXPECT_EQ(rig.ExchangeRf(Hex("01 70 00 04 00 00 06 00 00")), kErrStatusNak);
  rig.Exchange(Hex("01 9D 00 00 00"));
  // Outer data that is not one whole frame.
  EXPECT_EQ(rig.Exchange(Hex("01 9D 02 03 00 01 70 00")), kErrStatusNak);
  // An inner frame with a wrong sum reaches the RF module's side and is refused there.
  Bytes outer = Hex("01 9D 02 07 00 01 70 00 00 00 00 00");
  EXPECT_EQ(rig.Exchange(outer), 7);
  EXPECT_EQ(rig.unit.transcript().Exchanges().back()->inner_status, 0x15);
  EXPECT_EQ(rig.unit.transcript().Exchanges().back()->result, "refused: inner sum");
}

TEST(SimPortLibrary, SessionsResetModesButKeepFlashAndBootFlag) {
  SimRig rig;
  rig.Open();
  const Bytes image = TestImage();
  DriveUpdate(rig, image, 0, 4);
  rig.Close();
  EXPECT_EQ(rig.unit.rf_module().boot_flag(), 1);
  EXPECT_EQ(rig.unit.rf_module().swaps(), 1u);
  rig.Open();
  EXPECT_EQ(rig.ExchangeRf(Hex("01 70 00 04 00 00 06 00 00")), kErrStatusNak);  // update mode gone
  EXPECT_EQ(rig.unit.rf_module().BlockSum(0), SumOf(std::span(image).first(1024)));
  EXPECT_EQ(rig.unit.sessions(), 2u);
}

}  // namespace
}  // namespace vlx::simtest
