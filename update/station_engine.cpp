#include "update/station_engine.h"

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "update/message_box_types.h"
#include "update/run_findings.h"
#include "update/string_ids.h"
#include "update/unit_thread.h"
#include "update/unit_verdict.h"

namespace vlx {
namespace {

// The station shows no message boxes: a box the sequence would show (the port cannot be
// reopened) is answered OK at once, and the unit's row says the same through its code.
class KeptMessages final : public OperatorMessages {
 public:
  explicit KeptMessages(const OperatorMessages& strings) : strings_(strings) {}
  std::u16string LoadResString(std::uint32_t id) const override { return strings_.LoadResString(id); }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return IDOK; }

 private:
  const OperatorMessages& strings_;
};

}  // namespace

struct StationEngine::Run {
  Run(const OperatorMessages& strings, std::string unit_device, std::string unit_usb_serial, bool forced_run)
      : device(std::move(unit_device)), usb_serial(std::move(unit_usb_serial)), forced(forced_run),
        messages(strings) {}

  // Fixed before the worker starts.
  const std::string device;
  const std::string usb_serial;
  const bool forced;  // the operator asked: a unit done before is updated again
  KeptMessages messages;
  SharedUpdateState state;
  UnitRunTrack track;
  std::atomic<std::int64_t> update_started_ms{-1};
  // Written by the worker; read by others only once `finished` is true (under the mutex).
  UnitReport report;
  bool already_done = false;
  bool finished = false;
  std::thread worker;

  // The lock rule: a worker takes the engine's lock (to look up and note serial numbers, and to
  // mark its run finished), so a thread that holds the lock joins only a run marked finished,
  // whose worker touches nothing of the engine after the mark. Joining a running one here
  // would wait for a worker that waits for this lock: the program stops instead of hanging.
  void JoinFinishedLocked() {
    if (!worker.joinable()) return;
    if (!finished) std::terminate();
    worker.join();
  }
};

struct StationEngine::Slot {
  std::string device;
  std::string usb_serial;
  bool present = true;
  bool pending_start = false;  // start as soon as the run still going on this device has ended
  std::uint32_t runs = 0;
  std::unique_ptr<Run> run;    // the one going, or the last one that ended

  bool Active() const { return run != nullptr && !run->finished; }
};

StationEngine::StationEngine(PortLibrary& ports, Clock& clock, ProgramFiles& files, const OperatorMessages& strings,
                             const UpdateDescriptor& descriptor, const BatchImage& image, StationRunSink& sink)
    : ports_(ports), clock_(clock), files_(files), strings_(strings), descriptor_(descriptor), image_(image),
      sink_(sink) {}

StationEngine::~StationEngine() {
  WaitIdle();
  std::lock_guard lock(mutex_);
  ReapLocked();
}

void StationEngine::Appeared(const std::string& device, const std::string& usb_serial) {
  std::lock_guard lock(mutex_);
  ReapLocked();
  auto [it, added] = slots_.try_emplace(device);
  if (added) it->second = std::make_unique<Slot>();
  Slot& slot = *it->second;
  if (!added && slot.present) {
    slot.usb_serial = usb_serial;  // the same unit seen again (a rescan)
    return;
  }
  const bool was_running = slot.Active();
  slot.device = device;
  slot.usb_serial = usb_serial;
  slot.present = true;
  if (was_running) {
    // Plugged in again before the old run noticed: the new unit gets its turn after it.
    slot.pending_start = automatic_;
    return;
  }
  // Another unit (or the same one again) on a free device: a fresh row.
  slot.runs = 0;
  slot.run.reset();
  if (automatic_) StartLocked(slot, false);
}

void StationEngine::Gone(const std::string& device) {
  std::lock_guard lock(mutex_);
  ReapLocked();
  const auto it = slots_.find(device);
  if (it == slots_.end()) return;
  Slot& slot = *it->second;
  slot.present = false;
  slot.pending_start = false;
  // A unit that never ran leaves no result to show; one that ran keeps its row (a run still
  // going ends on its own, failed by the port it lost).
  if (slot.run == nullptr) slots_.erase(it);
}

void StationEngine::SetAutomatic(bool on) {
  std::lock_guard lock(mutex_);
  automatic_ = on;
  if (!on) return;
  ReapLocked();
  for (auto& [device, slot] : slots_) {
    if (slot->present && slot->runs == 0 && !slot->Active()) StartLocked(*slot, false);
  }
}

void StationEngine::StartAll() {
  std::lock_guard lock(mutex_);
  ReapLocked();
  for (auto& [device, slot] : slots_) {
    if (slot->present && slot->runs == 0 && !slot->Active()) StartLocked(*slot, false);
  }
}

void StationEngine::RerunFailed() {
  std::lock_guard lock(mutex_);
  ReapLocked();
  for (auto& [device, slot] : slots_) {
    if (slot->present && slot->run != nullptr && slot->run->finished && !slot->run->already_done &&
        VerdictOf(slot->run->report.run.outcome) == UnitVerdict::kFailed) {
      StartLocked(*slot, false);
    }
  }
}

void StationEngine::Rerun(const std::string& device) {
  std::lock_guard lock(mutex_);
  ReapLocked();
  const auto it = slots_.find(device);
  if (it == slots_.end() || !it->second->present || it->second->Active()) return;
  StartLocked(*it->second, true);
}

void StationEngine::StartLocked(Slot& slot, bool forced) {
  if (slot.run != nullptr) slot.run->JoinFinishedLocked();
  slot.pending_start = false;
  slot.run = std::make_unique<Run>(strings_, slot.device, slot.usb_serial, forced);
  PrepareUnitState(slot.run->state, descriptor_, image_.bytes, image_.block_sums);
  ++slot.runs;
  // Everything the worker reads is written above. No thread to be had now: the unit waits and
  // is tried again at the next event or poll.
  if (!StartUnitThread(slot.run->worker, [this, run = slot.run.get()] { Work(*run); }, WithoutThread::kLeave)) {
    slot.run.reset();
    --slot.runs;
    slot.pending_start = true;
  }
}

void StationEngine::Work(Run& run) {
  const std::int64_t started_ms = clock_.Milliseconds();
  UnitReport& report = run.report;
  bool already_done = false;
  if (IdentifyForRun(ports_, clock_, run.state, PortCandidate::Named(run.device), run.track, report)) {
    {
      std::lock_guard lock(mutex_);
      already_done = !run.forced && done_serials_.contains(*report.serial_number);
    }
    if (!already_done) {
      run.update_started_ms.store(clock_.Milliseconds(), std::memory_order_relaxed);
      UpdateServices services{ports_, clock_, run.messages, files_};
      UpdateIdentifiedUnit(services, run.state, run.track, report);
    }
  }
  EndUnitRun(clock_, started_ms, report, run.track);
  if (!already_done) sink_.RunEnded(StationRun{run.device, run.usb_serial, report});
  {
    std::lock_guard lock(mutex_);
    if (report.run.outcome == RunOutcome::kSucceeded && report.serial_number) {
      done_serials_.insert(*report.serial_number);
    }
    run.already_done = already_done;
    run.finished = true;
  }
  run_ended_.notify_all();
}

void StationEngine::ReapLocked() {
  for (auto& [device, slot] : slots_) {
    if (slot->run == nullptr || !slot->run->finished) continue;
    slot->run->JoinFinishedLocked();
    if (slot->pending_start && slot->present) StartLocked(*slot, false);
  }
}

StationUnitView StationEngine::ViewLocked(const Slot& slot, std::int64_t now_ms) const {
  StationUnitView view;
  view.device = slot.device;
  view.usb_serial = slot.usb_serial;
  view.present = slot.present;
  view.runs = slot.runs;
  if (slot.run == nullptr) return view;
  const Run& run = *slot.run;
  const UnitProgress progress = run.track.Progress(run.state);
  view.serial_number = progress.serial_number;
  view.region = progress.region;
  view.steps = progress.steps;
  view.step_total = progress.step_total;
  view.progress = ProgressPosition(progress.steps, progress.step_total);
  if (!run.finished) {
    // An update that has ended but whose record is still being kept goes on showing as updating.
    const std::int64_t since = run.update_started_ms.load(std::memory_order_relaxed);
    if (progress.phase == UnitPhase::kUpdating || (progress.phase == UnitPhase::kDone && since >= 0)) {
      view.state = StationUnitState::kUpdating;
      if (since >= 0) view.ms_left = EstimateMsLeft(progress.steps, progress.step_total, now_ms - since);
    } else {
      view.state = StationUnitState::kIdentifying;
    }
    return view;
  }
  const RunReport& report = run.report.run;
  view.outcome = report.outcome;
  view.warnings = ReportedWarningCount(report.findings, report.outcome == RunOutcome::kSucceeded);
  if (run.already_done) {
    view.state = StationUnitState::kAlreadyDone;
    view.outcome = RunOutcome::kNotRun;
    return view;
  }
  switch (report.outcome) {
    case RunOutcome::kSucceeded:
      view.state = StationUnitState::kSucceeded;
      view.progress = 100;
      view.ms_left = 0;
      break;
    case RunOutcome::kWrongRegion:
      view.state = StationUnitState::kSkipped;
      view.message_id = kStrWrongRegion;
      break;
    case RunOutcome::kUpdateFailed:
      view.state = StationUnitState::kFailed;
      view.code = report.sequence_result;
      view.explanation = ExplainCode(report.sequence_result);
      break;
    case RunOutcome::kNoSerialNumber:
      view.state = StationUnitState::kFailed;
      view.message_id = kStrNoSerialNumber;
      break;
    default:
      view.state = StationUnitState::kFailed;
      view.message_id = kStrOpenError;
      break;
  }
  return view;
}

StationSnapshot StationEngine::Snapshot() {
  const std::int64_t now_ms = clock_.Milliseconds();
  std::lock_guard lock(mutex_);
  ReapLocked();
  StationSnapshot snapshot;
  snapshot.automatic = automatic_;
  for (const auto& [device, slot] : slots_) {
    snapshot.units.push_back(ViewLocked(*slot, now_ms));
    if (slot->Active()) snapshot.busy = true;
  }
  return snapshot;
}

void StationEngine::WaitIdle() {
  std::unique_lock lock(mutex_);
  run_ended_.wait(lock, [this] {
    ReapLocked();  // may start a unit that was waiting for its device's last run to end
    for (const auto& [device, slot] : slots_) {
      if (slot->Active()) return false;
    }
    return true;
  });
}

}  // namespace vlx
