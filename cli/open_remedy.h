// What the operator can do about a port that refused to open: the remedy as a numbered
// string (permission: the udev rule or the dialout group; in use: close the other program;
// missing: check the path), and the processes that hold a busy port where the system shows
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/native_platform.h"
#include "link/port_result.h"

namespace vlx::cli {

// Looks up who holds a device (native::FindPortHolders, or a fake in tests).
using PortHolderLookup = std::function<std::vector<native::PortHolder>(std::string_view device)>;

// String id of the remedy for a failed open; 0 for an open that did not fail.
std::uint32_t OpenRemedy(const PortResult& open);

// "held by pid 1234 (minicom), pid 99 (screen)"; empty for no holders.
std::string HoldersText(const std::vector<native::PortHolder>& holders);

// [{"pid": 1234, "command": "minicom"}, ...]
nlohmann::json HoldersJson(const std::vector<native::PortHolder>& holders);

}  // namespace vlx::cli
