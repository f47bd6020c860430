// How the options of a simulator serving several units become each unit's own: lists split
// per unit, serial numbers counted up, faults kept for the unit they name, files apart.
#include <gtest/gtest.h>

#include <string>

#include "sim/base_unit.h"
#include "sim/tool/sim_options.h"

namespace vlx::sim {
namespace {

TEST(UnitOptions, EachUnitGetsItsOwnValuesFaultsAndFiles) {
  SimOptions options;
  options.units = 3;
  options.region = "EU,US,EU";
  options.boot_flag = "1";
  options.faults = {"unit=2:verify:block=9:status=0x15", "exchange=5:no-answer"};
  options.state = "/tmp/state.json";
  options.link = "/tmp/vlx";

  std::string error;
  const SimOptions second = OptionsForUnit(options, 2, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(second.units, 1u);
  EXPECT_EQ(second.region, "US");
  EXPECT_EQ(second.boot_flag, "1");
  EXPECT_EQ(second.serial, "0x40012346");  // the default, counted up from unit 1
  EXPECT_EQ(second.faults, (std::vector<std::string>{"unit=2:verify:block=9:status=0x15", "exchange=5:no-answer"}));
  EXPECT_EQ(second.state, "/tmp/state.json.2");
  EXPECT_EQ(second.link, "/tmp/vlx.2");

  const SimOptions third = OptionsForUnit(options, 3, error);
  EXPECT_EQ(third.region, "EU");
  EXPECT_EQ(third.faults, (std::vector<std::string>{"exchange=5:no-answer"}));

  options.serial = "0x40000010,0x30000020,0x40000030";
  EXPECT_EQ(OptionsForUnit(options, 3, error).serial, "0x40000030");
  options.serial = "0x40000010";
  EXPECT_EQ(OptionsForUnit(options, 3, error).serial, "0x40000012");
  EXPECT_EQ(error, "");

  // One unit: unchanged, whatever it lists.
  SimOptions single;
  single.state = "/tmp/state.json";
  EXPECT_EQ(OptionsForUnit(single, 1, error).state, "/tmp/state.json");
}

}  // namespace
}  // namespace vlx::sim
