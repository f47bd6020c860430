// The simulated unit on a real pseudo-terminal: the serving loop of the tool, talked to
// through the POSIX port library as the updater talks to a real unit. Real time on the line
// and at the unit; the updater's pauses between requests are a tenth as long where their
// length is not the point (tests/common/quick_clock.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "link/frame.h"
#include "link/result_codes.h"
#include "support/served_unit.h"
#include "support/sim_rig.h"
#include "tests/common/quick_clock.h"
#include "update/unit_discovery.h"
#include "update/update_sequence.h"

namespace vlx::simtest {
namespace {

const Bytes kSerialRequest = Hex("01 EF 00 00 00");

// The updater's engine on a device path, as the programs run it: the POSIX port library, the
// real clock with its pauses divided by `pause_divisor`, and a US image of blocks 0 to
// end_block - 1 loaded.
struct UpdaterOnDevice {
  UpdaterOnDevice(std::string device_path, int end_block, int pause_divisor = 10)
      : device(std::move(device_path)), clock(pause_divisor) {
    state.descriptor.region = u"US";
    state.descriptor.first_block = 0;
    state.descriptor.end_block = end_block;
    state.firmware_image = image;
    state.image_loaded = true;
    const auto sums = BlockSums(image);
    std::copy(sums.begin(), sums.end(), state.block_sums.begin());
  }
  // The device as the one candidate, then the unit's serial number and region.
  void FindAndIdentify() {
    const FindResult found = FindUnitPort(ports, std::vector<std::string>{device});
    ASSERT_EQ(found.outcome, FindOutcome::kOneFound);
    ASSERT_EQ(IdentifyUnit(ports, clock, state, found.port).outcome, IdentifyOutcome::kIdentified);
  }

  std::string device;
  const Bytes image = TestImage(3);
  PosixPortLibrary ports;
  test::QuickClock clock;
  SilentMessages messages;
  test::MemoryProgramFiles files{u"/nowhere"};
  UpdateServices services{ports, clock, messages, files};
  SharedUpdateState state;
};

void AddFault(sim::SimulatedUnit& unit, const std::string& text) {
  auto parsed = sim::ParseFault(text);
  ASSERT_TRUE(parsed.fault) << parsed.error;
  unit.faults().Add(*parsed.fault);
}

TEST(PtyServe, IdentificationAndAWholeUpdate) {
  ServedUnit served;
  served.unit.base_unit().SetRegionCode(3);
  served.unit.rf_module().SetBootFlag(1);
  ASSERT_TRUE(served.Start());

  UpdaterOnDevice updater(served.Path(), 9);
  ASSERT_NO_FATAL_FAILURE(updater.FindAndIdentify());
  EXPECT_EQ(RunUpdateSequence(updater.services, updater.state), 7);
  EXPECT_EQ(updater.state.boot_flag, 1);
  served.Stop();

  const sim::RfModule& rf = served.unit.rf_module();
  for (std::size_t i = 0; i < 4; ++i) {
    const auto block = rf.Block(4 + i);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), updater.image.begin() + static_cast<std::ptrdiff_t>(i * 1024)));
  }
  EXPECT_EQ(rf.BlockSum(8), updater.state.block_sums[8]);
  EXPECT_EQ(rf.active_bank(), 1);
  EXPECT_EQ(rf.boot_flag(), 0);
  // The identification and the update: two connections that carried requests.
  EXPECT_EQ(served.unit.sessions(), 2u);
  EXPECT_TRUE(served.unit.base_unit().closing_code().has_value());
}

struct PtyFault {
  const char* fault;  // applied to exchange N, the N-th case
  bool pass_through;
  std::int32_t result;
};

TEST(PtyServe, LineFaultsReachTheUpdaterAsTheyWereSet) {
  const std::vector<PtyFault> cases{
      {"status=0x09", false, kErrStatus09},     {"status=0x0F", false, kErrStatus0F},
      {"status=0x15", false, kErrStatusNak},    {"status=0x33", false, kErrStatusOther},
      {"bad-sum", false, kErrSum},              {"wrong-command", false, kErrCommandByte},
      {"short", false, kErrSum},                {"long-length", false, kErrSum},
      {"noise", false, kErrStartByte},          {"undersize", false, 8},
      {"oversize", false, 3000},                {"inner-status", true, 7},
      {"oversize=2100", true, kErrAnswerTooLarge},
  };
  ServedUnit served;
  // Exchange 1 is the update mode that every pass-through case needs first.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    AddFault(served.unit, "exchange=" + std::to_string(i + 2) + ":" + cases[i].fault);
  }
  ASSERT_TRUE(served.Start());
  PtyClient client(served.Path());
  ASSERT_TRUE(client.open());
  Bytes receive(4000);
  ASSERT_EQ(ExchangeFrame(client.io(), Hex("01 9D 00 00 00"), receive), 0);
  for (const PtyFault& c : cases) {
    const std::int32_t result =
        c.pass_through ? ExchangeRfFrame(client.io(), Hex("01 70 00 04 00 00 06 00 00"), receive)
                       : ExchangeFrame(client.io(), kSerialRequest, receive);
    EXPECT_EQ(result, c.result) << c.fault;
  }
  client.Close();
  served.Stop();
  EXPECT_EQ(served.unit.exchanges(), cases.size() + 1);
}

TEST(PtyServe, NoAnswerAndAVanishingUnit) {
  ServedUnit served;
  AddFault(served.unit, "exchange=1:no-answer");
  AddFault(served.unit, "exchange=2:vanish=20");
  ASSERT_TRUE(served.Start());
  const std::string first_path = served.Path();
  {
    PtyClient client(first_path);
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), kErrNoAnswer);
    // 20 of the 43 bytes, then the pseudo-terminal is gone.
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), kErrSum);
    for (int i = 0; i < 300 && served.Paths().size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(served.Paths().size(), 2u);
    // The old device is hung up: the next exchange fails before anything is sent.
    const std::int32_t after = ExchangeFrame(client.io(), kSerialRequest, receive);
    EXPECT_TRUE(after == kErrFlushFailed || after == kErrWriteFailed) << after;
  }
  // The unit came back on a new pseudo-terminal and serves as before.
  {
    PtyClient client(served.Path());
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 36);
  }
  served.Stop();
  EXPECT_EQ(served.unit.sessions(), 2u);
  const auto exchanges = served.unit.transcript().Exchanges();
  ASSERT_EQ(exchanges.size(), 3u);
  EXPECT_TRUE(exchanges[1]->vanished);
  EXPECT_EQ(exchanges[1]->answer_size, 20u);
}

TEST(PtyServe, EndsAfterTheSessionsAskedForAndCountsOnlyConnectionsWithRequests) {
  ServedUnit served;
  ASSERT_TRUE(served.Start(2));
  { PtyClient test_open(served.Path()); }  // the discovery's test-open: no request
  // Each opens right after the last one closed: the server still tells them apart.
  for (int session = 0; session < 2; ++session) {
    PtyClient client(served.Path());
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 36);
  }
  EXPECT_TRUE(served.WaitForEnd(3000));
  EXPECT_EQ(served.Stop(), sim::UnitServer::Outcome::kSessionsDone);
  EXPECT_EQ(served.unit.sessions(), 2u);
}

// Served for days without --transcript, the unit keeps none of its exchanges once they are
// logged; the counts stay.
TEST(PtyServe, KeepsNoTranscriptWhenNoneIsAskedFor) {
  ServedUnit served;
  served.unit.KeepTranscript(false);
  ASSERT_TRUE(served.Start(1));
  {
    PtyClient client(served.Path());
    ASSERT_TRUE(client.open());
    Bytes receive(100);
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 36);
    EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 36);
  }
  EXPECT_TRUE(served.WaitForEnd(3000));
  served.Stop();
  EXPECT_EQ(served.unit.exchanges(), 2u);
  EXPECT_EQ(served.unit.sessions(), 1u);
  EXPECT_TRUE(served.unit.transcript().entries().empty());
}

// Another process opens and closes the device during a run: its opens may merge with the
// updater's (the system merges identical consecutive events), so counting them would take its
// close for the updater's and end the session mid-run.
TEST(PtyServe, AThirdPartyOpeningAndClosingTheDeviceDoesNotEndTheSession) {
  ServedUnit served;
  served.unit.base_unit().SetRegionCode(3);
  ASSERT_TRUE(served.Start());

  // The updater's true pauses: the run must still be under way when the third party comes.
  UpdaterOnDevice updater(served.Path(), 10, 1);
  ASSERT_NO_FATAL_FAILURE(updater.FindAndIdentify());
  SharedUpdateState& state = updater.state;

  std::int32_t result = 0;
  std::thread run([&] { result = RunUpdateSequence(updater.services, state); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the run is under way
  // Two opens back to back (one event), then a close at a time, each seen on its own.
  const int first = ::open(served.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  const int second = ::open(served.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (first >= 0) ::close(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (second >= 0) ::close(second);
  run.join();
  served.Stop();
  ASSERT_GE(first, 0) << "the device could not be opened beside the updater";
  ASSERT_GE(second, 0);

  EXPECT_EQ(result, 7);
  EXPECT_TRUE(state.findings.empty()) << FindingText(state.findings.front());
  EXPECT_EQ(served.unit.rf_module().swaps(), 1u);
  // The identification and the update: the third party's opens started no session.
  EXPECT_EQ(served.unit.sessions(), 2u);
}

TEST(PtyServe, LineSpeedEmulationPacesTheAnswer) {
  ServedUnit served;
  served.unit.timing().emulate_line = true;
  AddFault(served.unit, "serial:oversize=1920");  // 1927 bytes: about a second at 19200 baud
  ASSERT_TRUE(served.Start());
  PtyClient client(served.Path());
  ASSERT_TRUE(client.open());
  Bytes receive(2000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ExchangeFrame(client.io(), kSerialRequest, receive), 1920);
  const auto took = std::chrono::steady_clock::now() - start;
  client.Close();
  served.Stop();
  // Not a timing assertion on the code under test's speed: the emulation's whole purpose is
  // that the answer cannot come faster than the line carries it.
  EXPECT_GE(took, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace vlx::simtest
