// The texts of a station row, from the string table in use (Qt-free, so that they are checked
// without a window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/history_setup.h"
#include "update/operator_messages.h"
#include "update/station_unit.h"

namespace vlx {

// The step column: the unit's state, with the step count while it is updated, or that it was
// unplugged once its run has ended.
std::u16string StationStepText(const StationUnitView& unit, const OperatorMessages& strings);
// The result column: the outcome, and for a failure its code with what the code means and what
// to try (or, without a code, what the single-unit dialog says of that failure).
std::u16string StationResultText(const StationUnitView& unit, const OperatorMessages& strings);
// "m:ss", rounded up to the second; empty when unknown.
std::u16string StationTimeLeftText(std::optional<std::int64_t> ms);
// The line above the rows: how many units succeeded, failed and were left alone.
std::u16string StationCountsText(std::size_t succeeded, std::size_t failed, std::size_t skipped,
                                 const OperatorMessages& strings);
// The line at the top while records wait for the factory database: how many, since when (the
// oldest one's time, UTC) and why; empty when none waits (the line goes away).
std::u16string StationFactoryText(const FactoryBacklog& backlog, const OperatorMessages& strings);
// "40012345", as the unit's label shows it (SerialNumberText); empty when not known.
std::u16string StationSerialText(std::optional<std::uint32_t> serial_number);

}  // namespace vlx
