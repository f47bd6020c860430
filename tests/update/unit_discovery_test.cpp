/*
 * Tests unit discovery against the simulated unit, its port library and a fake clock. The tests
 * cover FindUnitPort's scan, which test-opens every marked port and sorts the results into an
 * outcome, and the USB identifier that scan asks for. They also cover RegionText's mapping of a
 * serial number's top four bits, and IdentifyUnit's open, flushes, serial request, region
 * comparison and close. Each case builds a fresh rig, so recorded calls never mix between cases.
 * The helpers read the library's call log to prove that each handle a successful open handed out
 * is closed exactly once, in the same order.
 */
#include "update/unit_discovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "build_settings.h"
#include "link/clock.h"
#include "link/result_codes.h"
#include "sim/fault_plan.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"

namespace vlx {
namespace {

using Call = sim::SimPortLibrary::Call;
using Kind = Call::Kind;

// A plain failure with no more specific kind; the scan counts a marked port that fails this way as
// a unit it cannot open (kNoneOpenable).
PortResult OpenFails() { return PortResult::Failed(PortFailure::kOther, EIO); }

// The library's calls of one kind, in order.
std::vector<Call> CallsOf(const sim::SimPortLibrary& ports, Kind kind) {
  // Keeps the library's order, so callers can compare sequences as well as counts.
  std::vector<Call> found;
  for (const Call& call : ports.Calls()) {
    if (call.kind == kind) found.push_back(call);
  }
  return found;
}

// The handles the closes were given, and those that the successful opens handed out.
std::vector<PortHandle> Closed(const sim::SimPortLibrary& ports) {
  std::vector<PortHandle> handles;
  for (const Call& call : CallsOf(ports, Kind::kClose)) handles.push_back(call.handle);
  return handles;
}
std::vector<PortHandle> Opened(const sim::SimPortLibrary& ports, std::int32_t port) {
  std::vector<PortHandle> handles;
  // Only opens reported as ok hand out a handle; failed opens are skipped so they cannot be
  // mistaken for handles that needed a close.
  for (const Call& call : CallsOf(ports, Kind::kOpen)) {
    if (call.ok && call.port == port) handles.push_back(call.handle);
  }
  return handles;
}

// A scan rig: the simulated unit behind its port library, with no port marked yet.
struct Scan {
  // Clearing the marks means a scan finds nothing unless the test marks a port, which NoMarkedPort
  // relies on.
  Scan() { ports.SetMarkedPorts({}); }
  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports{unit, clock};
};

// --- USB identifier --------------------------------------------------------------------------

TEST(UsbIdentifier, FourLowerCaseHexDigitsEach) {
  EXPECT_EQ(FormatUsbIdentifier(0x2F3A, 0x0801), u"2f3a-0801");
  EXPECT_EQ(FormatUsbIdentifier(0xABCD, 0x0001), u"abcd-0001");
  EXPECT_EQ(FormatUsbIdentifier(0x0000, 0xFFFF), u"0000-ffff");
}

TEST(UsbIdentifier, ScanAsksForTheBuildsVendorAndProduct0801) {
  char expected[16];
  // "%04x-%04x" always yields nine characters, which the comparison below widens one by one into
  // UTF-16.
  std::snprintf(expected, sizeof expected, "%04x-%04x", unsigned{settings::kUsbVendorId}, 0x0801u);
  Scan scan;
  FindUnitPort(scan.ports);
  const std::vector<Call> checks = CallsOf(scan.ports, Kind::kCheck);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].usb_id, std::u16string(expected, expected + 9));
  // The port table must reach CheckPort all zeros, so marks from an earlier scan cannot leak into
  // this one.
  EXPECT_TRUE(checks[0].table_zeroed);
}

// --- FindUnitPort --------------------------------------------------------------------------------

TEST(FindUnitPort, CheckPortFailureMeansNoneEvenWithMarks) {
  Scan scan;
  // The failure wins even though port 3 is marked: nothing is opened.
  scan.ports.SetCheckResult(PortResult::Failed(PortFailure::kScanFailed, EIO));
  scan.ports.SetMarkedPorts({3});
  const FindResult r = FindUnitPort(scan.ports);
  EXPECT_EQ(r.outcome, FindOutcome::kNoneFound);
  EXPECT_EQ(scan.ports.opens(), 0u);
}

TEST(FindUnitPort, NoMarkedPort) {
  Scan scan;
  EXPECT_EQ(FindUnitPort(scan.ports).outcome, FindOutcome::kNoneFound);
  EXPECT_EQ(scan.ports.opens(), 0u);
}

TEST(FindUnitPort, OneUnitIsTestOpenedAndClosed) {
  // Covers the lowest and highest port numbers and one in between, each in its own rig.
  for (const int port : {1, 17, 256}) {
    Scan scan;
    scan.ports.SetMarkedPorts({port});
    const FindResult r = FindUnitPort(scan.ports);
    EXPECT_EQ(r.outcome, FindOutcome::kOneFound) << port;
    EXPECT_EQ(r.port.number, port);
    const std::vector<Call> opens = CallsOf(scan.ports, Kind::kOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].port, port);
    // Queue sizes of 5120 bytes and a line speed of 19200; the same values are expected from the
    // identification open.
    EXPECT_EQ(opens[0].rx_queue, 5120);
    EXPECT_EQ(opens[0].tx_queue, 5120);
    EXPECT_EQ(opens[0].value, 19200);
    // The test-open's handle is closed once, and nothing is still open afterwards.
    EXPECT_EQ(Closed(scan.ports), Opened(scan.ports, port));
    EXPECT_EQ(scan.ports.open_ports(), 0u);
  }
}

TEST(FindUnitPort, OpenWithReservationIsNeitherCountedNorClosed) {
  Scan scan;
  scan.ports.SetMarkedPorts({3});
  // A positive open result counts as a reservation: the port is neither reported as a unit nor
  // closed, so it stays open.
  scan.ports.SetOpenResult(3, PortResult::Ok(1));
  EXPECT_EQ(FindUnitPort(scan.ports).outcome, FindOutcome::kNoneFound);
  EXPECT_EQ(scan.ports.opens(), 1u);
  EXPECT_TRUE(Closed(scan.ports).empty());
}

// A device that is there but refuses the open is a unit this user cannot reach; one that is
// not there (any more) is no unit at all.
TEST(FindUnitPort, FailedOpenIsNeitherCountedNorClosed) {
  // Refused opens (generic failure, no permission, busy) mean a unit is there but out of reach.
  // Not-found, no-such-port and gone mean no unit at all.
  const std::vector<std::pair<PortResult, FindOutcome>> cases{
      {OpenFails(), FindOutcome::kNoneOpenable},
      {PortResult::Failed(PortFailure::kNoPermission, EACCES), FindOutcome::kNoneOpenable},
      {PortResult::Failed(PortFailure::kBusy, EBUSY), FindOutcome::kNoneOpenable},
      {PortResult::Failed(PortFailure::kNotFound, ENOENT), FindOutcome::kNoneFound},
      {PortResult::Failed(PortFailure::kNoSuchPort), FindOutcome::kNoneFound},
      {PortResult::Failed(PortFailure::kGone, ENODEV), FindOutcome::kNoneFound},
  };
  for (const auto& [open, outcome] : cases) {
    SCOPED_TRACE(PortFailureText(open.failure()));
    Scan scan;
    scan.ports.SetMarkedPorts({3});
    scan.ports.SetOpenResult(3, open);
    EXPECT_EQ(FindUnitPort(scan.ports).outcome, outcome);
    EXPECT_TRUE(Closed(scan.ports).empty());
  }
}

// Port 3 is missing and port 4 refuses: the refusal decides the outcome, and both ports appear in
// the tried list.
TEST(FindUnitPort, AMissingDeviceBesideARefusingOneIsStillAnOpenFailure) {
  Scan scan;
  scan.ports.SetMarkedPorts({3, 4});
  scan.ports.SetOpenResult(3, PortResult::Failed(PortFailure::kNotFound, ENOENT));
  scan.ports.SetOpenResult(4, PortResult::Failed(PortFailure::kNoPermission, EACCES));
  const FindResult r = FindUnitPort(scan.ports);
  EXPECT_EQ(r.outcome, FindOutcome::kNoneOpenable);
  ASSERT_EQ(r.tried.size(), 2u);
}

TEST(FindUnitPort, TwoUnitsAreBothOpenedAndClosed) {
  Scan scan;
  scan.ports.SetMarkedPorts({2, 200});
  const FindResult r = FindUnitPort(scan.ports);
  EXPECT_EQ(r.outcome, FindOutcome::kSeveralFound);
  EXPECT_EQ(scan.ports.OpenedPorts(), (std::vector<std::int32_t>{2, 200}));
  ASSERT_EQ(Opened(scan.ports, 2).size(), 1u);
  ASSERT_EQ(Opened(scan.ports, 200).size(), 1u);
  // Closes follow the order of the opens: port 2's handle first, then port 200's.
  EXPECT_EQ(Closed(scan.ports), (std::vector<PortHandle>{Opened(scan.ports, 2)[0], Opened(scan.ports, 200)[0]}));
  EXPECT_EQ(scan.ports.open_ports(), 0u);
}

TEST(FindUnitPort, OnlyCleanOpensCountAndEveryMarkedPortIsTried) {
  Scan scan;
  // Port 5 fails generically, 9 opens cleanly, 12 opens with reservation 2, and 250 is busy. Only
  // 9 counts, so one clean open outranks the refusals, and only 9's handle is closed.
  scan.ports.SetMarkedPorts({5, 9, 12, 250});
  scan.ports.SetOpenResult(5, OpenFails());
  scan.ports.SetOpenResult(12, PortResult::Ok(2));
  scan.ports.SetOpenResult(250, PortResult::Failed(PortFailure::kBusy, EBUSY));
  const FindResult r = FindUnitPort(scan.ports);
  EXPECT_EQ(r.outcome, FindOutcome::kOneFound);
  EXPECT_EQ(r.port.number, 9);
  EXPECT_EQ(scan.ports.opens(), 4u);
  EXPECT_EQ(Closed(scan.ports), Opened(scan.ports, 9));
  EXPECT_EQ(Opened(scan.ports, 9).size(), 1u);
}

// --- RegionText and IdentifyUnit -------------------------------------------------------------------

TEST(RegionText, TopFourBits) {
  // Top nibble 3 gives US and 4 gives EU; every other nibble, 0..2 and 5..15, gives JP. For
  // example, 0x4ABCDEF0 shifted right by 28 is 4, so EU.
  const std::vector<std::pair<std::uint32_t, std::u16string>> cases = {
      {0x30000000, u"US"}, {0x3FFFFFFF, u"US"}, {0x40000000, u"EU"}, {0x4ABCDEF0, u"EU"},
      {0x00000000, u"JP"}, {0x10000000, u"JP"}, {0x2FFFFFFF, u"JP"}, {0x50000000, u"JP"},
      {0xF0000000, u"JP"}, {0xFFFFFFFF, u"JP"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(RegionText(serial), text) << std::hex << serial;
}

class Identify : public ::testing::Test {
 protected:
  // IdentifyUnit is handed this port directly; SetUp marks it as well.
  static constexpr std::uint16_t kPort = 42;

  void SetUp() override {
    ports.SetMarkedPorts({kPort});
    // The descriptor's region is what the unit's region is compared with.
    state.descriptor.region = u"EU";
  }

  IdentifyResult Run() { return IdentifyUnit(ports, clock, state, kPort); }

  void AddFault(const std::string& text) {
    sim::FaultParseResult parsed = sim::ParseFault(text);
    // A fault text that does not parse fails the test with the parser's message.
    ASSERT_TRUE(parsed.fault) << parsed.error;
    unit.faults().Add(*parsed.fault);
  }

  // Closed exactly once, with the handle it was opened with, and nothing left open.
  void ExpectClosedOnce() {
    const std::vector<PortHandle> opened = Opened(ports, kPort);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Closed(ports), opened);
    EXPECT_EQ(ports.open_ports(), 0u);
  }

  FakeClock clock;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports{unit, clock};
  SharedUpdateState state;
};

TEST_F(Identify, MatchingRegion) {
  unit.base_unit().SetSerialNumber(0x4012ABCD);
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kIdentified);
  EXPECT_EQ(r.serial_number, 0x4012ABCDu);
  EXPECT_EQ(r.region, u"EU");
  EXPECT_EQ(state.unit_port, kPort);
  const std::vector<Call> opens = CallsOf(ports, Kind::kOpen);
  ASSERT_EQ(opens.size(), 1u);
  // The shared state keeps the handle of the identification open.
  EXPECT_EQ(state.port_handle, opens[0].handle);
  EXPECT_EQ(opens[0].port, kPort);
  EXPECT_EQ(opens[0].rx_queue, 5120);
  EXPECT_EQ(opens[0].tx_queue, 5120);
  EXPECT_EQ(opens[0].value, 19200);
  ExpectClosedOnce();
}

TEST_F(Identify, SerialNumberRequestOnTheWireAfterOneFlushOfEachKind) {
  Run();
  ASSERT_EQ(ports.Writes().size(), 1u);
  // The serial number request exactly as written, byte for byte.
  EXPECT_EQ(ports.Writes()[0], (std::vector<std::uint8_t>{0x01, 0xEF, 0x00, 0x00, 0x00, 0xF0, 0x00}));
  // open, flush 0, flush 1, then the exchange's own flushes, the write ... and the close last.
  const std::vector<Call> calls = ports.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, Kind::kOpen);
  EXPECT_EQ(calls[1].kind, Kind::kFlush);
  // The value of a flush call is its selector: selector 0 first, then selector 1, both before
  // anything is written.
  EXPECT_EQ(calls[1].value, 0);
  EXPECT_EQ(calls[2].kind, Kind::kFlush);
  EXPECT_EQ(calls[2].value, 1);
  EXPECT_EQ(calls.back().kind, Kind::kClose);
}

TEST_F(Identify, OpenFailed) {
  ports.SetOpenResult(kPort, OpenFails());
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kOpenFailed);
  // The port is stored in the shared state before the open is tried, so it is there even after a
  // failed open; no flush, write or close follows.
  EXPECT_EQ(state.unit_port, kPort);  // recorded before the open
  EXPECT_TRUE(ports.Writes().empty());
  EXPECT_TRUE(CallsOf(ports, Kind::kFlush).empty());
  EXPECT_TRUE(Closed(ports).empty());
}

TEST_F(Identify, PositiveOpenCountsAsOpened) {
  // Unlike the scan, identification treats a positive open result as opened, and closes it like
  // any other.
  ports.SetOpenResult(kPort, PortResult::Ok(3));
  EXPECT_EQ(Run().outcome, IdentifyOutcome::kIdentified);
  ExpectClosedOnce();
}

// Answers that yield no serial number; the port is closed every time.
struct NoSerialCase {
  const char* name;
  std::string fault;  // on the serial number request
};

class NoSerial : public Identify, public ::testing::WithParamInterface<NoSerialCase> {};

TEST_P(NoSerial, ClosesAndReportsNoSerialNumber) {
  // Every case faults only the serial number request, so the open and the close still happen.
  AddFault("serial:" + GetParam().fault);
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, IdentifyOutcome::kNoSerialNumber);
  EXPECT_TRUE(r.region.empty());
  ExpectClosedOnce();
}

// Names the parameter in gtest's failure output.
void PrintTo(const NoSerialCase& c, std::ostream* os) { *os << c.name; }

// Cases: no data, 35 bytes (one short of 36), a refusal status, silence, and one byte more than
// kSerialReceiveArea.
INSTANTIATE_TEST_SUITE_P(
    Identify, NoSerial,
    ::testing::Values(NoSerialCase{"NoData", "undersize=0"},
                      NoSerialCase{"ThirtyFiveBytes", "undersize=35"},
                      NoSerialCase{"Refused", "status=0x15:oversize=36"},
                      NoSerialCase{"NoAnswer", "no-answer"},
                      NoSerialCase{"LargerThanReceiveArea",
                                   "oversize=" + std::to_string(kSerialReceiveArea + 1)}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Identify, NoAnswerTakesTheHeaderWaitOnTheFakeClock) {
  AddFault("serial:no-answer");
  EXPECT_EQ(Run().outcome, IdentifyOutcome::kNoSerialNumber);
  // Silence costs the header wait on the fake clock, expected between 5 and 7 seconds; real time
  // does not pass.
  EXPECT_GE(clock.Milliseconds(), 5000);
  EXPECT_LE(clock.Milliseconds(), 7000);
}

TEST_F(Identify, SerialNumberComesFromBytes32To35Only) {
  // The unit's answer starts with its model name and, made 40 bytes long, ends in zeros:
  // a serial number taken from anywhere else reads otherwise.
  unit.base_unit().SetSerialNumber(0x42345678);
  // A 40-byte answer: only bytes 32..35 give 0x42345678.
  AddFault("serial:oversize=40");
  const IdentifyResult r = Run();
  EXPECT_EQ(r.serial_number, 0x42345678u);
  EXPECT_EQ(r.outcome, IdentifyOutcome::kIdentified);
}

TEST_F(Identify, LargestAnswerThatFitsTheArea) {
  unit.base_unit().SetSerialNumber(0x40000000);
  // An answer of exactly kSerialReceiveArea bytes still identifies, while one byte more yields no
  // serial number.
  AddFault("serial:oversize=" + std::to_string(kSerialReceiveArea));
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
  // The nibble goes into the top four bits. For example, 3 gives 0x30123456, which reads as US.
  unit.base_unit().SetSerialNumber(c.region_code << 28 | 0x00123456u);
  state.descriptor.region = c.descriptor_region;
  const IdentifyResult r = Run();
  EXPECT_EQ(r.outcome, c.expected);
  EXPECT_EQ(r.serial_number, c.region_code << 28 | 0x00123456u);
  // Both matches and mismatches close the port once.
  ExpectClosedOnce();
}

// The comparison is exact: a different case, a stray space, a truncated or empty text, or a
// trailing CR each count as a mismatch.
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
