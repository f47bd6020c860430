// Sends the local history's unsent records to the factory database, on a thread of its own, so
// that an update never waits on the server.
//
// A program that has just appended a record calls TrySoon(); the sender connects (or uses its
// connection), sends the unsent records in batches, and marks each batch sent once the server
// has it. A server that is down or a cut network leaves the records unsent, to be tried again
// on the next request or the next run: never lost. A record whose mark was lost is sent again
// and the server keeps it once (its uid), so none is kept twice.
//
// At exit the program calls Finish() (the destructor does, with kFactoryExitWaitMs): it waits
// a short, bounded time for the pass under way and leaves the rest for the next run. A sender
// still blocked on the network then is left to end by itself; it touches the queue no more, so
// the queue may go as soon as Finish() returns.
//
// Problems (which server, what happened, what to do) are kept as sentences of the string table
// for the program to show: the sender never prints and never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "history/factory_database.h"
#include "history/history_recorder.h"
#include "history/record_queue.h"
#include "link/clock.h"
#include "resources/resource_module.h"

namespace vlx {

// Records sent in one transaction, and marked in one go.
inline constexpr std::size_t kFactoryBatch = 100;
// How long a program may wait at exit for records still on their way to the server.
inline constexpr std::int32_t kFactoryExitWaitMs = 2000;

struct FactorySendResult {
  std::size_t sent = 0;    // records the server now holds and the queue has marked
  bool complete = false;   // the queue had nothing left unsent when the pass ended
  std::string problem;     // why the pass stopped early
};

// One pass on the calling thread: batches of up to `batch` unsent records, each sent and then
// marked, until the queue has none left or something fails (the rest stays for next time).
FactorySendResult SendUnsent(RecordQueue& queue, FactoryDatabase& database, std::size_t batch = kFactoryBatch);

// The same pass with a connection of its own, for a program that sends now and waits for the
// answer (--history-send, and a listing of the factory database, which first sends what this
// computer's history holds back). Connects only when a record waits; a connection that cannot
// be had is the result's problem, with nothing sent.
FactorySendResult SendUnsentNow(RecordQueue& queue, std::string_view url, const ResourceModule& texts,
                                const FactoryLimits& limits = {});

class FactorySender {
 public:
  // Starts the thread, which makes a first pass at once for the records earlier runs left.
  // `url` must have passed FactoryUrlProblem. `clock` times Finish()'s wait and must outlive
  // the sender; `queue` and `texts` (the problems' words, looked up from the thread) must
  // until Finish() has returned. Throws std::system_error when no thread can be started
  // (StartFactorySync turns that into a problem).
  FactorySender(RecordQueue& queue, std::string url, const ResourceModule& texts, Clock& clock,
                std::size_t batch = kFactoryBatch);
  ~FactorySender();  // Finish(kFactoryExitWaitMs)
  FactorySender(const FactorySender&) = delete;
  FactorySender& operator=(const FactorySender&) = delete;

  // Asks for a pass in the background and returns at once. Requests made while a pass runs
  // bring one more pass after it. Safe from any thread.
  void TrySoon();

  // Stops the sender: the requested pass may still end within `max_wait_ms`. True when the
  // thread ended in time; false when it was left blocked on the server. Either way the queue
  // and the texts are no longer used. Later calls return the first call's answer. Called by the thread that
  // owns the sender.
  bool Finish(std::int32_t max_wait_ms);

  // The problems met since the last call, oldest first; one sentence for a problem met by
  // several passes in a row. Safe from any thread.
  std::vector<std::string> TakeProblems();

  // Records sent and marked since the start. Safe from any thread.
  std::int64_t sent() const;

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  Clock& clock_;
  std::thread thread_;
  bool finished_ = false;
  bool ended_in_time_ = false;
};

// A program's recorder when a factory database is configured: every record is kept by the
// local store first (the queue), then the sender is asked to pass it on in the background.
class FactoryForwardingRecorder final : public HistoryRecorder {
 public:
  // Both must outlive the recorder.
  FactoryForwardingRecorder(HistoryRecorder& local, FactorySender& sender) : local_(local), sender_(sender) {}
  HistoryAppendResult Append(const HistoryRecord& record) override {
    HistoryAppendResult result = local_.Append(record);
    if (result.stored) sender_.TrySoon();
    return result;
  }

 private:
  HistoryRecorder& local_;
  FactorySender& sender_;
};

// The program's entry point: checks `url` and starts a sender on `queue`. Null with `problem`
// when the URL is refused or no thread can be started (then the run goes on without the
// factory database; its records wait in the local history for a later run).
std::unique_ptr<FactorySender> StartFactorySync(RecordQueue& queue, std::string url, const ResourceModule& texts,
                                                Clock& clock, std::string& problem);

}  // namespace vlx
