#include "update/batch_run.h"

#include <utility>

#include "update/firmware_image.h"
#include "update/unit_thread.h"

namespace vlx {

struct BatchRun::Unit {
  Unit(std::size_t unit_index, PortTrial unit_trial, UpdateServices unit_services)
      : index(unit_index), trial(std::move(unit_trial)), services(std::move(unit_services)) {}

  std::size_t index = 0;
  PortTrial trial;
  UpdateServices services;
  // Each unit its own state: its own port handle, boot flag, step counter and findings.
  SharedUpdateState state;
  UnitRunTrack track;
  UnitReport report;
  std::thread worker;
};

bool LoadBatchImage(ProgramFiles& files, std::u16string_view folder, OperatorMessages& messages,
                    const UpdateDescriptor& descriptor, BatchImage& image, ImageFileRead* read) {
  SharedUpdateState loading;
  loading.descriptor = descriptor;
  if (!LoadFirmwareImage(files, folder, messages, loading, read)) return false;
  image.block_sums = loading.block_sums;
  image.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(loading.firmware_image));
  return true;
}

BatchCandidates FindBatchUnits(PortLibrary& ports, std::span<const std::string> named_devices) {
  FindResult found = FindUnitPort(ports, named_devices);
  return BatchCandidates{std::move(found.tried), std::move(found.search_fault)};
}

BatchRun::BatchRun(PortLibrary& ports, Clock& clock, ProgramFiles& files, const UpdateDescriptor& descriptor,
                   const BatchImage& image, std::vector<PortTrial> units,
                   std::function<OperatorMessages&(std::size_t)> messages_for)
    : ports_(ports),
      clock_(clock),
      files_(files),
      descriptor_(descriptor),
      image_(image),
      messages_for_(std::move(messages_for)) {
  units_.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    auto unit = std::make_unique<Unit>(i, std::move(units[i]),
                                       UpdateServices{ports_, clock_, messages_for_(i), files_});
    PrepareUnitState(unit->state, descriptor_, image_.bytes, image_.block_sums);
    units_.push_back(std::move(unit));
  }
}

BatchRun::~BatchRun() { Join(); }

void BatchRun::Start() {
  for (const std::unique_ptr<Unit>& unit : units_) {
    // Everything the worker reads was written in the constructor. No thread to be had: this
    // unit runs here, the others go on.
    StartUnitThread(unit->worker, [this, u = unit.get()] { RunUnit(*u); }, WithoutThread::kRunHere);
  }
}

void BatchRun::RunUnit(Unit& unit) {
  RunReport& run = unit.report.run;
  const std::int64_t started_ms = clock_.Milliseconds();
  run.candidates = {unit.trial};
  run.unit_port = unit.trial.port;
  const auto finish = [&] { EndUnitRun(clock_, started_ms, unit.report, unit.track); };

  // A port that did not open plainly for the search is not talked to: busy (another program
  // holds it), not allowed, or opened with a reservation.
  if (!unit.trial.open.ok() || unit.trial.open.value() != 0) {
    if (!unit.trial.open.ok()) {
      run.port_fault = PortFault{PortOperation::kOpen, unit.trial.open, unit.trial.port.device};
    }
    run.outcome = RunOutcome::kOpenFailed;
    finish();
    return;
  }

  if (IdentifyForRun(ports_, clock_, unit.state, unit.trial.port, unit.track, unit.report)) {
    UpdateIdentifiedUnit(unit.services, unit.state, unit.track, unit.report);
  }
  finish();
}

const PortCandidate& BatchRun::port(std::size_t index) const { return units_.at(index)->trial.port; }

UnitProgress BatchRun::Progress(std::size_t index) const {
  const Unit& unit = *units_.at(index);
  return unit.track.Progress(unit.state);
}

bool BatchRun::Finished(std::size_t index) const {
  return units_.at(index)->track.Finished();
}

bool BatchRun::AllFinished() const {
  for (std::size_t i = 0; i < units_.size(); ++i) {
    if (!Finished(i)) return false;
  }
  return true;
}

const UnitReport& BatchRun::Report(std::size_t index) const { return units_.at(index)->report; }

void BatchRun::Join() {
  for (const std::unique_ptr<Unit>& unit : units_) {
    if (unit->worker.joinable()) unit->worker.join();
  }
}

}  // namespace vlx
