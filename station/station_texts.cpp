#include "station/station_texts.h"

#include "history/record_fields.h"
#include "history/utf8_text.h"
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
    case StationUnitState::kSucceeded: {
      // A success that warned says so, in the words the history's table uses.
      const std::u16string succeeded = strings.LoadResString(kStrStationSucceeded);
      if (unit.warnings == 0) return succeeded;
      if (unit.warnings == 1) return FillPlaceholders(strings.LoadResString(kStrHistoryOneWarning), {succeeded});
      return FillPlaceholders(strings.LoadResString(kStrHistoryWarnings), {succeeded, Ascii(std::to_string(unit.warnings))});
    }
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

std::u16string StationCountsText(std::size_t succeeded, std::size_t failed, std::size_t skipped,
                                 const OperatorMessages& strings) {
  return FillPlaceholders(strings.LoadResString(kStrStationCounts),
                          {Ascii(std::to_string(succeeded)), Ascii(std::to_string(failed)), Ascii(std::to_string(skipped))});
}

std::u16string StationFactoryText(const FactoryBacklog& backlog, const OperatorMessages& strings) {
  if (backlog.count <= 0) return {};
  // "2026-12-17T19:58:01.123Z" as "2026-12-17 19:58:01 UTC", as the listing of the history
  // finds the record.
  std::string since = backlog.oldest_utc.substr(0, 19);
  if (since.size() > 10 && since[10] == 'T') since[10] = ' ';
  if (!since.empty()) since += " UTC";
  std::u16string text = FillPlaceholders(strings.LoadResString(kStrStationFactoryWaiting),
                                         {Ascii(std::to_string(backlog.count)), Utf16(since)});
  return Joined(text, Utf16(backlog.reason));
}

std::u16string StationSerialText(std::optional<std::uint32_t> serial_number) {
  if (!serial_number) return {};
  return Ascii(SerialNumberText(*serial_number));
}

}  // namespace vlx
