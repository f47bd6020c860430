#include "update/run_findings.h"

#include "link/hex_format.h"

namespace vlx {
namespace {

std::string Hex(std::uint8_t value) { return "0x" + FormatHex(value, 2, HexCase::kUpper); }

}  // namespace

std::string FindingText(const RunFinding& finding) {
  const std::string block = finding.block >= 0 ? " of block " + std::to_string(finding.block) : std::string();
  switch (finding.kind) {
    case FindingKind::kInnerRefusal:
      return "the RF module refused " + finding.request + block + " (status " + Hex(finding.status) +
             ") inside an accepted answer";
    case FindingKind::kSendingEndedEarly:
      return "an accepted answer without data ended the sending early, at block " + std::to_string(finding.block);
    case FindingKind::kVerifyEndedEarly:
      return "an accepted answer without data ended the verification early, at block " +
             std::to_string(finding.block);
    case FindingKind::kEmptyRange: return "the block range is empty: no block is sent or verified";
  }
  return {};
}

std::string FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kInnerRefusal: return "inner_refusal";
    case FindingKind::kSendingEndedEarly: return "sending_ended_early";
    case FindingKind::kVerifyEndedEarly: return "verify_ended_early";
    case FindingKind::kEmptyRange: return "empty_range";
  }
  return {};
}

}  // namespace vlx
