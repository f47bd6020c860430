// The desktop program's update history: one record per run of the main dialog (or of the
// station), in the file --history-db names, else the user's default file; none with
// --no-history. The store, the factory database of the settings file and their problems are
// the history's one set-up; this adds what the desktop program knows (where, who, the hash).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_arguments.h"
#include "history/history_recorder.h"
#include "history/history_setup.h"
#include "link/clock.h"
#include "resources/app_messages.h"
#include "update/hashing_program_files.h"
#include "update/update_controller.h"
#include "update/update_state.h"

namespace vlx {

// Where this system keeps the history by default, who makes the runs, and what a record needs
// of the system; the shell gives it.
struct HistoryPlace {
  std::string default_path;  // empty: no default (the runs keep none unless --history-db names one)
  std::string host;
  std::string user;
  std::vector<std::string> factory_settings_paths;  // the settings files that may name a factory database
  Sha256Function sha256 = nullptr;    // the image's hash as the run reads it; null: none
  // The USB serial number of the adapter behind a device ("/dev/ttyACM0", "COM3"); empty when
  // the system cannot tell. Unset: none.
  std::function<std::string(std::string_view device)> usb_serial;
};

class DesktopHistory {
 public:
  // `messages` words the problems (and must outlive the object).
  DesktopHistory(const DesktopArguments& arguments, HistoryPlace place, const AppMessages& messages);
  ~DesktopHistory();
  DesktopHistory(const DesktopHistory&) = delete;
  DesktopHistory& operator=(const DesktopHistory&) = delete;

  // Appends the record of the run `report` ended, with the control file and step total of
  // `state`, the SHA-256 of the image bytes the run read (none when it read none) and the USB
  // serial number of the unit's port. Returns what the person should know now, one sentence
  // each: the record that could not be kept, and the history's problems met since the last
  // look (a factory database that cannot be reached); empty: all is well.
  std::vector<std::string> Record(const RunReport& report, const SharedUpdateState& state,
                                  const std::optional<std::string>& image_sha256);

  // The history's problems since the last look (at the start: a settings file or factory
  // database that cannot be used).
  std::vector<std::string> TakeProblems() { return setup_.TakeProblems(); }

  // The problems as lines for the session's log.
  static std::string LogLines(const std::vector<std::string>& problems);

  // The station's history: the set-up, who makes the runs, and the image's hash.
  HistorySetup& Setup() { return setup_; }
  HistoryOrigin Origin() const;
  Sha256Function sha256() const { return place_.sha256; }

 private:
  HistoryPlace place_;
  const AppMessages& messages_;
  RealClock clock_;
  HistorySetup setup_;
};

}  // namespace vlx
