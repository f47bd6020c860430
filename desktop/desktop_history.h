// The desktop program's update history: one record per run of the main dialog, in the file
// --history-db names, else the user's default file; none with --no-history.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_arguments.h"
#include "history/history_recorder.h"
#include "link/clock.h"
#include "resources/app_messages.h"
#include "update/hashing_program_files.h"
#include "update/update_controller.h"
#include "update/update_state.h"

namespace vlx {

class FactorySender;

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

  // What the log should say before the first run (a factory settings file or database that
  // cannot be used); empty: nothing.
  const std::string& StartNote() const { return start_note_; }
  ~DesktopHistory();
  DesktopHistory(const DesktopHistory&) = delete;
  DesktopHistory& operator=(const DesktopHistory&) = delete;

  // Appends the record of the run `report` ended, with the control file and step total of
  // `state`, the SHA-256 of the image bytes the run read (none when it read none) and the USB
  // serial number of the unit's port. Returns what went wrong, as a line for the session's
  // log (empty: kept).
  std::string Record(const RunReport& report, const SharedUpdateState& state,
                     const std::optional<std::string>& image_sha256);

  // Where the production station appends its records, and who makes its runs.
  HistoryRecorder& Recorder();
  HistoryOrigin Origin() const;

 private:
  HistoryPlace place_;
  const AppMessages& messages_;
  std::unique_ptr<HistoryRecorder> store_;  // the local store, or no history
#if defined(VLX_FACTORY_DATABASE)
  RealClock clock_;
  std::unique_ptr<FactorySender> sender_;        // the settings file's factory database
  std::unique_ptr<HistoryRecorder> forwarding_;  // the store, then the sender
#endif
  std::string start_note_;
};

}  // namespace vlx
