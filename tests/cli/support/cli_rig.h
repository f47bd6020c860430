// The whole command of vlx880gw-update in one process: files in memory, the simulated unit
// behind the port library, the fake clock, and standard output and error caught in strings.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/update_command.h"
#include "link/clock.h"
#include "link/port_library.h"
#include "sim/sim_port_library.h"
#include "sim/simulated_unit.h"
#include "update/program_files.h"

namespace vlx::cli_test {

inline constexpr char16_t kProgramFolder[] = u"/opt/vlx880gw/bin";

// Files held in memory under their full paths.
class MemoryFiles final : public ProgramFiles {
 public:
  void Put(const std::u16string& path, std::vector<std::uint8_t> bytes) { files_[path] = std::move(bytes); }
  void Put(const std::u16string& path, const std::string& text) {
    files_[path] = std::vector<std::uint8_t>(text.begin(), text.end());
  }
  void Remove(const std::u16string& path) { files_.erase(path); }
  // Reading `path` then ends with `status`, for a file of `size` bytes.
  void Fail(const std::u16string& path, FileReadStatus status, std::uint64_t size = 0) {
    failures_[path] = {status, {}, size};
  }

  std::u16string GetProgramFolder() const override { return kProgramFolder; }
  FileContents ReadFileExclusive(const std::u16string& path) override {
    if (const auto failure = failures_.find(path); failure != failures_.end()) return failure->second;
    const auto it = files_.find(path);
    if (it == files_.end()) return {};
    return {FileReadStatus::kOk, it->second};
  }

 private:
  std::map<std::u16string, std::vector<std::uint8_t>> files_;
  std::map<std::u16string, FileContents> failures_;
};

// Hands a port library that the rig owns to the command, which wants to own its own.
// The opens whose numbers (counted from 1 over the rig's life) are in `failing_opens` fail.
class BorrowedPorts final : public PortLibrary {
 public:
  BorrowedPorts(PortLibrary& ports, const std::set<int>& failing_opens, int& open_count)
      : ports_(ports), failing_opens_(failing_opens), open_count_(open_count) {}
  PortResult VexaUsbSerialEx_CheckPort(std::u16string_view id,
                                       std::span<std::uint8_t, kPortTableSize> table) override {
    return ports_.VexaUsbSerialEx_CheckPort(id, table);
  }
  std::string DeviceName(std::int32_t port) const override { return ports_.DeviceName(port); }
  PortResult VexaUsbSerialEx_OpenComm(std::int32_t port, std::int32_t rx, std::int32_t tx,
                                      std::int32_t speed, PortHandle& handle) override {
    if (failing_opens_.count(++open_count_) != 0) return PortResult::Failed(PortFailure::kNoPermission, 13);
    return ports_.VexaUsbSerialEx_OpenComm(port, rx, tx, speed, handle);
  }
  PortResult OpenDevice(std::string_view device, std::int32_t rx, std::int32_t tx, std::int32_t speed,
                        PortHandle& handle) override {
    if (failing_opens_.count(++open_count_) != 0) return PortResult::Failed(PortFailure::kNoPermission, 13);
    return ports_.OpenDevice(device, rx, tx, speed, handle);
  }
  PortResult VexaUsbSerialEx_CloseComm(PortHandle handle) override {
    return ports_.VexaUsbSerialEx_CloseComm(handle);
  }
  PortResult VexaUsbSerialEx_FlushComm(PortHandle handle, std::int32_t selector) override {
    return ports_.VexaUsbSerialEx_FlushComm(handle, selector);
  }
  PortResult VexaUsbSerialEx_WriteComm(PortHandle handle, std::span<const std::uint8_t> bytes) override {
    return ports_.VexaUsbSerialEx_WriteComm(handle, bytes);
  }
  PortResult VexaUsbSerialEx_ReadComm(PortHandle handle, std::span<std::uint8_t> buffer) override {
    return ports_.VexaUsbSerialEx_ReadComm(handle, buffer);
  }
  PortResult ReadCommWithin(PortHandle handle, std::span<std::uint8_t> buffer, std::int64_t wait_ms) override {
    return ports_.ReadCommWithin(handle, buffer, wait_ms);
  }

 private:
  PortLibrary& ports_;
  const std::set<int>& failing_opens_;
  int& open_count_;
};

// A control file's text for a region and a block range.
std::string ControlText(const std::string& region, int first, int end);
// A 32-block image whose blocks all have sums of their own.
std::vector<std::uint8_t> SampleImage(std::size_t blocks = 32);

struct CommandResult {
  int exit_status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> out_lines;
};

class CommandRig {
 public:
  // The update folder (--dir) and the sample files in it.
  static constexpr char kDir[] = "/srv/update";

  CommandRig();

  // Runs the command with `args` (without the program name).
  CommandResult Run(const std::vector<std::string>& args);

  FakeClock clock;
  MemoryFiles files;
  sim::SimulatedUnit unit;
  sim::SimPortLibrary ports{unit, clock};
  std::set<int> failing_opens;                // 1: the scan's test-open, 2: identification, 3: worker
  int open_count = 0;
};

}  // namespace vlx::cli_test
