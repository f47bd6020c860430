#include "cli/open_remedy.h"

#include "cli/console.h"
#include "update/string_ids.h"

namespace vlx::cli {

std::uint32_t OpenRemedy(const PortResult& open) {
  if (open.ok()) return 0;
  switch (open.failure()) {
    case PortFailure::kNoPermission: return kStrRemedyPermission;
    case PortFailure::kBusy: return kStrRemedyBusy;
    case PortFailure::kNotFound:
    case PortFailure::kNoSuchPort: return kStrRemedyNoDevice;
    default: return kStrRemedyOther;
  }
}

std::string HoldersText(const std::vector<native::PortHolder>& holders) {
  std::string text;
  for (const native::PortHolder& holder : holders) {
    text += text.empty() ? "held by " : ", ";
    // A process names itself: nothing of that name may reach the terminal as a control.
    text += "pid " + std::to_string(holder.pid) + " (" + Console::TerminalText(holder.command) + ")";
  }
  return text;
}

nlohmann::json HoldersJson(const std::vector<native::PortHolder>& holders) {
  nlohmann::json list = nlohmann::json::array();
  for (const native::PortHolder& holder : holders) list.push_back({{"pid", holder.pid}, {"command", holder.command}});
  return list;
}

}  // namespace vlx::cli
