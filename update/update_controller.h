// Carries one update run from the press of the update button to the reported result: the
// checks on the calling thread, the worker, the wait loop that keeps the window alive, the
// progress refresh and the final report. Written once against ControllerHost, so the Qt
// dialog, the command-line updater and the tests share it.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "update/controller_host.h"
#include "update/unit_discovery.h"
#include "update/update_services.h"
#include "update/update_state.h"

namespace vlx {

// How a run ended, for callers that report more than the window shows (exit statuses, JSON).
enum class RunOutcome {
  kNotRun,          // no run yet
  kSucceeded,
  kBadBlockRange,   // refused before any port was opened
  kNoUnit,
  kSeveralUnits,
  kOpenFailed,      // units found but none could be opened, or the one found failed to open
  kNoSerialNumber,
  kWrongRegion,
  kImageNotLoaded,
  kUpdateFailed,    // the worker's sequence result was negative
};

struct RunReport {
  RunOutcome outcome = RunOutcome::kNotRun;
  std::int32_t sequence_result = 0;  // the update status once the worker finished
  PortCandidate unit_port;           // the one unit found (no number and no device: none)
  std::vector<PortTrial> candidates; // every candidate port and how its test-open went
  std::u16string unit_region;        // region text of the unit, when its serial number was read
  std::optional<std::uint32_t> unit_serial_number;  // when its serial number was read
  // The port's own cause (system error included) when a port operation decided the outcome.
  std::optional<PortFault> port_fault;
  std::int32_t blocks_sent = 0;
  std::int32_t blocks_verified = 0;
  std::int32_t steps = 0;
  std::int64_t duration_ms = 0;      // from the button press to the report
  std::vector<RunFinding> findings;  // what the run saw that its result does not say
};

// Takes the end of the update sequence into `report`: its result `sequence_result` (negative:
// failed), and from `state` the blocks sent and verified, the port's fault, the steps and the
// findings. The outcome follows the result.
void TakeSequenceEnd(std::int32_t sequence_result, const SharedUpdateState& state, RunReport& report);

class UpdateController {
 public:
  // `folder` is where the firmware image is looked up. Every reference must outlive the
  // controller.
  UpdateController(ControllerHost& host, UpdateServices& services, SharedUpdateState& state,
                   std::u16string folder);
  ~UpdateController();
  UpdateController(const UpdateController&) = delete;
  UpdateController& operator=(const UpdateController&) = delete;

  // One whole update run; returns when it has ended and its last message box was closed.
  void StartUpdate();
  // Refreshes the progress bar for the progress timer's id; other ids are ignored here.
  void OnTimer(std::uint32_t timer_id);
  // True between the worker's start and the end of the wait loop.
  bool IsRunning() const { return running_; }
  const RunReport& LastReport() const { return report_; }

 private:
  ControllerHost& host_;
  UpdateServices& services_;
  SharedUpdateState& state_;
  std::u16string folder_;
  std::thread worker_;
  bool running_ = false;
  RunReport report_;
};

// Progress position for a step counter and total: the division first, then times 100,
// truncated toward zero; a total of 0 or less gives 0.
int ProgressPosition(std::int32_t step_counter, std::int32_t step_total);

// (end - first) * 2 + 4 in 32-bit arithmetic that wraps instead of overflowing.
std::int32_t StepTotal(const UpdateDescriptor& descriptor);

}  // namespace vlx
