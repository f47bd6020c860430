#include "update/unit_run.h"

#include <utility>

#include "update/unit_discovery.h"
#include "update/update_sequence.h"

namespace vlx {

std::optional<std::uint32_t> UnitRunTrack::SerialNumber() const {
  const std::uint64_t serial = serial_.load(std::memory_order_relaxed);
  if ((serial & kKnown) == 0) return std::nullopt;
  return static_cast<std::uint32_t>(serial);
}

UnitProgress UnitRunTrack::Progress(const SharedUpdateState& state) const {
  UnitProgress progress;
  progress.phase = Phase();
  progress.steps = state.step_counter.load(std::memory_order_relaxed);
  progress.step_total = state.step_total;
  progress.serial_number = SerialNumber();
  if (progress.serial_number) progress.region = RegionText(*progress.serial_number);
  return progress;
}

void PrepareUnitState(SharedUpdateState& state, const UpdateDescriptor& descriptor,
                      std::shared_ptr<const std::vector<std::uint8_t>> image,
                      const std::array<std::uint32_t, kBlockSumCount>& block_sums) {
  state.descriptor = descriptor;
  state.step_total = StepTotal(descriptor);
  state.image_loaded = image != nullptr;
  state.shared_image = std::move(image);
  state.block_sums = block_sums;
}

bool IdentifyForRun(PortLibrary& ports, Clock& clock, SharedUpdateState& state, const PortCandidate& port,
                    UnitRunTrack& track, UnitReport& report) {
  RunReport& run = report.run;
  run.unit_port = port;
  track.SetPhase(UnitPhase::kIdentifying);
  const IdentifyResult identity = IdentifyUnit(ports, clock, state, port);
  run.unit_region = identity.region;
  run.port_fault = identity.fault;
  if (identity.outcome == IdentifyOutcome::kIdentified || identity.outcome == IdentifyOutcome::kRegionMismatch) {
    report.serial_number = identity.serial_number;
    run.unit_serial_number = identity.serial_number;
    track.SetSerialNumber(identity.serial_number);
  }
  switch (identity.outcome) {
    case IdentifyOutcome::kOpenFailed: run.outcome = RunOutcome::kOpenFailed; return false;
    case IdentifyOutcome::kNoSerialNumber: run.outcome = RunOutcome::kNoSerialNumber; return false;
    case IdentifyOutcome::kRegionMismatch: run.outcome = RunOutcome::kWrongRegion; return false;
    case IdentifyOutcome::kIdentified: break;
  }
  return true;
}

void EndUnitRun(Clock& clock, std::int64_t started_ms, UnitReport& report, UnitRunTrack& track) {
  report.run.duration_ms = clock.Milliseconds() - started_ms;
  track.Finish();
}

void UpdateIdentifiedUnit(UpdateServices& services, SharedUpdateState& state, UnitRunTrack& track,
                          UnitReport& report) {
  RunReport& run = report.run;
  track.SetPhase(UnitPhase::kUpdating);
  const std::int32_t result = RunUpdateSequence(services, state);
  TakeSequenceEnd(result, state, run);
}

}  // namespace vlx
