#include "station/station_session.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include "history/history_record.h"
#include "platform/posix/sha256.h"
#include "platform/posix/udev_unit_monitor.h"
#include "station/station_history_sink.h"
#include "station/station_report.h"
#include "station/station_window.h"
#include "update/hashing_program_files.h"
#include "update/station_engine.h"
#include "update/station_folder.h"
#include "update/string_ids.h"
#include "update/update_controller.h"

namespace vlx {

int RunStationSession(const StationSessionInput& input) {
  std::optional<StationFolder> folder = PrepareStationFolder(input.files, input.folder, input.messages);
  if (!folder) return 0;

  const std::u16string caption_suffix = input.messages.LoadResString(kStrCaption);
  HistoryRunInput run_input;
  run_input.control = &folder->descriptor;
  run_input.title_suffix = caption_suffix;
  run_input.image_sha256 = Sha256Text(*folder->image.bytes, &posix::Sha256);
  run_input.step_total = StepTotal(folder->descriptor);
  StationHistorySink history(input.recorder, run_input, input.origin,
                             [] { return QDateTime::currentMSecsSinceEpoch(); });

  StationEngine engine(input.ports, input.clock, input.files, input.messages, folder->descriptor, folder->image,
                       history);
  StationWindow window(engine, input.messages, folder->descriptor, input.automatic);

  posix::UdevUnitMonitor monitor(posix::UnitUsbId());
  std::unique_ptr<QSocketNotifier> notifier;
  if (!input.named_ports.empty()) {
    for (const std::string& device : input.named_ports) engine.Appeared(device, std::string());
  } else if (monitor.Start(engine)) {
    notifier = std::make_unique<QSocketNotifier>(monitor.fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&monitor, &engine] {
      monitor.Service(engine);
    });
  } else {
    window.SetNotice(input.messages.LoadResString(kStrStationNoMonitor));
  }

  // A unit's report, from the record of its last run in this session.
  window.SetReportAction([&history](const std::string& device) { return history.LastRecordId(device); },
                         [&history, &window, &input](std::int64_t id) {
                           if (const std::optional<HistoryRecord> record = history.Record(id)) {
                             SaveUnitReport(&window, *record, input.report_texts, input.messages);
                           }
                         });

  // A record the history could not keep is said under the table; the update went on.
  QTimer problems;
  QObject::connect(&problems, &QTimer::timeout, &window, [&history, &window, &input] {
    const std::string problem = history.TakeProblem();
    if (problem.empty()) return;
    window.SetNotice(input.messages.LoadResString(kStrStationHistoryProblem) + u" " +
                     QString::fromStdString(problem).toStdU16String());
  });
  problems.start(StationWindow::kRefreshMs);

  // The application does not end with its last window (the dialog layer keeps it alive for
  // boxes), so the session has a loop of its own that the window's close ends.
  QEventLoop session;
  window.SetClosed([&session] { session.quit(); });
  window.show();
  const int status = session.exec();
  // A unit is never cut off mid-flash: the program ends once every run under way has ended.
  engine.WaitIdle();
  return status;
}

}  // namespace vlx
