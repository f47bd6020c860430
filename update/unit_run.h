// One unit's run from its port to its report, as a batch and the production station make it:
// identification (serial-number request only, with the region check), then the update
// sequence. Each unit has its own SharedUpdateState; what another thread may read while the
// run goes on is published through a UnitRunTrack.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/port_library.h"
#include "update/update_controller.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace vlx {

// Where a unit's run is.
enum class UnitPhase : std::uint8_t { kWaiting, kIdentifying, kUpdating, kDone };

// What the caller may read of a running unit.
struct UnitProgress {
  UnitPhase phase = UnitPhase::kWaiting;
  std::int32_t steps = 0;
  std::int32_t step_total = 0;
  std::optional<std::uint32_t> serial_number;  // once the unit told it
  std::u16string region;                       // with the serial number
};

// How one unit's run ended. `run` is filled as the single run's report is.
struct UnitReport {
  RunReport run;
  std::optional<std::uint32_t> serial_number;
};

// Written by the run's worker, read by anyone (relaxed: each value stands alone; the report
// is handed over by the finished flag, with release and acquire).
class UnitRunTrack {
 public:
  // The run's very last touch of what it shares: its phase is done and its report complete.
  void Finish() {
    SetPhase(UnitPhase::kDone);
    finished_.store(true, std::memory_order_release);
  }
  // True once Finish() was called: only then may another thread read the run's report.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  void SetPhase(UnitPhase phase) { phase_.store(phase, std::memory_order_relaxed); }
  UnitPhase Phase() const { return phase_.load(std::memory_order_relaxed); }
  void SetSerialNumber(std::uint32_t serial) { serial_.store(kKnown | serial, std::memory_order_relaxed); }
  std::optional<std::uint32_t> SerialNumber() const;
  // Phase, steps and serial number together, for a window or a progress line.
  UnitProgress Progress(const SharedUpdateState& state) const;

 private:
  // Bit 32 set: the low 32 bits hold the serial number the unit told.
  static constexpr std::uint64_t kKnown = std::uint64_t{1} << 32;
  std::atomic<UnitPhase> phase_{UnitPhase::kWaiting};
  std::atomic<std::uint64_t> serial_{0};
  std::atomic<bool> finished_{false};
};

// Prepares `state` for a run of `descriptor` that sends the shared `image` (its block sums
// computed once for every unit).
void PrepareUnitState(SharedUpdateState& state, const UpdateDescriptor& descriptor,
                      std::shared_ptr<const std::vector<std::uint8_t>> image,
                      const std::array<std::uint32_t, kBlockSumCount>& block_sums);

// Identifies the unit on `port`: true when it is of the control file's region and may be
// updated. On false the report's outcome is set (open failed, no serial number, wrong region:
// a unit of another region got nothing but the serial-number request). The serial number,
// once read, goes into the report and the track.
bool IdentifyForRun(PortLibrary& ports, Clock& clock, SharedUpdateState& state, const PortCandidate& port,
                    UnitRunTrack& track, UnitReport& report);

// Ends a unit's run the same way for every runner: the report's duration from `started_ms` on
// `clock`, then the track finished (the last touch: the owner may read the report after it).
void EndUnitRun(Clock& clock, std::int64_t started_ms, UnitReport& report, UnitRunTrack& track);

// Runs the update sequence on a unit that IdentifyForRun accepted and fills the report's
// outcome, code, counts and findings.
void UpdateIdentifiedUnit(UpdateServices& services, SharedUpdateState& state, UnitRunTrack& track,
                          UnitReport& report);

}  // namespace vlx
