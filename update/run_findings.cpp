#include "update/run_findings.h"

#include "link/hex_format.h"
#include "update/operator_messages.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

std::string Hex(std::uint8_t value) { return "0x" + FormatHex(value, 2, HexCase::kUpper); }

// The request names and numbers are ASCII.
std::u16string Wide(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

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

std::u16string FindingMessage(const RunFinding& finding, const OperatorMessages& messages) {
  const std::u16string block = Wide(std::to_string(finding.block));
  switch (finding.kind) {
    case FindingKind::kInnerRefusal: {
      const std::u16string request = Wide(finding.request);
      const std::u16string status = Wide(Hex(finding.status));
      if (finding.block < 0) return FillPlaceholders(messages.LoadResString(kStrFindingRefused), {request, status});
      return FillPlaceholders(messages.LoadResString(kStrFindingRefusedBlock), {request, block, status});
    }
    case FindingKind::kSendingEndedEarly:
      return FillPlaceholders(messages.LoadResString(kStrFindingSendingEnded), {block});
    case FindingKind::kVerifyEndedEarly:
      return FillPlaceholders(messages.LoadResString(kStrFindingVerifyEnded), {block});
    case FindingKind::kEmptyRange: return messages.LoadResString(kStrFindingEmptyRange);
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

bool FindingKindFromName(std::string_view name, FindingKind& kind) {
  for (const FindingKind k : {FindingKind::kInnerRefusal, FindingKind::kSendingEndedEarly,
                              FindingKind::kVerifyEndedEarly, FindingKind::kEmptyRange}) {
    if (FindingKindName(k) == name) {
      kind = k;
      return true;
    }
  }
  return false;
}

bool MayRunOldFirmware(const std::vector<RunFinding>& findings, bool succeeded) {
  return succeeded && !findings.empty();
}

std::size_t ReportedWarningCount(const std::vector<RunFinding>& findings, bool succeeded) {
  return findings.size() + (MayRunOldFirmware(findings, succeeded) ? 1 : 0);
}

}  // namespace vlx
