#include "desktop/desktop_history.h"

#include <chrono>
#include <utility>

#include "history/utf8_text.h"
#include "update/string_ids.h"
#include "vlx_version.h"

#include "history/history_store.h"
#if defined(VLX_FACTORY_DATABASE)
#include "history/factory_sender.h"
#include "history/factory_settings.h"
#endif

namespace vlx {

DesktopHistory::DesktopHistory(const DesktopArguments& arguments, HistoryPlace place, const AppMessages& messages)
    : place_(std::move(place)), messages_(messages) {
  const std::string path = arguments.no_history ? std::string() : arguments.history_db.value_or(place_.default_path);
  if (!path.empty()) {
    // The module in use when the program started: its language for the problems.
    auto store = std::make_unique<HistoryStore>(path, messages_.ResourceModuleInUse());
#if defined(VLX_FACTORY_DATABASE)
    // The factory database of the settings file: the local store is its queue, so a record
    // that cannot be sent now goes with a later run.
    const FactorySettings settings = ReadFactorySettings(place_.factory_settings_paths, messages_.ResourceModuleInUse());
    if (!settings.problem.empty()) start_note_ = "VLX880GW_Ostrevin: " + settings.problem + "\n";
    if (!settings.url.empty()) {
      std::string problem;
      sender_ = StartFactorySync(*store, settings.url, messages_.ResourceModuleInUse(), clock_, problem);
      if (!problem.empty()) start_note_ += "VLX880GW_Ostrevin: " + problem + "\n";
      if (sender_) forwarding_ = std::make_unique<FactoryForwardingRecorder>(*store, *sender_);
    }
#endif
    store_ = std::move(store);
    return;
  }
  store_ = std::make_unique<NoHistory>();
}

DesktopHistory::~DesktopHistory() {
#if defined(VLX_FACTORY_DATABASE)
  // Records still on their way get a moment; the rest go with the next run.
  if (sender_) sender_->Finish(kFactoryExitWaitMs);
#endif
}

HistoryRecorder& DesktopHistory::Recorder() {
#if defined(VLX_FACTORY_DATABASE)
  if (forwarding_) return *forwarding_;
#endif
  return *store_;
}

HistoryOrigin DesktopHistory::Origin() const {
  HistoryOrigin origin;
  origin.host = place_.host;
  origin.user = place_.user;
  origin.program = "VLX880GW_Ostrevin";
  origin.program_version = VLX_VERSION_TEXT;
  return origin;
}

std::string DesktopHistory::Record(const RunReport& report, const SharedUpdateState& state,
                                   const std::optional<std::string>& image_sha256) {
  const HistoryOrigin origin = Origin();
  HistoryRunInput input;
  input.control = &state.descriptor;
  const std::u16string suffix = messages_.LoadResString(kStrCaption);
  input.title_suffix = suffix;
  input.step_total = state.step_total;
  input.image_sha256 = image_sha256;
  if (place_.usb_serial && !report.unit_port.device.empty()) input.usb_serial = place_.usb_serial(report.unit_port.device);
  using namespace std::chrono;
  const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  const HistoryAppendResult result = Recorder().Append(MakeHistoryRecord(report, input, origin, HistoryTimeText(now)));
  return result.problem.empty() ? std::string() : "VLX880GW_Ostrevin: " + result.problem + "\n";
}

}  // namespace vlx
