// The command line of VLX880GW_Ostrevin. The program needs none; --port names the unit's
// serial device when searching by USB id is not wanted (a simulator's pseudo-terminal, a
// device that the search cannot see), as with the command-line updater.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace vlx {

struct DesktopOptions {
  std::optional<std::string> port;  // in the file system's encoding
  bool help = false;
  bool version = false;
  QString error;                    // non-empty: the command line is wrong
};

// Parses the arguments (the program name first), after Qt has taken its own options.
DesktopOptions ParseDesktopOptions(const QStringList& arguments);

// The help text, ending in a line feed.
QString DesktopHelpText();
QString DesktopVersionText();

// Exit status of a command line that is wrong (the command-line updater uses the same).
inline constexpr int kUsageExitStatus = 2;

}  // namespace vlx
