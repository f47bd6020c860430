// The production station's engine: the units plugged in, each identified and updated on a
// worker of its own while the window only polls a snapshot. Units arrive and leave through the
// UnitArrivals events; the engine never looks for them itself.
//
// A unit that succeeded is known by its serial number for the rest of the session: plugged in
// again (or still plugged in) it is identified, shown as already done and not updated, unless
// the operator asks for a re-run of that device. A unit of another region is skipped after the
// serial-number request. A unit unplugged mid-run ends with the code its port's failure gives.
//
// Every method may be called from any thread; events and commands return at once (workers do
// the talking). The engine reports and never prints: each finished run goes to the
// StationRunSink, from the unit's worker.
//
// The lock rule: every worker takes the engine's lock (the serial numbers done this session,
// and the mark that its run has finished), so the engine never joins a unit's thread while it
// holds the lock unless that run is marked finished: such a worker touches nothing of the
// engine after its mark, so the join cannot wait for the lock. The one place that joins checks
// the mark and stops the program rather than deadlock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "link/clock.h"
#include "link/port_library.h"
#include "update/batch_run.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/station_arrivals.h"
#include "update/station_unit.h"
#include "update/unit_run.h"

namespace vlx {

// One unit's finished run: its port, its adapter's USB serial number and the run's report.
// A unit found already done was not run and is not reported.
struct StationRun {
  std::string device;
  std::string usb_serial;
  UnitReport report;
};

class StationRunSink {
 public:
  virtual ~StationRunSink() = default;
  // Called once per run, from that unit's worker, before the unit shows its result; must be
  // safe to call from several workers at once.
  virtual void RunEnded(const StationRun& run) = 0;
};

class StationEngine final : public UnitArrivals {
 public:
  // `image` is the folder's image, read and checked once (LoadBatchImage). `strings` gives the
  // texts of the messages the sequence would show (they are kept, never shown). `ports`,
  // `clock`, `files`, `strings` and `sink` are shared by every worker and must outlive the
  // engine.
  StationEngine(PortLibrary& ports, Clock& clock, ProgramFiles& files, const OperatorMessages& strings,
                const UpdateDescriptor& descriptor, const BatchImage& image, StationRunSink& sink);
  ~StationEngine() override;  // waits for every worker
  StationEngine(const StationEngine&) = delete;
  StationEngine& operator=(const StationEngine&) = delete;

  void Appeared(const std::string& device, const std::string& usb_serial) override;
  void Gone(const std::string& device) override;

  // With it on, a unit that appears is started at once, and so is every waiting one now.
  void SetAutomatic(bool on);
  // Starts every plugged-in unit that has not run since it appeared.
  void StartAll();
  // Starts again every plugged-in unit whose last run failed.
  void RerunFailed();
  // Starts `device` again whatever its last result, a success included (the operator's ask).
  void Rerun(const std::string& device);

  // Every unit's row as it is now; also collects the workers that have finished.
  StationSnapshot Snapshot();
  // Waits for every running unit to end (tests, and the window's close).
  void WaitIdle();

 private:
  struct Run;
  struct Slot;

  void StartLocked(Slot& slot, bool forced);
  void Work(Run& run);
  void ReapLocked();
  StationUnitView ViewLocked(const Slot& slot, std::int64_t now_ms) const;

  PortLibrary& ports_;
  Clock& clock_;
  ProgramFiles& files_;
  const OperatorMessages& strings_;
  UpdateDescriptor descriptor_;
  BatchImage image_;
  StationRunSink& sink_;

  mutable std::mutex mutex_;
  std::condition_variable run_ended_;
  bool automatic_ = false;
  std::map<std::string, std::unique_ptr<Slot>> slots_;
  std::set<std::uint32_t> done_serials_;  // units that succeeded this session
};

}  // namespace vlx
