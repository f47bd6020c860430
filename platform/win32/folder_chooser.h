// The system's folder chooser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vlx {

// Asks the user for a folder, with `title` as the chooser's caption, opened in `start` (the
// system's choice when `start` is empty or no longer exists). Returns the chosen folder, or
// nothing when the user cancelled or no chooser could be shown. Modal; returns when the
// chooser has closed.
std::optional<std::u16string> BrowseForFolder(std::u16string_view title, std::u16string_view start);

}  // namespace vlx
