#include "update/unit_discovery.h"

#include <array>
#include <vector>

#include "build_settings.h"
#include "link/exchange.h"
#include "link/hex_format.h"
#include "link/frame.h"

namespace vlx {
namespace {

constexpr std::uint8_t kCommandSerialNumber = 0xEF;
// Data bytes 32..35 of the answer hold the serial number, lowest byte first.
constexpr std::size_t kSerialOffset = 32;
constexpr unsigned kRegionShift = 28;
constexpr std::uint32_t kRegionUs = 3;
constexpr std::uint32_t kRegionEu = 4;

void AppendHex4(std::u16string& out, std::uint16_t value) {
  const std::string digits = FormatHex(value, 4, HexCase::kLower);
  out.append(digits.begin(), digits.end());
}

}  // namespace

std::u16string FormatUsbIdentifier(std::uint16_t vendor_id, std::uint16_t product_id) {
  std::u16string id;
  id.reserve(9);
  AppendHex4(id, vendor_id);
  id.push_back(u'-');
  AppendHex4(id, product_id);
  return id;
}

PortResult OpenUnitPort(PortLibrary& ports, const PortCandidate& port, PortHandle& handle) {
  if (!port.number) return ports.OpenDevice(port.device, kQueueSize, kQueueSize, kLineSpeed, handle);
  return ports.VexaUsbSerialEx_OpenComm(*port.number, kQueueSize, kQueueSize, kLineSpeed, handle);
}

FindResult FindUnitPort(PortLibrary& ports, std::span<const std::string> named_devices) {
  FindResult result;
  std::vector<PortCandidate> candidates;
  if (!named_devices.empty()) {
    for (const std::string& device : named_devices) candidates.push_back(PortCandidate::Named(device));
  } else {
    const std::u16string usb_id = FormatUsbIdentifier(settings::kUsbVendorId, settings::kUsbProductId);
    std::array<std::uint8_t, kPortTableSize> table{};
    const PortResult searched = ports.VexaUsbSerialEx_CheckPort(usb_id, table);
    if (!searched.ok()) {
      NotePortFault(&result.search_fault, PortOperation::kSearch, searched);
      return result;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i] == 0) continue;
      const auto number = static_cast<std::uint16_t>(i + 1);
      candidates.push_back({number, ports.DeviceName(number)});
    }
  }

  int answering = 0;
  bool refused = false;
  // Every candidate is tried: a second unit must be noticed, not hidden behind the first.
  for (const PortCandidate& candidate : candidates) {
    PortHandle handle = 0;
    const PortResult opened = OpenUnitPort(ports, candidate, handle);
    result.tried.push_back({candidate, opened});
    if (OpenRefusedByPresentDevice(opened)) refused = true;
    // Only a plain open is a unit that answers; a port that opens with a reservation is
    // neither counted nor closed.
    if (!opened.ok() || opened.value() != 0) continue;
    ports.VexaUsbSerialEx_CloseComm(handle);
    ++answering;
    result.port = candidate;
  }

  if (answering == 1) {
    result.outcome = FindOutcome::kOneFound;
  } else {
    if (answering > 1) {
      result.outcome = FindOutcome::kSeveralFound;
    } else {
      result.outcome = refused ? FindOutcome::kNoneOpenable : FindOutcome::kNoneFound;
    }
    result.port = {};
  }
  return result;
}

bool OpenRefusedByPresentDevice(const PortResult& open) {
  if (open.ok()) return false;
  switch (open.failure()) {
    case PortFailure::kNotFound:
    case PortFailure::kNoSuchPort:
    case PortFailure::kGone: return false;
    default: return true;
  }
}

std::u16string RegionText(std::uint32_t serial_number) {
  switch (serial_number >> kRegionShift) {
    case kRegionUs: return u"US";
    case kRegionEu: return u"EU";
    default: return u"JP";
  }
}

bool IsUnitRegion(std::u16string_view region) {
  return region == u"US" || region == u"EU" || region == u"JP";
}

IdentifyResult IdentifyUnit(PortLibrary& ports, Clock& clock, SharedUpdateState& state,
                            const PortCandidate& port) {
  IdentifyResult result;
  state.unit_port = port;
  if (const PortResult opened = OpenUnitPort(ports, port, state.port_handle); !opened.ok()) {
    NotePortFault(&result.fault, PortOperation::kOpen, opened, port.device);
    result.outcome = IdentifyOutcome::kOpenFailed;
    return result;
  }
  ports.VexaUsbSerialEx_FlushComm(state.port_handle, kFlushReceive);
  ports.VexaUsbSerialEx_FlushComm(state.port_handle, kFlushTransmit);

  const std::vector<std::uint8_t> request = BuildRequest(kCommandSerialNumber, 0x00, {});
  std::vector<std::uint8_t> answer(kSerialReceiveArea);
  const LinkIo io{ports, clock, state.port_handle, &result.fault};
  const std::int32_t length = ExchangeFrame(io, request, answer);
  if (result.fault) result.fault->device = port.device;
  // No data, a failure code, an answer too large for the area, or one too short to hold the
  // serial number: the unit cannot be identified.
  if (length <= 0 || static_cast<std::size_t>(length) < kSerialAnswerMinimum) {
    ports.VexaUsbSerialEx_CloseComm(state.port_handle);
    result.outcome = IdentifyOutcome::kNoSerialNumber;
    return result;
  }

  result.serial_number = static_cast<std::uint32_t>(answer[kSerialOffset]) |
                         static_cast<std::uint32_t>(answer[kSerialOffset + 1]) << 8 |
                         static_cast<std::uint32_t>(answer[kSerialOffset + 2]) << 16 |
                         static_cast<std::uint32_t>(answer[kSerialOffset + 3]) << 24;
  result.region = RegionText(result.serial_number);
  ports.VexaUsbSerialEx_CloseComm(state.port_handle);
  // Exact and whole: no trimming, no case folding.
  result.outcome = result.region == state.descriptor.region ? IdentifyOutcome::kIdentified
                                                             : IdentifyOutcome::kRegionMismatch;
  return result;
}

}  // namespace vlx
