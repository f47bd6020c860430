#include "station/station_rows.h"

#include <algorithm>
#include <utility>

#include "history/utf8_text.h"
#include "station/station_texts.h"

namespace vlx {
namespace {

// What a row's numbers are made of; everything else of the row is its state.
bool OnlyNumbersDiffer(const StationRow& shown, const StationRow& now) {
  if (shown.colour != now.colour) return false;
  for (std::size_t c = 0; c < kStationColumnCount; ++c) {
    if (c == kStationStep || c == kStationTimeLeft) continue;
    if (shown.cells[c] != now.cells[c]) return false;
  }
  // The step column holds the state's word too: a change of state is never held back.
  return shown.unit.state == now.unit.state && shown.unit.present == now.unit.present;
}

bool SameRow(const StationRow& a, const StationRow& b) {
  return a.cells == b.cells && a.progress == b.progress && a.colour == b.colour && a.unit.state == b.unit.state &&
         a.unit.present == b.unit.present;
}

}  // namespace

std::optional<std::uint32_t> StationRowColour(StationUnitState state) {
  switch (state) {
    case StationUnitState::kSucceeded:
    case StationUnitState::kAlreadyDone: return 0xC8F0C8;
    case StationUnitState::kFailed: return 0xF4C0C0;
    case StationUnitState::kSkipped: return 0xD8D8D8;
    default: return std::nullopt;
  }
}

std::u16string StationRows::CachedStrings::LoadResString(std::uint32_t id) const {
  auto it = texts_.find(id);
  if (it == texts_.end()) it = texts_.emplace(id, strings_.LoadResString(id)).first;
  return it->second;
}

StationRows::StationRows(const OperatorMessages& strings, UnitOrder order)
    : strings_(strings), order_(std::move(order)) {}

StationRow StationRows::MakeRow(const StationUnitView& unit) const {
  StationRow row;
  row.unit = unit;
  row.cells[kStationDevice] = Utf16(unit.device);
  row.cells[kStationUsbSerial] = Utf16(unit.usb_serial);
  row.cells[kStationSerial] = StationSerialText(unit.serial_number);
  row.cells[kStationRegion] = unit.region;
  row.cells[kStationStep] = StationStepText(unit, strings_);
  row.cells[kStationTimeLeft] = StationTimeLeftText(unit.ms_left);
  row.cells[kStationResult] = StationResultText(unit, strings_);
  row.progress = unit.progress;
  row.colour = StationRowColour(unit.state);
  return row;
}

StationFrame StationRows::Next(const StationSnapshot& snapshot, std::int64_t now_ms) {
  StationFrame frame;
  std::vector<const StationUnitView*> units;
  units.reserve(snapshot.units.size());
  for (const StationUnitView& unit : snapshot.units) units.push_back(&unit);
  std::stable_sort(units.begin(), units.end(),
                   [this](const StationUnitView* a, const StationUnitView* b) { return order_(a->device, b->device); });

  frame.layout = units.size() != rows_.size();
  for (std::size_t i = 0; !frame.layout && i < units.size(); ++i) frame.layout = units[i]->device != rows_[i].unit.device;
  if (frame.layout) {
    rows_.clear();
    for (const StationUnitView* unit : units) rows_.push_back(MakeRow(*unit));
    drawn_ms_.assign(rows_.size(), now_ms);
  } else {
    for (std::size_t i = 0; i < units.size(); ++i) {
      StationRow row = MakeRow(*units[i]);
      StationRow& shown = rows_[i];
      if (SameRow(shown, row)) continue;
      // Numbers alone wait until the row's last drawing is old enough; the newest are drawn.
      if (OnlyNumbersDiffer(shown, row) && now_ms - drawn_ms_[i] < kNumbersMs) continue;
      shown = std::move(row);
      drawn_ms_[i] = now_ms;
      frame.changed.push_back(i);
    }
  }

  StationCounts counts;
  for (const StationRow& row : rows_) {
    switch (row.unit.state) {
      case StationUnitState::kSucceeded: ++counts.succeeded; break;
      case StationUnitState::kFailed: ++counts.failed; break;
      case StationUnitState::kSkipped:
      case StationUnitState::kAlreadyDone: ++counts.skipped; break;
      default: break;
    }
  }
  frame.counts_changed = counts != counts_ || frame.layout;
  counts_ = counts;
  return frame;
}

std::optional<std::string> StationRows::DeviceAt(std::size_t index) const {
  if (index >= rows_.size()) return std::nullopt;
  return rows_[index].unit.device;
}

const StationRow* StationRows::Find(const std::string& device) const {
  for (const StationRow& row : rows_) {
    if (row.unit.device == device) return &row;
  }
  return nullptr;
}

}  // namespace vlx
