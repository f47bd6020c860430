#include "station/station_texts.h"

#include "history/record_fields.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Joined(std::u16string first, const std::u16string& second) {
  if (second.empty()) return first;
  if (!first.empty()) first += u' ';
  return first + second;
}

}  // namespace

std::u16string StationStepText(const StationUnitView& unit, const OperatorMessages& strings) {
  switch (unit.state) {
    case StationUnitState::kWaiting: return strings.LoadResString(kStrStationWaiting);
    case StationUnitState::kIdentifying: return strings.LoadResString(kStrStationIdentifying);
    case StationUnitState::kUpdating:
      return strings.LoadResString(kStrStationUpdating) + u" " + DecimalText(unit.steps) + u"/" +
             DecimalText(unit.step_total);
    default: break;
  }
  if (!unit.present) return strings.LoadResString(kStrStationUnplugged);
  // Where a failed run stopped; a run that succeeded or was never made has nothing to count.
  if (unit.state != StationUnitState::kFailed) return {};
  return DecimalText(unit.steps) + u"/" + DecimalText(unit.step_total);
}

std::u16string StationResultText(const StationUnitView& unit, const OperatorMessages& strings) {
  switch (unit.state) {
    case StationUnitState::kSucceeded: return strings.LoadResString(kStrStationSucceeded);
    case StationUnitState::kSkipped: return strings.LoadResString(kStrStationSkipped);
    case StationUnitState::kAlreadyDone: return strings.LoadResString(kStrStationAlreadyDone);
    case StationUnitState::kFailed: {
      std::u16string text = strings.LoadResString(kStrStationFailed);
      if (unit.code) {
        text = Joined(text, strings.LoadResString(kStrStationCode) + u" " + DecimalText(*unit.code) + u":");
        text = Joined(text, strings.LoadResString(unit.explanation.meaning));
        return Joined(text, strings.LoadResString(unit.explanation.advice));
      }
      return Joined(text + u":", unit.message_id != 0 ? strings.LoadResString(unit.message_id) : u"");
    }
    default: return {};
  }
}

std::u16string StationTimeLeftText(std::optional<std::int64_t> ms) {
  if (!ms || *ms < 0) return {};
  const std::int64_t seconds = (*ms + 999) / 1000;
  const std::int64_t rest = seconds % 60;
  return Ascii(std::to_string(seconds / 60)) + u":" + (rest < 10 ? u"0" : u"") + Ascii(std::to_string(rest));
}

std::u16string StationSerialText(std::optional<std::uint32_t> serial_number) {
  if (!serial_number) return {};
  return Ascii(SerialNumberText(*serial_number));
}

}  // namespace vlx
