// The unit answers the protocol's worked examples byte for byte, through the link's own
// exchanges over the in-process port library.
#include <gtest/gtest.h>

#include "link/frame.h"
#include "sim/commands.h"
#include "support/sim_rig.h"
#include "update/unit_discovery.h"

namespace vlx::simtest {
namespace {

TEST(WorkedExamples, SerialNumberRequestAndItsAnswer) {
  SimRig rig;
  rig.unit.base_unit().SetSerialNumber(0x4ABCDEF0);
  rig.Open();

  Bytes data;
  ASSERT_EQ(rig.Exchange(Hex("01 EF 00 00 00"), &data), 36);
  EXPECT_EQ(rig.ports.Writes().back(), Hex("01 EF 00 00 00 F0 00"));
  EXPECT_EQ(Bytes(data.begin() + 32, data.end()), Hex("F0 DE BC 4A"));
  // Header, 36 data bytes ("VLX880GW", zeros, the serial number low byte first) and the sum.
  EXPECT_EQ(rig.ports.Replies().back(),
            Hex("01 EF 06 24 00 56 4C 58 38 38 30 47 57 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                "00 00 00 00 00 00 00 00 F0 DE BC 4A 26 06"));
}

TEST(WorkedExamples, PassThroughTestModeAndBootFlagQuery) {
  SimRig rig;
  rig.unit.rf_module().SetBootFlag(1);
  rig.Open();
  ASSERT_EQ(rig.Exchange(Hex("01 9D 00 00 00")), 0);
  EXPECT_EQ(rig.ports.Replies().back(), Hex("01 9D 06 00 00 A4 00"));

  ASSERT_EQ(rig.ExchangeRf(Hex("01 70 00 04 00 00 06 00 00")), 7);
  EXPECT_EQ(rig.ports.Writes().back(), Hex("01 9D 02 0B 00 01 70 00 04 00 00 06 00 00 7B 00 A1 01"));
  EXPECT_EQ(rig.ports.Replies().back(), Hex("01 9D 06 07 00 01 70 06 00 00 77 00 99 01"));

  Bytes data;
  ASSERT_EQ(rig.ExchangeRf(Hex("01 D7 00 04 00 00 00 00 00"), &data), 11);
  EXPECT_EQ(rig.ports.Writes().back(), Hex("01 9D 02 0B 00 01 D7 00 04 00 00 00 00 00 DC 00 63 02"));
  EXPECT_EQ(rig.ports.Replies().back(),
            Hex("01 9D 06 0B 00 01 D7 06 04 00 00 00 00 01 E3 00 75 02"));
  EXPECT_EQ(data, Hex("00 00 00 01"));  // byte 2: valid; byte 3: the boot flag
}

TEST(WorkedExamples, VerifyRequestForBlock8) {
  SimRig rig;
  rig.Open();
  rig.Exchange(Hex("01 9D 00 00 00"));
  rig.ExchangeRf(Hex("01 70 00 04 00 00 06 00 00"));
  rig.ExchangeRf(Hex("01 D0 00 04 00 00 04 03 09"));
  ASSERT_EQ(rig.ExchangeRf(Hex("01 DC 08 04 00 A0 F3 01 00")), 11);
  const Bytes line = rig.ports.Writes().back();
  // The inner frame inside the pass-through frame, with its own sum.
  EXPECT_EQ(Bytes(line.begin() + 5, line.end() - 2), Hex("01 DC 08 04 00 A0 F3 01 00 7D 02"));
  // Erased flash sums to 0x3FC00, not 0x1F3A0: refused inside a well-formed answer.
  EXPECT_EQ(rig.unit.transcript().Exchanges().back()->inner_status, 0x15);
}

struct RegionCase {
  std::uint8_t code;
  const char16_t* region;
};

TEST(WorkedExamples, RegionCodeInTheTopFourBitsOfTheSerialNumber) {
  for (const RegionCase c : {RegionCase{3, u"US"}, RegionCase{4, u"EU"}, RegionCase{0, u"JP"},
                             RegionCase{1, u"JP"}, RegionCase{2, u"JP"}, RegionCase{15, u"JP"}}) {
    SimRig rig;
    rig.unit.base_unit().SetSerialNumber(0x0123ABCD);
    rig.unit.base_unit().SetRegionCode(c.code);
    SharedUpdateState state;
    state.descriptor.region = c.region;
    const IdentifyResult result = IdentifyUnit(rig.ports, rig.clock, state, static_cast<std::uint16_t>(rig.ports.unit_port()));
    EXPECT_EQ(result.outcome, IdentifyOutcome::kIdentified) << int(c.code);
    EXPECT_EQ(result.serial_number, (0x0123ABCDu & 0x0FFFFFFFu) | (std::uint32_t{c.code} << 28));
    EXPECT_EQ(result.region, c.region);
    EXPECT_EQ(rig.ports.open_ports(), 0u);
  }
}

}  // namespace
}  // namespace vlx::simtest
