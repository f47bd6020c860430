// Several units updated at once: one worker per unit, each with its own port handle and its
// own shared update state, so no frame of one unit can reach another's port and each port is
// held by one run only. The image is read and checked once and every worker reads the same
// bytes. Each unit goes through what a single run does on it (identification with the region
// check, then the update sequence); a unit that fails ends alone and the others go on.
//
// The engine reports and never prints: the caller polls each unit's progress and picks up
// each unit's report once the unit has finished, on its own thread, as the single run's
// controller polls its worker.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "link/clock.h"
#include "link/port_library.h"
#include "update/firmware_image.h"
#include "update/operator_messages.h"
#include "update/program_files.h"
#include "update/unit_discovery.h"
#include "update/unit_run.h"
#include "update/update_controller.h"
#include "update/update_state.h"

namespace vlx {

// The image of a batch with its block sums, read-only once loaded.
struct BatchImage {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::array<std::uint32_t, kBlockSumCount> block_sums{};
};

// Reads and checks the image once for the whole batch, exactly as a single run does
// (LoadFirmwareImage: string 1005 is shown on failure and false returned).
bool LoadBatchImage(ProgramFiles& files, std::u16string_view folder, OperatorMessages& messages,
                    const UpdateDescriptor& descriptor, BatchImage& image, ImageFileRead* read = nullptr);

// The ports that answered a search or the operator named: every candidate that opened plainly
// is a unit to update; one that did not (busy, no permission, a reservation) is a unit that
// cannot be updated, reported with the reason of its test-open.
struct BatchCandidates {
  std::vector<PortTrial> units;      // every candidate, in the order tried
  std::optional<PortFault> search_fault;
};
BatchCandidates FindBatchUnits(PortLibrary& ports, std::span<const std::string> named_devices);

class BatchRun {
 public:
  // Every unit's messages (string 1006 when the sequence cannot reopen the port) go to the
  // OperatorMessages that `messages_for(index)` returns; each must outlive the run and take
  // calls from that unit's worker. `ports`, `clock` and `files` are shared by every worker
  // and must be safe for concurrent use of different handles.
  BatchRun(PortLibrary& ports, Clock& clock, ProgramFiles& files, const UpdateDescriptor& descriptor,
           const BatchImage& image, std::vector<PortTrial> units,
           std::function<OperatorMessages&(std::size_t)> messages_for);
  ~BatchRun();  // waits for every worker
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Starts one worker per unit that opened; a unit whose test-open failed is finished at once
  // with kOpenFailed. Where no thread can be had, that unit runs on the calling thread.
  void Start();

  std::size_t size() const { return units_.size(); }
  const PortCandidate& port(std::size_t index) const;
  UnitProgress Progress(std::size_t index) const;
  // True once the unit's report is complete (acquire): only then may Report be read.
  bool Finished(std::size_t index) const;
  bool AllFinished() const;
  const UnitReport& Report(std::size_t index) const;
  // Waits for every worker to end.
  void Join();

 private:
  struct Unit;
  void RunUnit(Unit& unit);

  PortLibrary& ports_;
  Clock& clock_;
  ProgramFiles& files_;
  UpdateDescriptor descriptor_;
  BatchImage image_;
  std::function<OperatorMessages&(std::size_t)> messages_for_;
  std::vector<std::unique_ptr<Unit>> units_;
};

}  // namespace vlx
