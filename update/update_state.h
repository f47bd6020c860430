// The state that one update run shares between the controller's thread and the worker.
// The controller writes every input before the worker starts; the worker writes the port
// handle, boot flag and step counter while it runs, and stores the status last (release),
// then raises `finished`. The controller acquires `finished` before it reads the status, so a
// finished run never reads as running, whatever value the status holds.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "link/port_library.h"
#include "update/program_files.h"
#include "update/run_findings.h"
#include "update/update_descriptor.h"

namespace vlx {

inline constexpr std::int32_t kUpdateRunning = 1000;

// A port that may carry the unit: a number of the port library's search, or a device the
// operator named (which has no number).
struct PortCandidate {
  PortCandidate() = default;
  // A port of the search's table is named by its number alone where its device is not needed.
  PortCandidate(std::uint16_t port_number, std::string device_name = {})  // NOLINT(google-explicit-constructor)
      : number(port_number), device(std::move(device_name)) {}
  // A device the operator named, opened by its name.
  static PortCandidate Named(std::string device_name) {
    PortCandidate candidate;
    candidate.device = std::move(device_name);
    return candidate;
  }
  bool operator==(const PortCandidate&) const = default;

  std::optional<std::uint16_t> number;  // 1..256 when the search found it; none for a named device
  std::string device;                   // what reports show; what is opened when there is no number
};
inline constexpr std::size_t kBlockSize = 1024;
inline constexpr std::size_t kBlockSumCount = 32;

struct SharedUpdateState {
  UpdateDescriptor descriptor;
  PortCandidate unit_port;          // once a unit was found
  PortHandle port_handle = 0;
  std::vector<std::uint8_t> firmware_image;  // held only during a run; empty otherwise
  // A batch's one image, read and checked once and read by every unit's worker; when set it
  // stands in for firmware_image (see ImageBytes).
  std::shared_ptr<const std::vector<std::uint8_t>> shared_image;
  bool image_loaded = false;
  // How the last read of the image went (set by LoadFirmwareImage), for the report of a run
  // that could not load it.
  FileReadOutcome image_read;
  std::array<std::uint32_t, kBlockSumCount> block_sums{};
  std::int32_t boot_flag = 0;       // outlives a run
  std::int32_t step_total = 0;      // (end - first) * 2 + 4
  std::atomic<std::int32_t> step_counter{0};
  // What the last run sent and had verified (written by the worker before its final store).
  std::int32_t blocks_sent = 0;
  std::int32_t blocks_verified = 0;
  // What the last run saw that its result does not say (written by the worker only).
  std::vector<RunFinding> findings;
  // The port's own cause when the last run's port failed (written by the worker as above).
  std::optional<PortFault> port_fault;
  std::atomic<std::int32_t> update_status{0};
  std::atomic<bool> finished{false};
};

// The image the sequence sends: the batch's shared one when there is one, else the run's own.
inline std::span<const std::uint8_t> ImageBytes(const SharedUpdateState& state) {
  if (state.shared_image) return *state.shared_image;
  return state.firmware_image;
}

}  // namespace vlx
