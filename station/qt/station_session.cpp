#include "station/qt/station_session.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include "platform/posix/udev_unit_monitor.h"
#include "station/qt/station_report.h"
#include "station/qt/station_window.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

// How often the session looks whether a stop was asked for.
constexpr int kStopWatchMs = 100;

}  // namespace

int RunStationSession(const StationSessionInput& input) {
  const std::unique_ptr<StationCore> core = StationCore::Open(input.services, input.history, input.options);
  if (!core) return 0;
  OperatorMessages& messages = input.services.messages;
  StationWindow window(*core, messages);
  window.SetLog(input.log);

  StationEngine& engine = core->engine();
  posix::UdevUnitMonitor monitor(posix::UnitUsbId());
  std::unique_ptr<QSocketNotifier> notifier;
  if (input.options.named_ports.empty()) {
    if (monitor.Start(engine)) {
      notifier = std::make_unique<QSocketNotifier>(monitor.fd(), QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&monitor, &engine] {
        monitor.Service(engine);
      });
    } else {
      window.AddNotice(messages.LoadResString(kStrStationNoMonitor));
    }
  }

  // A unit's report, from the record of its last run in this session.
  StationCore& station = *core;
  window.SetReportAction([&station](const std::string& device) { return station.LastRecordId(device); },
                         [&station, &window, &input, &messages](std::int64_t id) {
                           if (const std::optional<HistoryRecord> record = station.Record(id)) {
                             SaveUnitReport(&window, *record, input.report_texts, messages);
                           }
                         });

  // A stop closes the window; the runs under way end first, and only then is that said.
  QTimer stop_watch;
  bool stop_seen = false;
  QObject::connect(&stop_watch, &QTimer::timeout, &window, [&] {
    if (stop_seen || !input.stop_requested || !input.stop_requested()) return;
    stop_seen = true;
    if (const std::u16string notice = station.StopNotice(); !notice.empty() && input.log) input.log(notice);
    QApplication::closeAllWindows();
  });
  stop_watch.start(kStopWatchMs);

  // The application does not end with its last window (the dialog layer keeps it alive for
  // boxes), so the session has a loop of its own that the window's close ends.
  QEventLoop session;
  window.SetClosed([&session] { session.quit(); });
  window.show();
  const int status = session.exec();
  // A unit is never cut off mid-flash: the program ends once every run under way has ended.
  station.WaitIdle();
  // What the history met at the end (records still on their way) goes to the log.
  input.history.Finish();
  for (const std::string& problem : input.history.TakeProblems()) {
    if (input.log) input.log(QString::fromStdString(problem).toStdU16String());
  }
  return status;
}

}  // namespace vlx
