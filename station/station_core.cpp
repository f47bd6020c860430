#include "station/station_core.h"

#include <utility>

#include "history/record_fields.h"
#include "history/utf8_text.h"
#include "station/station_texts.h"
#include "update/string_ids.h"
#include "update/text_format.h"
#include "update/update_controller.h"

namespace vlx {

std::unique_ptr<StationCore> StationCore::Open(const StationServices& services, HistorySetup& history,
                                               const StationOptions& options) {
  // The image is read through the hashing read the dialog and the command line use: the
  // record's hash is of the very file whose bytes are sent, whatever its length.
  HashingProgramFiles files(services.files, services.sha256);
  std::optional<StationFolder> folder = PrepareStationFolder(files, options.folder, services.messages);
  if (!folder) return nullptr;
  return std::unique_ptr<StationCore>(
      new StationCore(services, history, options, std::move(*folder), files.TakeImageSha256()));
}

StationCore::StationCore(const StationServices& services, HistorySetup& history, const StationOptions& options,
                         StationFolder folder, std::optional<std::string> image_sha256)
    : services_(services),
      history_(history),
      folder_(std::move(folder)),
      image_sha256_(std::move(image_sha256)),
      caption_suffix_(services.messages.LoadResString(kStrCaption)),
      rows_(services.messages, UnitOrder(options.named_ports)) {
  run_input_.control = &folder_.descriptor;
  run_input_.title_suffix = caption_suffix_;
  run_input_.image_sha256 = image_sha256_;
  run_input_.step_total = StepTotal(folder_.descriptor);
  sink_ = std::make_unique<StationHistorySink>(history_.Recorder(), run_input_, options.origin, services_.now_utc_ms);
  engine_ = std::make_unique<StationEngine>(services_.ports, services_.clock, services_.files, services_.messages,
                                            folder_.descriptor, folder_.image, *sink_);
  engine_->SetAutomatic(options.automatic);
  // What the history's set-up met (a settings file or factory database that cannot be used)
  // stays under the rows from the start.
  for (const std::string& problem : history_.TakeProblems()) notices_.push_back(Utf16(problem));
  notice_changed_ = !notices_.empty();
  for (const std::string& device : options.named_ports) engine_->Appeared(device, std::string());
}

StationCore::~StationCore() {
  if (engine_) engine_->WaitIdle();
}

std::u16string StationCore::HeaderText() const {
  const UpdateDescriptor& d = folder_.descriptor;
  return services_.messages.LoadResString(kStrStationFolder) + u" " + FormatWindowTitle(d.title, d.version, d.region);
}

StationFrame StationCore::NextFrame() {
  const StationSnapshot snapshot = engine_->Snapshot();
  busy_ = snapshot.busy;
  return rows_.Next(snapshot, services_.clock.Milliseconds());
}

std::u16string StationCore::CountsText() const {
  const StationCounts& counts = rows_.counts();
  return StationCountsText(counts.succeeded, counts.failed, counts.skipped, services_.messages);
}

StationNews StationCore::Poll() {
  StationNews news;
  // A record the history could not keep: said under the rows; the update went on.
  if (const std::string problem = sink_->TakeProblem(); !problem.empty()) {
    const std::u16string text = services_.messages.LoadResString(kStrStationHistoryProblem) + u" " + Utf16(problem);
    notices_.push_back(text);
    notice_changed_ = true;
    news.log.push_back(Utf16(problem));
  }
  if (notice_changed_) {
    std::u16string text;
    for (const std::u16string& notice : notices_) text += (text.empty() ? u"" : u"\n") + notice;
    news.notice = std::move(text);
    notice_changed_ = false;
  }

  const std::int64_t now_ms = services_.clock.Milliseconds();
  if (!backlog_counted_ || now_ms - backlog_counted_ms_ >= kBacklogMs) {
    // The problems of sending go to the log; the latest is the factory line's "why".
    for (const std::string& problem : history_.TakeProblems()) news.log.push_back(Utf16(problem));
    if (const std::optional<FactoryBacklog> backlog = history_.Backlog()) {
      backlog_counted_ = true;
      backlog_counted_ms_ = now_ms;
      std::u16string line = StationFactoryText(*backlog, services_.messages);
      if (line != factory_line_) news.factory_line = line;
      factory_line_ = std::move(line);
    }
  }
  return news;
}

std::string StationCore::SuggestedReportName(const HistoryRecord& record) {
  const std::string unit = record.serial_number ? SerialNumberText(*record.serial_number) : std::to_string(record.id);
  return "VLX880GW-" + unit + ".pdf";
}

std::u16string StationCore::StopNotice() {
  busy_ = engine_->Snapshot().busy;
  return busy_ ? services_.messages.LoadResString(kStrStopNotice) : std::u16string();
}

}  // namespace vlx
