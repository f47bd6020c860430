#include "desktop/desktop_history.h"

#include <chrono>
#include <utility>

#include "update/string_ids.h"
#include "vlx_version.h"

namespace vlx {
namespace {

HistorySetupOptions SetupOptions(const DesktopArguments& arguments, const HistoryPlace& place) {
  HistorySetupOptions options;
  options.path = arguments.no_history ? std::string() : arguments.history_db.value_or(place.default_path);
  options.factory_settings_paths = place.factory_settings_paths;
  return options;
}

}  // namespace

// The module in use when the program started: its language for the problems.
DesktopHistory::DesktopHistory(const DesktopArguments& arguments, HistoryPlace place, const AppMessages& messages)
    : place_(std::move(place)),
      messages_(messages),
      setup_(SetupOptions(arguments, place_), messages.ResourceModuleInUse(), clock_) {}

// Records still on their way get a moment (the set-up's end); the rest go with the next run.
DesktopHistory::~DesktopHistory() = default;

HistoryOrigin DesktopHistory::Origin() const {
  HistoryOrigin origin;
  origin.host = place_.host;
  origin.user = place_.user;
  origin.program = "VLX880GW_Ostrevin";
  origin.program_version = VLX_VERSION_TEXT;
  return origin;
}

std::string DesktopHistory::LogLines(const std::vector<std::string>& problems) {
  std::string lines;
  for (const std::string& problem : problems) lines += "VLX880GW_Ostrevin: " + problem + "\n";
  return lines;
}

std::vector<std::string> DesktopHistory::Record(const RunReport& report, const SharedUpdateState& state,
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
  const HistoryAppendResult result =
      setup_.Recorder().Append(MakeHistoryRecord(report, input, origin, HistoryTimeText(now)));
  std::vector<std::string> problems;
  if (!result.problem.empty()) problems.push_back(result.problem);
  for (std::string& problem : setup_.TakeProblems()) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace vlx
