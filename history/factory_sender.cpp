#include "history/factory_sender.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "history/factory_database.h"
#include "history/factory_url.h"
#include "history/table_text.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// How often Finish() looks whether the thread has ended.
constexpr std::int32_t kFinishPollMs = 10;

// The program's queue as the sender's thread sees it: once the program has stopped waiting for
// the thread, every use is refused, so a thread left blocked on the network never touches a
// queue that the program has since closed.
class GuardedQueue final : public RecordQueue {
 public:
  explicit GuardedQueue(RecordQueue& queue) : queue_(queue) {}

  std::vector<HistoryRecord> Unsent(std::size_t limit, std::string& problem) override {
    const std::lock_guard lock(mutex_);
    if (closed_) return {};
    return queue_.Unsent(limit, problem);
  }
  bool MarkSent(std::span<const std::int64_t> ids, std::string& problem) override {
    const std::lock_guard lock(mutex_);
    if (closed_) return false;
    return queue_.MarkSent(ids, problem);
  }
  // Waits for a use under way (a local database call), then refuses every later one.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }

 private:
  RecordQueue& queue_;
  std::mutex mutex_;
  bool closed_ = false;
};

// The program's texts as the sender's thread sees them, for the same reason: a thread left
// blocked on the network may word its problem long after the program has let go of the module.
// Once closed, every lookup finds nothing (a problem nobody will take any more).
class GuardedTexts final : public ResourceModule {
 public:
  explicit GuardedTexts(const ResourceModule& texts) : texts_(texts) {}

  std::optional<std::u16string> FindString(std::uint32_t id) const override {
    const std::lock_guard lock(mutex_);
    if (closed_) return std::nullopt;
    return texts_.FindString(id);
  }
  std::optional<DialogTemplate> FindDialog(std::uint32_t) const override { return std::nullopt; }
  std::optional<IconGroup> FindIcon(std::uint32_t) const override { return std::nullopt; }
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }

 private:
  const ResourceModule& texts_;
  mutable std::mutex mutex_;
  bool closed_ = false;
};

}  // namespace

FactorySendResult SendUnsent(RecordQueue& queue, FactoryDatabase& database, std::size_t batch) {
  FactorySendResult result;
  if (batch == 0) batch = 1;
  std::int64_t previous_first = 0;
  for (;;) {
    std::vector<HistoryRecord> records = queue.Unsent(batch, result.problem);
    if (!result.problem.empty()) return result;
    if (records.empty()) {
      result.complete = true;
      return result;
    }
    // A queue that hands out the same records again has not kept its marks: stop rather
    // than send them forever.
    if (result.sent > 0 && records.front().id == previous_first) {
      result.problem = TableText(database.texts(), kStrFactoryMarksNotKept, {database.server()});
      return result;
    }
    previous_first = records.front().id;
    if (!database.Send(records, result.problem)) return result;
    std::vector<std::int64_t> ids;
    ids.reserve(records.size());
    for (const HistoryRecord& r : records) ids.push_back(r.id);
    if (!queue.MarkSent(ids, result.problem)) return result;
    result.sent += records.size();
    if (records.size() < batch) {
      result.complete = true;
      return result;
    }
  }
}

FactorySendResult SendUnsentNow(RecordQueue& queue, std::string_view url, const ResourceModule& texts,
                                const FactoryLimits& limits) {
  FactorySendResult result;
  // Nothing waits: no connection (a reader's computer may hold no history at all).
  if (queue.Unsent(1, result.problem).empty()) {
    result.complete = result.problem.empty();
    return result;
  }
  const std::unique_ptr<FactoryDatabase> database =
      FactoryDatabase::Connect(url, texts, result.problem, FactoryUse::kSend, limits);
  if (!database) return result;
  return SendUnsent(queue, *database);
}

struct FactorySender::Shared {
  Shared(RecordQueue& q, std::string u, const ResourceModule& t, std::size_t b)
      : queue(q), texts(t), url(std::move(u)), batch(b) {}

  // Both closed together once the program stops waiting for the thread.
  void Close() {
    queue.Close();
    texts.Close();
  }

  GuardedQueue queue;
  GuardedTexts texts;
  const std::string url;
  const std::size_t batch;
  std::atomic<std::int64_t> sent{0};

  std::mutex mutex;
  std::condition_variable wake;
  bool requested = false;  // a pass is asked for
  bool stopping = false;   // end after the requested pass
  bool ended = false;      // the thread has left its loop
  std::vector<std::string> problems;
  std::string last_problem;  // the latest pass's, so that a repeated one is said once

  void Report(const std::string& problem) {
    const std::lock_guard lock(mutex);
    if (problem.empty()) {
      last_problem.clear();
      return;
    }
    if (problem == last_problem) return;
    last_problem = problem;
    problems.push_back(problem);
  }
};

FactorySender::FactorySender(RecordQueue& queue, std::string url, const ResourceModule& texts, Clock& clock,
                             std::size_t batch)
    : shared_(std::make_shared<Shared>(queue, std::move(url), texts, batch)), clock_(clock) {
  shared_->requested = true;
  thread_ = std::thread(Run, shared_);
}

FactorySender::~FactorySender() { Finish(kFactoryExitWaitMs); }

void FactorySender::Run(std::shared_ptr<Shared> shared) {
  std::unique_ptr<FactoryDatabase> database;
  for (;;) {
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->requested || shared->stopping; });
      if (!shared->requested) break;
      shared->requested = false;
    }
    std::string problem;
    if (!database || !database->connected()) database = FactoryDatabase::Connect(shared->url, shared->texts, problem);
    if (database) {
      const FactorySendResult result = SendUnsent(shared->queue, *database, shared->batch);
      shared->sent += static_cast<std::int64_t>(result.sent);
      problem = result.problem;
    }
    shared->Report(problem);
  }
  const std::lock_guard lock(shared->mutex);
  shared->ended = true;
}

void FactorySender::TrySoon() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->requested = true;
  }
  shared_->wake.notify_one();
}

bool FactorySender::Finish(std::int32_t max_wait_ms) {
  if (finished_) return ended_in_time_;
  finished_ = true;
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_one();
  const std::int64_t until = clock_.Milliseconds() + max_wait_ms;
  for (;;) {
    {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->ended) break;
    }
    if (clock_.Milliseconds() >= until) {
      shared_->Close();
      thread_.detach();
      return ended_in_time_ = false;
    }
    clock_.PauseMs(kFinishPollMs);
  }
  thread_.join();
  shared_->Close();
  return ended_in_time_ = true;
}

std::vector<std::string> FactorySender::TakeProblems() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->problems, {});
}

std::int64_t FactorySender::sent() const { return shared_->sent.load(); }

std::unique_ptr<FactorySender> StartFactorySync(RecordQueue& queue, std::string url, const ResourceModule& texts,
                                                Clock& clock, std::string& problem) {
  problem = FactoryUrlProblem(url, texts);
  if (!problem.empty()) return nullptr;
  const std::string server = FactoryServerName(url);
  try {
    return std::make_unique<FactorySender>(queue, std::move(url), texts, clock);
  } catch (const std::system_error& error) {
    problem = TableText(texts, kStrFactoryNoThread, {server, error.what()});
    return nullptr;
  }
}

}  // namespace vlx
