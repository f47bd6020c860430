#include "update/unit_discovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "build_settings.h"
#include "link/result_codes.h"
#include "support/frames.h"
#include "support/scripted_port_library.h"
#include "support/scripted_unit.h"

namespace vlx {
namespace {

using test::ScriptedPortLibrary;
using test::ScriptedUnit;
using Kind = ScriptedPortLibrary::CallKind;

// --- USB identifier --------------------------------------------------------------------------

TEST(UsbIdentifier, FourLowerCaseHexDigitsEach) {
  EXPECT_EQ(FormatUsbIdentifier(0x2F3A, 0x0801), u"2f3a-0801");
  EXPECT_EQ(FormatUsbIdentifier(0xABCD, 0x0001), u"abcd-0001");
  EXPECT_EQ(FormatUsbIdentifier(0x0000, 0xFFFF), u"0000-ffff");
}

TEST(UsbIdentifier, ScanAsksForTheBuildsVendorAndProduct0801) {
  char expected[16];
  std::snprintf(expected, sizeof expected, "%04x-%04x", unsigned{settings::kUsbVendorId}, 0x0801u);
  ScriptedPortLibrary ports;
  FindUnitPort(ports);
  ASSERT_EQ(ports.check_port_ids.size(), 1u);
  EXPECT_EQ(ports.check_port_ids[0], std::u16string(expected, expected + 9));
  EXPECT_EQ(ports.check_port_table_zeroed, std::vector<bool>{true});
}

// --- FindUnitPort --------------------------------------------------------------------------------

TEST(FindUnitPort, CheckPortFailureMeansNoneEvenWithMarks) {
  ScriptedPortLibrary ports;
  ports.check_port_result = 5;
  ports.marked_ports = {3};
  const FindResult r = FindUnitPort(ports);
  EXPECT_EQ(r.outcome, FindOutcome::kNoneFound);
  EXPECT_TRUE(ports.opens.empty());
}

TEST(FindUnitPort, NoMarkedPort) {
  ScriptedPortLibrary ports;
  EXPECT_EQ(FindUnitPort(ports).outcome, FindOutcome::kNoneFound);
  EXPECT_TRUE(ports.opens.empty());
}

TEST(FindUnitPort, OneUnitIsTestOpenedAndClosed) {
  for (const int port : {1, 17, 256}) {
    ScriptedPortLibrary ports;
    ports.marked_ports = {port};
    const FindResult r = FindUnitPort(ports);
    EXPECT_EQ(r.outcome, FindOutcome::kOneFound) << port;
    EXPECT_EQ(r.port.number, port);
    ASSERT_EQ(ports.opens.size(), 1u);
    EXPECT_EQ(ports.opens[0].port, port);
    EXPECT_EQ(ports.opens[0].rx_queue, 5120);
    EXPECT_EQ(ports.opens[0].tx_queue, 5120);
    EXPECT_EQ(ports.opens[0].line_speed, 19200);
    EXPECT_EQ(ports.closes, std::vector<PortHandle>{ScriptedPortLibrary::HandleFor(port)});
    EXPECT_TRUE(ports.open_now.empty());
  }
}

TEST(FindUnitPort, OpenWithReservationIsNeitherCountedNorClosed) {
  ScriptedPortLibrary ports;
  ports.marked_ports = {3};
  ports.open_results[3] = 1;
  EXPECT_EQ(FindUnitPort(ports).outcome, FindOutcome::kNoneFound);
  EXPECT_EQ(ports.opens.size(), 1u);
  EXPECT_TRUE(ports.closes.empty());
}

TEST(FindUnitPort, FailedOpenIsNeitherCountedNorClosed) {
  ScriptedPortLibrary ports;
  ports.marked_ports = {3};
  ports.open_results[3] = -1;
  EXPECT_EQ(FindUnitPort(ports).outcome, FindOutcome::kNoneFound);
  EXPECT_TRUE(ports.closes.empty());
}

TEST(FindUnitPort, TwoUnitsAreBothOpenedAndClosed) {
  ScriptedPortLibrary ports;
  ports.marked_ports = {2, 200};
  const FindResult r = FindUnitPort(ports);
  EXPECT_EQ(r.outcome, FindOutcome::kSeveralFound);
  ASSERT_EQ(ports.opens.size(), 2u);
  EXPECT_EQ(ports.opens[0].port, 2);
  EXPECT_EQ(ports.opens[1].port, 200);
  EXPECT_EQ(ports.closes, (std::vector<PortHandle>{ScriptedPortLibrary::HandleFor(2),
                                                   ScriptedPortLibrary::HandleFor(200)}));
  EXPECT_TRUE(ports.open_now.empty());
}

TEST(FindUnitPort, OnlyCleanOpensCountAndEveryMarkedPortIsTried) {
  ScriptedPortLibrary ports;
  ports.marked_ports = {5, 9, 12, 250};
  ports.open_results = {{5, -1}, {12, 2}, {250, -7}};
  const FindResult r = FindUnitPort(ports);
  EXPECT_EQ(r.outcome, FindOutcome::kOneFound);
  EXPECT_EQ(r.port.number, 9);
  EXPECT_EQ(ports.opens.size(), 4u);
  EXPECT_EQ(ports.closes, std::vector<PortHandle>{ScriptedPortLibrary::HandleFor(9)});
}

// --- RegionText and IdentifyUnit -------------------------------------------------------------------

TEST(RegionText, TopFourBits) {
  const std::vector<std::pair<std::uint32_t, std::u16string>> cases = {
      {0x30000000, u"US"}, {0x3FFFFFFF, u"US"}, {0x40000000, u"EU"}, {0x4ABCDEF0, u"EU"},
      {0x00000000, u"JP"}, {0x10000000, u"JP"}, {0x2FFFFFFF, u"JP"}, {0x50000000, u"JP"},
      {0xF0000000, u"JP"}, {0xFFFFFFFF, u"JP"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(RegionText(serial), text) << std::hex << serial;
}

class Identify : public ::testing::Test {
 protected:
  static constexpr std::uint16_t kPort = 42;

  void SetUp() override {
    unit.AttachTo(ports);
    state.descriptor.region = u"EU";
  }

  IdentifyResult Run() { return IdentifyUnit(ports, clock, state, kPort); }

  // Closed exactly once, with the handle it was opened with, and nothing left open.
  void ExpectClosedOnce() {
    EXPECT_EQ(ports.closes, std::vector<PortHandle>{ScriptedPortLibrary::HandleFor(kPort)});
    EXPECT_TRUE(ports.open_now.empty());
  }

  ScriptedPortLibrary ports;
  ScriptedUnit unit;
  FakeClock clock;
  SharedUpdateState state;
};

TEST_F(Identify, MatchingRegion) {
  unit.SetSerialNumber(0x4012ABCD);
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kIdentified);
  EXPECT_EQ(r.serial_number, 0x4012ABCDu);
  EXPECT_EQ(r.region, u"EU");
  EXPECT_EQ(state.unit_port, kPort);
  EXPECT_EQ(state.port_handle, ScriptedPortLibrary::HandleFor(kPort));
  ASSERT_EQ(ports.opens.size(), 1u);
  EXPECT_EQ(ports.opens[0].port, kPort);
  EXPECT_EQ(ports.opens[0].rx_queue, 5120);
  EXPECT_EQ(ports.opens[0].tx_queue, 5120);
  EXPECT_EQ(ports.opens[0].line_speed, 19200);
  ExpectClosedOnce();
}

TEST_F(Identify, SerialNumberRequestOnTheWireAfterOneFlushOfEachKind) {
  Run();
  ASSERT_EQ(ports.writes.size(), 1u);
  EXPECT_EQ(ports.writes[0], (std::vector<std::uint8_t>{0x01, 0xEF, 0x00, 0x00, 0x00, 0xF0, 0x00}));
  // open, flush 0, flush 1, then the exchange's own flushes, the write ... and the close last.
  ASSERT_GE(ports.calls.size(), 4u);
  EXPECT_EQ(ports.calls[0].kind, Kind::kOpen);
  EXPECT_EQ(ports.calls[1].kind, Kind::kFlush);
  EXPECT_EQ(ports.calls[1].b, 0);
  EXPECT_EQ(ports.calls[2].kind, Kind::kFlush);
  EXPECT_EQ(ports.calls[2].b, 1);
  EXPECT_EQ(ports.calls.back().kind, Kind::kClose);
}

TEST_F(Identify, OpenFailed) {
  ports.open_results[kPort] = -3;
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kOpenFailed);
  EXPECT_EQ(state.unit_port, kPort);  // recorded before the open
  EXPECT_TRUE(ports.writes.empty());
  EXPECT_TRUE(ports.flushes.empty());
  EXPECT_TRUE(ports.closes.empty());
}

TEST_F(Identify, PositiveOpenCountsAsOpened) {
  ports.open_results[kPort] = 3;
  EXPECT_EQ(Run().outcome, IdentifyOutcome::kIdentified);
  ExpectClosedOnce();
}

// Answers that yield no serial number; the port is closed every time.
struct NoSerialCase {
  const char* name;
  std::vector<std::uint8_t> answer;  // empty: silence
};

class NoSerial : public Identify, public ::testing::WithParamInterface<NoSerialCase> {};

TEST_P(NoSerial, ClosesAndReportsNoSerialNumber) {
  const NoSerialCase& c = GetParam();
  unit.override_answer = [&c](std::size_t, const test::WrittenRequest&) {
    return std::optional<std::vector<std::uint8_t>>(c.answer);
  };
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kNoSerialNumber);
  EXPECT_TRUE(r.region.empty());
  ExpectClosedOnce();
}

std::vector<std::uint8_t> SerialAnswer(std::size_t data_bytes, std::uint8_t status = 0x06) {
  return test::MakeFrame(0xEF, status, std::vector<std::uint8_t>(data_bytes, 0x40));
}

void PrintTo(const NoSerialCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Identify, NoSerial,
    ::testing::Values(NoSerialCase{"NoData", SerialAnswer(0)},
                      NoSerialCase{"ThirtyFiveBytes", SerialAnswer(35)},
                      NoSerialCase{"Refused", SerialAnswer(36, 0x15)},
                      NoSerialCase{"NoAnswer", {}},
                      NoSerialCase{"LargerThanReceiveArea", SerialAnswer(kSerialReceiveArea + 1)}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Identify, NoAnswerTakesTheHeaderWaitOnTheFakeClock) {
  unit.override_answer = [](std::size_t, const test::WrittenRequest&) {
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{});
  };
  EXPECT_EQ(Run().outcome, IdentifyOutcome::kNoSerialNumber);
  EXPECT_GE(clock.Milliseconds(), 5000);
  EXPECT_LE(clock.Milliseconds(), 7000);
}

TEST_F(Identify, SerialNumberComesFromBytes32To35Only) {
  std::vector<std::uint8_t> data(40, 0x30);  // everything else reads as region code 3
  data[32] = 0x78;
  data[33] = 0x56;
  data[34] = 0x34;
  data[35] = 0x42;
  unit.serial_data = data;
  const IdentifyResult r = Run();
  EXPECT_EQ(r.serial_number, 0x42345678u);
  EXPECT_EQ(r.outcome, IdentifyOutcome::kIdentified);
}

TEST_F(Identify, LargestAnswerThatFitsTheArea) {
  unit.serial_data.assign(kSerialReceiveArea, 0x00);
  unit.serial_data[35] = 0x40;
  EXPECT_EQ(Run().outcome, IdentifyOutcome::kIdentified);
}

struct RegionCase {
  std::uint32_t region_code;
  std::u16string descriptor_region;
  IdentifyOutcome expected;
};

class RegionMatch : public Identify, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(RegionMatch, ComparesExactly) {
  const RegionCase& c = GetParam();
  unit.SetSerialNumber(c.region_code << 28 | 0x00123456u);
  state.descriptor.region = c.descriptor_region;
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, c.expected);
  EXPECT_EQ(r.serial_number, c.region_code << 28 | 0x00123456u);
  ExpectClosedOnce();
}

INSTANTIATE_TEST_SUITE_P(
    Identify, RegionMatch,
    ::testing::Values(RegionCase{3, u"US", IdentifyOutcome::kIdentified},
                      RegionCase{4, u"EU", IdentifyOutcome::kIdentified},
                      RegionCase{0, u"JP", IdentifyOutcome::kIdentified},
                      RegionCase{1, u"JP", IdentifyOutcome::kIdentified},
                      RegionCase{2, u"JP", IdentifyOutcome::kIdentified},
                      RegionCase{5, u"JP", IdentifyOutcome::kIdentified},
                      RegionCase{15, u"JP", IdentifyOutcome::kIdentified},
                      RegionCase{3, u"EU", IdentifyOutcome::kRegionMismatch},
                      RegionCase{4, u"JP", IdentifyOutcome::kRegionMismatch},
                      RegionCase{15, u"US", IdentifyOutcome::kRegionMismatch},
                      RegionCase{4, u"eu", IdentifyOutcome::kRegionMismatch},
                      RegionCase{4, u"EU ", IdentifyOutcome::kRegionMismatch},
                      RegionCase{4, u" EU", IdentifyOutcome::kRegionMismatch},
                      RegionCase{4, u"E", IdentifyOutcome::kRegionMismatch},
                      RegionCase{0, u"", IdentifyOutcome::kRegionMismatch},
                      RegionCase{0, u"JP\r", IdentifyOutcome::kRegionMismatch}));

}  // namespace
}  // namespace vlx
