#include "history/history_setup.h"

#include <utility>

#include "history/history_store.h"
#include "history/table_text.h"
#include "update/string_ids.h"
#if defined(VLX_FACTORY_DATABASE)
#include "history/factory_sender.h"
#include "history/factory_settings.h"
#include "history/factory_url.h"
#endif

namespace vlx {

FactoryChoice ChooseFactoryDatabase(const HistorySetupOptions& options, const ResourceModule& texts) {
  FactoryChoice choice;
#if defined(VLX_FACTORY_DATABASE)
  if (options.path.empty()) return choice;  // nothing is kept, so nothing waits to be sent
  if (options.factory_url) {
    if (std::string problem = FactoryUrlProblem(*options.factory_url, texts); !problem.empty()) {
      choice.problems.push_back(options.factory_url_label + ": " + problem);
      choice.refused = true;
      return choice;
    }
    choice.url = *options.factory_url;
    return choice;
  }
  FactorySettings settings = ReadFactorySettings(options.factory_settings_paths, texts);
  if (!settings.problem.empty()) {
    choice.problems.push_back(std::move(settings.problem));
    choice.refused = settings.url.empty();
  }
  choice.url = std::move(settings.url);
#else
  // The records still go to the local history (when one is kept).
  if (options.factory_url) {
    choice.problems.push_back(options.factory_url_label + ": " + TableText(texts, kStrFactoryNotInWindows));
  }
#endif
  return choice;
}

#if !defined(VLX_FACTORY_DATABASE)
// Where there is no factory database, no sender is ever made; its owner only needs the type.
class FactorySender {};
#endif

HistorySetup::HistorySetup(const HistorySetupOptions& options, const ResourceModule& texts, Clock& clock) {
  FactoryChoice choice = ChooseFactoryDatabase(options, texts);
  problems_ = std::move(choice.problems);
  if (options.path.empty()) {
    none_ = std::make_unique<NoHistory>();
    return;
  }
  store_ = std::make_unique<HistoryStore>(options.path, texts, options.now_ms);
#if defined(VLX_FACTORY_DATABASE)
  // The local store is the factory database's queue: what cannot be sent now goes later.
  if (!choice.url.empty()) {
    std::string problem;
    sender_ = StartFactorySync(*store_, choice.url, texts, clock, problem);
    if (!problem.empty()) problems_.push_back(std::move(problem));
    if (sender_) forwarding_ = std::make_unique<FactoryForwardingRecorder>(*store_, *sender_);
  }
#else
  (void)clock;
#endif
}

HistorySetup::~HistorySetup() { Finish(); }

HistoryRecorder& HistorySetup::Recorder() {
  if (forwarding_) return *forwarding_;
  if (store_) return *store_;
  return *none_;
}

bool HistorySetup::forwarding() const { return forwarding_ != nullptr; }

void HistorySetup::CollectLocked() {
#if defined(VLX_FACTORY_DATABASE)
  if (!sender_) return;
  for (std::string& problem : sender_->TakeProblems()) {
    reason_ = problem;
    sent_at_reason_ = sender_->sent();
    problems_.push_back(std::move(problem));
  }
  // Records have reached the server since: the reason is no longer the news.
  if (!reason_.empty() && sender_->sent() > sent_at_reason_) reason_.clear();
#endif
}

std::vector<std::string> HistorySetup::TakeProblems() {
  const std::lock_guard lock(mutex_);
  CollectLocked();
  return std::exchange(problems_, {});
}

std::optional<FactoryBacklog> HistorySetup::Backlog() {
  if (!sender_) return std::nullopt;
  const std::optional<UnsentCount> unsent = store_->CountUnsent();
  if (!unsent) return std::nullopt;
  const std::lock_guard lock(mutex_);
  CollectLocked();
  return FactoryBacklog{unsent->count, unsent->oldest_utc, reason_};
}

void HistorySetup::Finish() {
#if defined(VLX_FACTORY_DATABASE)
  if (!sender_) return;
  sender_->Finish(kFactoryExitWaitMs);
  const std::lock_guard lock(mutex_);
  CollectLocked();
#endif
}

}  // namespace vlx
