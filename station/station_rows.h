// What the station's window shows of its units, as rows of texts, and what changed since the
// last frame: the cost model every window layer draws by. A unit's change redraws that unit's
// row and nothing else; a change of numbers only (steps, progress, time left) is drawn at most
// every kNumbersMs per row, which is what a person can follow; only rows that come, go or move
// lay the table out again. Platform-free: a window layer only draws the rows it is told of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "station/unit_order.h"
#include "update/operator_messages.h"
#include "update/station_unit.h"

namespace vlx {

enum StationColumn : std::uint8_t {
  kStationDevice,
  kStationUsbSerial,
  kStationSerial,
  kStationRegion,
  kStationStep,
  kStationProgress,  // drawn as a bar from StationRow::progress; its text is empty
  kStationTimeLeft,
  kStationResult,
  kStationColumnCount
};

struct StationRow {
  StationUnitView unit;  // what the texts were made from (the buttons look at its state)
  std::array<std::u16string, kStationColumnCount> cells;
  std::int32_t progress = 0;             // 0..100
  std::optional<std::uint32_t> colour;   // 0xRRGGBB background; none: the table's own
};

// How the units' last runs ended, for the line above the rows.
struct StationCounts {
  std::size_t succeeded = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;  // of another region, or already done this session: left alone
  friend bool operator==(const StationCounts&, const StationCounts&) = default;
};

struct StationFrame {
  bool layout = false;               // rows came, went or moved: draw every row, lay out again
  std::vector<std::size_t> changed;  // otherwise the rows to draw again, by index
  bool counts_changed = false;
};

class StationRows {
 public:
  // At most this often a row is drawn again while only its numbers change.
  static constexpr std::int64_t kNumbersMs = 500;

  // `strings` gives the texts (looked up once each) and must outlive the object; `order` puts
  // the rows in order.
  StationRows(const OperatorMessages& strings, UnitOrder order);

  // Takes the engine's `snapshot`, made at `now_ms` (any monotonic clock), and says what to draw.
  StationFrame Next(const StationSnapshot& snapshot, std::int64_t now_ms);

  const std::vector<StationRow>& rows() const { return rows_; }
  const StationCounts& counts() const { return counts_; }
  // The device of row `index`; none past the last row.
  std::optional<std::string> DeviceAt(std::size_t index) const;
  const StationRow* Find(const std::string& device) const;

 private:
  // The strings a row uses, each looked up once: a frame makes no lookup of its own.
  class CachedStrings final : public OperatorMessages {
   public:
    explicit CachedStrings(const OperatorMessages& strings) : strings_(strings) {}
    std::u16string LoadResString(std::uint32_t id) const override;
    std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return 0; }

   private:
    const OperatorMessages& strings_;
    mutable std::map<std::uint32_t, std::u16string> texts_;
  };

  StationRow MakeRow(const StationUnitView& unit) const;

  CachedStrings strings_;
  UnitOrder order_;
  std::vector<StationRow> rows_;
  std::vector<std::int64_t> drawn_ms_;  // when each row was last drawn
  StationCounts counts_;
};

// The background of a row in `state`: green for success, red for failure, grey for a unit
// left alone; none (the table's own) otherwise.
std::optional<std::uint32_t> StationRowColour(StationUnitState state);

}  // namespace vlx
