// How the options of a simulator serving several units become each unit's own: lists split
// per unit, serial numbers counted up, faults kept for the unit they name, files apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// What no unit could serve is refused with its reason, before any unit starts: serial numbers
// counted into another region or past 32 bits, and faults for units that are not there
// (with one unit as with several).
TEST(UnitOptions, RefusesWhatNoUnitCouldServe) {
  struct Case {
    std::uint32_t units;
    std::string serial;
    std::vector<std::string> faults;
    const char* reason;  // empty: accepted
  };
  const Case cases[] = {
      {3, "0x4FFFFFFD", {}, ""},                          // the last number of the region, reached
      {3, "0x4FFFFFFE", {}, "cross into another region"},  // one past it
      {2, "0xFFFFFFFF", {}, "run past 0xFFFFFFFF"},
      {64, "0x40000000", {}, ""},
      {2, "0x10000000,0x4FFFFFFF", {}, ""},  // listed numbers are taken as they stand
      {3, "", {"unit=3:no-answer"}, ""},
      {3, "", {"unit=4:no-answer"}, "names unit 4, but only 3 units are served"},
      {1, "", {"unit=2:no-answer"}, "names unit 2, but only 1 unit is served"},
      {1, "", {"unit=1:no-answer"}, ""},
  };
  for (const Case& c : cases) {
    SimOptions options;
    options.units = c.units;
    options.serial = c.serial;
    options.faults = c.faults;
    std::string error;
    for (std::uint32_t unit = 1; unit <= c.units; ++unit) OptionsForUnit(options, unit, error);
    if (*c.reason == '\0') {
      EXPECT_EQ(error, "") << c.serial << " " << c.units;
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace vlx::sim
