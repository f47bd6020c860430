#include "update/update_sequence.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/result_codes.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/run_under_way.h"
#include "update/sequence_rules.h"
#include "update/string_ids.h"
#include "update/unit_discovery.h"

namespace vlx {
namespace {

// Commands of the base unit.
constexpr std::uint8_t kCommandUpdateMode = 0x9D;  // with sub byte 0x00, unlike the pass-through
constexpr std::uint8_t kCommandClosing = 0xEE;
// Commands of the RF module.
constexpr std::uint8_t kCommandTestMode = 0x70;
constexpr std::uint8_t kCommandFlashWriteMode = 0xD0;
constexpr std::uint8_t kCommandEndFlashWriteMode = 0xD1;
constexpr std::uint8_t kCommandGetBootFlag = 0xD7;
constexpr std::uint8_t kCommandSendBlock = 0xDA;
constexpr std::uint8_t kCommandVerifyBlock = 0xDC;
constexpr std::uint8_t kCommandBootSwap = 0xE1;

// The requests by the names the reports give them.
const char* RequestName(std::uint8_t command) {
  switch (command) {
    case kCommandTestMode: return "TestMode ON";
    case kCommandFlashWriteMode: return "FLASH Write mode";
    case kCommandEndFlashWriteMode: return "End Flash Write mode";
    case kCommandGetBootFlag: return "Get Boot Flg";
    case kCommandSendBlock: return "Send Firmware";
    case kCommandVerifyBlock: return "Verify";
    case kCommandBootSwap: return "BootSwap";
    default: return "an RF request";
  }
}

constexpr std::array<std::uint8_t, 4> kTestModeOnData{0x00, 0x06, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kFlashWriteData{0x00, 0x04, 0x03, 0x09};
constexpr std::array<std::uint8_t, 4> kZeroData{0x00, 0x00, 0x00, 0x00};

// The inner answers are a few bytes; anything beyond this area is refused by the exchange.
constexpr std::size_t kReceiveArea = 1024;

// Get Boot Flg: data byte 2 must be 0 for data byte 3 to be the boot flag.
constexpr std::size_t kBootFlagGate = 2;
constexpr std::size_t kBootFlagValue = 3;
constexpr std::size_t kBootFlagDataNeeded = 4;

std::array<std::uint8_t, 8> ClosingCode() {
  static_assert(sizeof(settings::kClosingCode) == 9, "the closing code has eight characters");
  std::array<std::uint8_t, 8> code{};
  for (std::size_t i = 0; i < code.size(); ++i) {
    code[i] = static_cast<std::uint8_t>(settings::kClosingCode[i]);
  }
  return code;
}

// One run over an open port: the RF requests of the update, each a step that either goes on
// or ends the run with its exchange result.
class Sequence {
 public:
  Sequence(UpdateServices& services, SharedUpdateState& state)
      : services_(services),
        state_(state),
        io_{services.ports, services.clock, state.port_handle, &state.port_fault},
        unjudged_io_{services.ports, services.clock, state.port_handle},
        receive_(kReceiveArea) {}

  void UpdateMode() {
    ExchangeFrame(unjudged_io_, BuildRequest(kCommandUpdateMode, 0x00, {}), receive_);  // result ignored
    Step();
    services_.clock.PauseMs(kPauseAfterUpdateModeMs);
  }

  // Everything from TestMode ON to End Flash Write mode; returns the exchange result of the
  // last RF request made. A negative result ends the run there, after its pause.
  std::int32_t RfRequests() {
    if (const std::int32_t result = ModeStep(kCommandTestMode, kTestModeOnData); result < 0) {
      return result;
    }
    if (const std::int32_t result = ModeStep(kCommandFlashWriteMode, kFlashWriteData); result < 0) {
      return result;
    }
    if (const std::int32_t result = GetBootFlag(); result < 0) return result;

    if (const std::int32_t result = SendBlocks(); result < 0) return result;
    if (const std::int32_t result = VerifyBlocks(); result < 0) return result;

    if (const std::int32_t result = PauseThen(Rf(kCommandBootSwap, 0x00, kZeroData)); result < 0) {
      return result;
    }
    return PauseThen(Rf(kCommandEndFlashWriteMode, 0x00, kFlashWriteData));
  }

  void Closing() {
    ExchangeFrame(unjudged_io_, BuildRequest(kCommandClosing, 0x00, ClosingCode()), receive_);  // ignored
  }

 private:
  // TestMode ON and FLASH Write mode: an answer without data counts as done.
  std::int32_t ModeStep(std::uint8_t command, std::span<const std::uint8_t> data) {
    const std::int32_t result = Rf(command, 0x00, data);
    if (result < 0) return PauseThen(result);
    Step();
    Pause();
    return result;
  }

  std::int32_t GetBootFlag() {
    InnerAnswer inner;
    const std::int32_t result = Rf(kCommandGetBootFlag, 0x00, kZeroData, &inner);
    if (result < 0) return PauseThen(result);
    // With fewer than four data bytes the flag's source is missing and the flag keeps its
    // value, as it does when data byte 2 is not 0. The count comes from the inner length
    // field, not from the result, which also counts bytes trailing the inner frame.
    if (result > 0 && inner.data_length >= kBootFlagDataNeeded && receive_[kBootFlagGate] == 0) {
      state_.boot_flag = receive_[kBootFlagValue];
    }
    Step();
    Pause();
    return result;
  }

  std::int32_t SendBlocks() {
    const std::span<const std::uint8_t> image = ImageBytes(state_);
    std::int32_t result = 0;
    for (std::int32_t block = state_.descriptor.first_block; block < state_.descriptor.end_block;
         ++block) {
      if (IsSkippedBlock(block)) continue;
      const std::int32_t flash_block = FlashBlockFor(block, state_.boot_flag);
      const auto offset = static_cast<std::size_t>(block) * kBlockSize;
      block_ = block;
      result = Rf(kCommandSendBlock, static_cast<std::uint8_t>(flash_block & 0xFF),
                  image.subspan(offset, kBlockSize));
      if (result == 0) Record({FindingKind::kSendingEndedEarly, RequestName(kCommandSendBlock), block, 0});
      if (result <= 0) break;
      ++state_.blocks_sent;
      Step();
    }
    return PauseThen(result);
  }

  std::int32_t VerifyBlocks() {
    std::int32_t result = 0;
    for (std::int32_t block = state_.descriptor.first_block; block < state_.descriptor.end_block;
         ++block) {
      const std::int32_t sum_index = VerifySumIndex(block, state_.boot_flag);
      const std::uint32_t sum = state_.block_sums[static_cast<std::size_t>(sum_index)];
      const std::array<std::uint8_t, 4> data{
          static_cast<std::uint8_t>(sum & 0xFFu), static_cast<std::uint8_t>((sum >> 8) & 0xFFu),
          static_cast<std::uint8_t>((sum >> 16) & 0xFFu), static_cast<std::uint8_t>(sum >> 24)};
      block_ = block;
      result = Rf(kCommandVerifyBlock, static_cast<std::uint8_t>(block & 0xFF), data);
      if (result == 0) Record({FindingKind::kVerifyEndedEarly, RequestName(kCommandVerifyBlock), block, 0});
      if (result <= 0) break;
      ++state_.blocks_verified;
      Step();
    }
    return PauseThen(result);
  }

  std::int32_t Rf(std::uint8_t command, std::uint8_t sub, std::span<const std::uint8_t> data,
                  InnerAnswer* inner_answer = nullptr) {
    InnerAnswer seen;
    InnerAnswer& inner = inner_answer != nullptr ? *inner_answer : seen;
    // A fresh area each time, so that no byte of an earlier answer can pass for this one's.
    std::fill(receive_.begin(), receive_.end(), std::uint8_t{0});
    const std::int32_t result = ExchangeRfFrame(io_, BuildRequest(command, sub, data), receive_, &inner);
    // Accepted on the outside, the answer may still carry the RF module's refusal inside.
    // What a module answers about a block that is never sent is not known, so the
    // verification of a skipped block is left out.
    const bool never_sent = command == kCommandVerifyBlock && IsSkippedBlock(block_);
    if (result > 0 && inner.status && *inner.status != kStatusAccepted && !never_sent) {
      const bool block_request = command == kCommandSendBlock || command == kCommandVerifyBlock;
      Record({FindingKind::kInnerRefusal, RequestName(command), block_request ? block_ : -1, *inner.status});
    }
    return result;
  }

  void Record(RunFinding finding) { state_.findings.push_back(std::move(finding)); }

  void Step() { state_.step_counter.fetch_add(1, std::memory_order_relaxed); }
  void Pause() { services_.clock.PauseMs(kPauseAfterRfStepMs); }
  std::int32_t PauseThen(std::int32_t result) {
    Pause();
    return result;
  }

  UpdateServices& services_;
  SharedUpdateState& state_;
  // The RF requests decide the result, so their port failures are the report's cause; the
  // two base unit requests whose results are ignored leave no cause behind.
  LinkIo io_;
  LinkIo unjudged_io_;
  std::int32_t block_ = -1;  // the image block of the block request under way
  std::vector<std::uint8_t> receive_;
};

}  // namespace

std::int32_t RunUpdateSequence(UpdateServices& services, SharedUpdateState& state) {
  // From the open of the unit's port to its close, a stop request waits for the sequence.
  const RunUnderWay under_way;
  state.blocks_sent = 0;
  state.blocks_verified = 0;
  state.findings.clear();
  state.port_fault.reset();
  // Never read outside the image or the sums, whoever called.
  if (CheckBlockRange(state.descriptor) != BlockRangeProblem::kOk ||
      !ImageServesRange(ImageBytes(state).size(), state.descriptor)) {
    return kErrSequenceRangeRefused;
  }

  PortLibrary& ports = services.ports;
  if (const PortResult opened = OpenUnitPort(ports, state.unit_port, state.port_handle); !opened.ok()) {
    NotePortFault(&state.port_fault, PortOperation::kOpen, opened, state.unit_port.device);
    services.messages.MessageBox(services.messages.LoadResString(kStrOpenError), MB_OK);
    return kErrSequenceOpenFailed;
  }
  ports.VexaUsbSerialEx_FlushComm(state.port_handle, kFlushReceive);
  ports.VexaUsbSerialEx_FlushComm(state.port_handle, kFlushTransmit);

  if (RangeIsEmpty(state.descriptor.first_block, state.descriptor.end_block)) {
    state.findings.push_back({FindingKind::kEmptyRange, {}, -1, 0});
  }
  Sequence sequence(services, state);
  sequence.UpdateMode();
  const std::int32_t result = sequence.RfRequests();
  sequence.Closing();
  ports.VexaUsbSerialEx_CloseComm(state.port_handle);
  if (state.port_fault) state.port_fault->device = state.unit_port.device;
  return result;
}

void UpdateWorker(UpdateServices& services, SharedUpdateState& state) {
  const std::int32_t result = RunUpdateSequence(services, state);
  state.update_status.store(result, std::memory_order_release);
  state.finished.store(true, std::memory_order_release);  // the very last touch of the state
}

}  // namespace vlx
