// The update history as every program sets it up (the command-line updater, the desktop dialog
// and the production station): the local store, or none; the factory database it forwards to
// (the one the command line names, else the settings file's), with the store as its queue; and
// the problems they raise, collected in one place for the program to show where its user
// looks. A system without the factory database (Windows) keeps the local store alone and says
// so of a database named on its command line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "history/history_recorder.h"
#include "link/clock.h"
#include "resources/resource_module.h"

namespace vlx {

class FactorySender;
class HistoryStore;

struct HistorySetupOptions {
  std::string path;  // the history file (UTF-8); empty: no history is kept, and nothing is sent
  // A factory database named on the command line, used instead of the settings file's; refused
  // (with a problem) when it cannot be used.
  std::optional<std::string> factory_url;
  std::string factory_url_label;      // how the command line names it in a problem: "--history-url"
  // The settings files that may name a factory database, in the order they are read (the
  // system-wide file first; a later file's key wins).
  std::vector<std::string> factory_settings_paths;
  std::function<std::int64_t()> now_ms;  // milliseconds since 1970 for the store; empty: the system's
};

// The factory database a program uses: `url` empty when none is (none named, or the one named
// cannot be used: then `problems` says why, in sentences of the string table).
struct FactoryChoice {
  std::string url;
  std::vector<std::string> problems;
  bool refused = false;  // one was named (command line or settings) but cannot be used
};
FactoryChoice ChooseFactoryDatabase(const HistorySetupOptions& options, const ResourceModule& texts);

// The records that wait in the local history for the factory database.
struct FactoryBacklog {
  std::int64_t count = 0;
  std::string oldest_utc;  // the oldest one's time ("2026-12-17T19:58:01.123Z"); empty when none
  std::string reason;      // why they wait: the latest problem of sending; empty when none is known
  friend bool operator==(const FactoryBacklog&, const FactoryBacklog&) = default;
};

class HistorySetup {
 public:
  // `texts` words the problems and `clock` times the wait at the end; both must outlive the
  // set-up. The problems of the choice (a settings file or URL that cannot be used, a sender
  // that cannot start) are the first that TakeProblems returns.
  HistorySetup(const HistorySetupOptions& options, const ResourceModule& texts, Clock& clock);
  ~HistorySetup();  // Finish()
  HistorySetup(const HistorySetup&) = delete;
  HistorySetup& operator=(const HistorySetup&) = delete;

  // Where every record goes: the store, then the factory database; or nowhere. Safe from any
  // thread. An append's own problem comes back in its result, as the recorder's always does.
  HistoryRecorder& Recorder();
  // True when a factory database receives the records.
  bool forwarding() const;

  // What went wrong since the last call, oldest first, one sentence each: the choice's
  // problems, then those of sending (one for a problem that several passes met in a row).
  // Safe from any thread.
  std::vector<std::string> TakeProblems();

  // The records that wait for the factory database, counted now; none without a factory
  // database, or when the store is busy this moment (the caller keeps what it knew). Never
  // waits for another thread's append. Safe from any thread.
  std::optional<FactoryBacklog> Backlog();

  // Lets the records on their way reach the server for a short, bounded time
  // (kFactoryExitWaitMs); the rest go with a later run. Their last problems stay for
  // TakeProblems. Called once the runs have ended; later calls do nothing.
  void Finish();

 private:
  void CollectLocked();

  std::unique_ptr<HistoryStore> store_;
  std::unique_ptr<HistoryRecorder> none_;
  std::unique_ptr<FactorySender> sender_;
  std::unique_ptr<HistoryRecorder> forwarding_;

  std::mutex mutex_;
  std::vector<std::string> problems_;
  std::string reason_;           // the latest problem of sending
  std::int64_t sent_at_reason_ = 0;  // what the sender had sent when it was met
};

}  // namespace vlx
