#include "update/station_unit.h"

namespace vlx {

std::optional<std::int64_t> EstimateMsLeft(std::int32_t done, std::int32_t total, std::int64_t elapsed_ms) {
  if (done >= total) return 0;
  if (done <= 0 || elapsed_ms < 0) return std::nullopt;
  const std::int64_t remaining = static_cast<std::int64_t>(total) - done;
  // Rounded up: a last second shown as 0 would read as finished.
  return (elapsed_ms * remaining + done - 1) / done;
}

}  // namespace vlx
