// What a station row says: the result of a failure names its code with the code's meaning and
// advice (or the dialog's sentence when there is no code), and the step column tells an
// unplugged unit from one still there.
#include "station/station_texts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "tests/common/numbered_strings.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::NumberedStrings;

std::u16string Id(std::uint32_t id) { return test::NumberedText(id); }

TEST(StationTextsTest, ResultSaysWhatHappenedAndForAFailureWhatToDo) {
  NumberedStrings strings;
  StationUnitView unit;
  struct Case {
    StationUnitState state;
    std::optional<std::int32_t> code;
    std::uint32_t message_id;
    std::u16string text;
  };
  const CodeExplanation nak = ExplainCode(-24);
  for (const Case& c : {
           Case{StationUnitState::kWaiting, {}, 0, u""},
           Case{StationUnitState::kUpdating, {}, 0, u""},
           Case{StationUnitState::kSucceeded, {}, 0, Id(kStrStationSucceeded)},
           Case{StationUnitState::kSkipped, {}, kStrWrongRegion, Id(kStrStationSkipped)},
           Case{StationUnitState::kAlreadyDone, {}, 0, Id(kStrStationAlreadyDone)},
           Case{StationUnitState::kFailed, -24, 0,
                Id(kStrStationFailed) + u" " + Id(kStrStationCode) + u" -24: " + Id(nak.meaning) + u" " + Id(nak.advice)},
           Case{StationUnitState::kFailed, {}, kStrNoSerialNumber, Id(kStrStationFailed) + u": " + Id(kStrNoSerialNumber)},
       }) {
    unit.state = c.state;
    unit.code = c.code;
    unit.explanation = c.code ? ExplainCode(*c.code) : CodeExplanation{};
    unit.message_id = c.message_id;
    EXPECT_EQ(StationResultText(unit, strings), c.text) << static_cast<int>(c.state);
  }
}

// A success that warned (the unit may still run its old firmware) says how many warnings, in
// the words the history's table uses; a plain success stays plain.
TEST(StationTextsTest, ASuccessThatWarnedSaysHowManyWarnings) {
  class Words final : public OperatorMessages {
   public:
    std::u16string LoadResString(std::uint32_t id) const override {
      if (id == kStrStationSucceeded) return u"Succeeded";
      if (id == kStrHistoryOneWarning) return u"%1, 1 warning";
      if (id == kStrHistoryWarnings) return u"%1, %2 warnings";
      return test::NumberedText(id);
    }
    std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return IDOK; }
  } words;
  StationUnitView unit;
  unit.state = StationUnitState::kSucceeded;
  for (const auto& [warnings, text] : {std::pair<std::size_t, std::u16string>{0, u"Succeeded"},
                                       {1, u"Succeeded, 1 warning"},
                                       {5, u"Succeeded, 5 warnings"}}) {
    unit.warnings = warnings;
    EXPECT_EQ(StationResultText(unit, words), text) << warnings;
  }
}

TEST(StationTextsTest, StepShowsTheCountWhileUpdatingAndAnUnpluggedUnitOnceEnded) {
  NumberedStrings strings;
  StationUnitView unit;
  unit.steps = 12;
  unit.step_total = 68;
  unit.state = StationUnitState::kUpdating;
  EXPECT_EQ(StationStepText(unit, strings), Id(kStrStationUpdating) + u" 12/68");
  unit.present = false;  // unplugged mid-run: the run has not noticed yet
  EXPECT_EQ(StationStepText(unit, strings), Id(kStrStationUpdating) + u" 12/68");
  unit.state = StationUnitState::kFailed;
  EXPECT_EQ(StationStepText(unit, strings), Id(kStrStationUnplugged));
  unit.present = true;
  EXPECT_EQ(StationStepText(unit, strings), u"12/68");
  unit.state = StationUnitState::kSucceeded;
  EXPECT_EQ(StationStepText(unit, strings), u"");
}

TEST(StationTextsTest, TimeLeftAndSerialNumbers) {
  EXPECT_EQ(StationTimeLeftText(std::nullopt), u"");
  EXPECT_EQ(StationTimeLeftText(0), u"0:00");
  EXPECT_EQ(StationTimeLeftText(1), u"0:01");  // rounded up: never "0:00" while work is left
  EXPECT_EQ(StationTimeLeftText(65'000), u"1:05");
  EXPECT_EQ(StationTimeLeftText(3'600'000), u"60:00");
  EXPECT_EQ(StationSerialText(std::nullopt), u"");
  EXPECT_EQ(StationSerialText(0x4001ABCDu), u"4001ABCD");
  EXPECT_EQ(StationSerialText(0x5u), u"00000005");
}

}  // namespace
}  // namespace vlx
