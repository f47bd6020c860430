#include "update/update_controller.h"

#include <cmath>
#include <limits>
#include <utility>

#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/unit_discovery.h"
#include "update/unit_thread.h"
#include "update/unit_verdict.h"
#include "update/update_sequence.h"

namespace vlx {
namespace {

// Pause of the wait loop between two rounds of dispatching.
constexpr std::int32_t kWaitLoopPauseMs = 10;
constexpr int kProgressDone = 100;

}  // namespace

void TakeSequenceEnd(std::int32_t sequence_result, const SharedUpdateState& state, RunReport& report) {
  report.outcome = sequence_result < 0 ? RunOutcome::kUpdateFailed : RunOutcome::kSucceeded;
  report.sequence_result = sequence_result;
  report.blocks_sent = state.blocks_sent;
  report.blocks_verified = state.blocks_verified;
  report.port_fault = state.port_fault;
  report.steps = state.step_counter.load(std::memory_order_relaxed);
  report.findings = state.findings;
}

UpdateController::UpdateController(ControllerHost& host, UpdateServices& services,
                                   SharedUpdateState& state, std::u16string folder)
    : host_(host), services_(services), state_(state), folder_(std::move(folder)) {}

UpdateController::~UpdateController() {
  // The wait loop joins the worker before StartUpdate returns; this only matters if the
  // controller is torn down from inside a run (it never is by the programs).
  if (worker_.joinable()) worker_.join();
}

void UpdateController::StartUpdate() {
  OperatorMessages& messages = services_.messages;
  const std::int64_t started_ms = services_.clock.Milliseconds();
  report_ = RunReport{};

  // Ends a run before the worker exists: the box of its outcome, and what the report says.
  const auto end_early = [&](RunOutcome outcome, std::uint32_t type) {
    report_.outcome = outcome;
    report_.duration_ms = services_.clock.Milliseconds() - started_ms;
    if (const std::uint32_t string_id = OutcomeMessageId(outcome); string_id != 0) {
      messages.MessageBox(messages.LoadResString(string_id), type);
    }
  };

  host_.SetProgressPos(0);
  state_.finished.store(false, std::memory_order_relaxed);
  state_.update_status.store(kUpdateRunning, std::memory_order_relaxed);

  // A range that the image and its 32 sums cannot serve is refused before any port is
  // touched: the sequence would otherwise read outside them.
  if (CheckBlockRange(state_.descriptor) != BlockRangeProblem::kOk) {
    end_early(RunOutcome::kBadBlockRange, MB_OK);
    return;
  }

  FindResult found = FindUnitPort(services_.ports, services_.named_ports);
  report_.candidates = found.tried;
  report_.port_fault = std::move(found.search_fault);
  switch (found.outcome) {
    case FindOutcome::kNoneFound:
      end_early(RunOutcome::kNoUnit, MB_ICONINFORMATION);
      return;
    case FindOutcome::kSeveralFound:
      end_early(RunOutcome::kSeveralUnits, MB_ICONINFORMATION);
      return;
    case FindOutcome::kNoneOpenable:
      // A unit is plugged in but this user or this moment cannot have its port: asking for
      // a unit to be connected would send the operator the wrong way.
      end_early(RunOutcome::kOpenFailed, MB_OK);
      return;
    case FindOutcome::kOneFound: break;
  }
  report_.unit_port = found.port;

  const IdentifyResult identity = IdentifyUnit(services_.ports, services_.clock, state_, found.port);
  report_.unit_region = identity.region;
  if (!identity.region.empty()) report_.unit_serial_number = identity.serial_number;
  report_.port_fault = identity.fault;
  switch (identity.outcome) {
    case IdentifyOutcome::kOpenFailed:
      end_early(RunOutcome::kOpenFailed, MB_OK);
      return;
    case IdentifyOutcome::kNoSerialNumber:
      end_early(RunOutcome::kNoSerialNumber, MB_ICONINFORMATION);
      return;
    case IdentifyOutcome::kRegionMismatch:
      end_early(RunOutcome::kWrongRegion, MB_ICONINFORMATION);
      return;
    case IdentifyOutcome::kIdentified: break;
  }

  host_.SetStatusText(u"");
  if (!LoadFirmwareImage(services_.files, folder_, messages, state_)) {
    end_early(RunOutcome::kImageNotLoaded, 0);  // the loader has shown string 1005
    return;
  }

  host_.EnableControl(kIdUpdateButton, false);
  host_.EnableControl(kIdCloseButton, false);
  state_.step_counter.store(0, std::memory_order_relaxed);
  host_.StartTimer(kProgressTimerId, kProgressTimerPeriodMs);

  // Everything the worker reads is written above; starting the thread publishes it.
  running_ = true;
  // No thread to be had: the run is carried out on this thread instead. The window does not
  // repaint meanwhile, but the unit is updated and the result reported as always.
  StartUnitThread(worker_, [this] { UpdateWorker(services_, state_); }, WithoutThread::kRunHere);
  host_.SetStatusText(messages.LoadResString(kStrUpdating));

  // The finished flag, not the status value, tells that the worker is done, so no result
  // the worker stores can ever be mistaken for "still running".
  do {
    host_.DispatchPendingMessages();
    services_.clock.PauseMs(kWaitLoopPauseMs);
  } while (!state_.finished.load(std::memory_order_acquire));
  // Raising the flag is the worker's last action, so this returns at once.
  if (worker_.joinable()) worker_.join();
  running_ = false;

  host_.StopTimer(kProgressTimerId);
  FreeFirmwareImage(state_);
  host_.EnableControl(kIdUpdateButton, true);
  host_.EnableControl(kIdCloseButton, true);
  host_.SetProgressPos(kProgressDone);

  const std::int32_t status = state_.update_status.load(std::memory_order_acquire);
  TakeSequenceEnd(status, state_, report_);
  report_.duration_ms = services_.clock.Milliseconds() - started_ms;

  if (status < 0) {
    const std::u16string text = FormatFailureReport(messages.LoadResString(kStrFailureFormat), status);
    host_.SetStatusText(text);
    messages.MessageBox(text, MB_OK);
  } else {
    const std::u16string text = messages.LoadResString(OutcomeMessageId(RunOutcome::kSucceeded));
    host_.SetStatusText(text);
    messages.MessageBox(text, MB_ICONINFORMATION);
  }
}

void UpdateController::OnTimer(std::uint32_t timer_id) {
  if (timer_id != kProgressTimerId) return;
  host_.SetProgressPos(ProgressPosition(state_.step_counter.load(std::memory_order_relaxed),
                                        state_.step_total));
}

int ProgressPosition(std::int32_t step_counter, std::int32_t step_total) {
  if (step_total <= 0) return 0;
  // Division first, then times 100: 29 of 50 gives 57.99999999999999 and so 57.
  const double position = (static_cast<double>(step_counter) / static_cast<double>(step_total)) * 100.0;
  // The host clamps into 0..100; only keep the conversion itself defined for any counter.
  constexpr double kHighest = static_cast<double>(std::numeric_limits<int>::max());
  constexpr double kLowest = static_cast<double>(std::numeric_limits<int>::min());
  if (position >= kHighest) return std::numeric_limits<int>::max();
  if (position <= kLowest) return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(position));
}

std::int32_t StepTotal(const UpdateDescriptor& descriptor) {
  // Unsigned arithmetic wraps where signed arithmetic would overflow; the conversion back is
  // modular.
  const std::uint32_t span =
      static_cast<std::uint32_t>(descriptor.end_block) - static_cast<std::uint32_t>(descriptor.first_block);
  return static_cast<std::int32_t>(span * 2u + 4u);
}

}  // namespace vlx
