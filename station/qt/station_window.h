// The production station's window over Qt Widgets: the update folder's title and version at
// the top, the line of records that wait for the factory database (only while some do), the
// counts of the units' results, one row per unit (device, USB serial number, unit serial
// number, region, step, progress, time left, result), a line for problems under the rows, and
// "Start all", "Re-run failed", "Re-run selected", "Report…" and the automatic start.
//
// A thin shell over the station's core: on a timer it draws only the rows the core says have
// changed (a unit's change redraws that unit's row; the table is laid out again only when rows
// come, go or move), and it passes the operator's commands on, so nothing on its thread waits
// for a unit.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "station/station_core.h"
#include "update/operator_messages.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vlx {

class StationWindow final : public QWidget {
 public:
  enum Column {
    kDevice = kStationDevice,
    kUsbSerial = kStationUsbSerial,
    kSerial = kStationSerial,
    kRegion = kStationRegion,
    kStep = kStationStep,
    kProgress = kStationProgress,
    kTimeLeft = kStationTimeLeft,
    kResult = kStationResult,
    kColumnCount = kStationColumnCount
  };

  // `core` and `strings` must outlive the window.
  StationWindow(StationCore& core, const OperatorMessages& strings, QWidget* parent = nullptr);

  // Draws what changed now (the refresh timer does this every kRefreshMs).
  void Refresh();
  // Adds a line under the rows for what the operator must know beside them (no monitor).
  void AddNotice(const std::u16string& text);

  // The report of a row: `record_of` gives the record id of a device's last run, `show` makes
  // and shows its report. Until it is set the "Report…" button stays disabled.
  void SetReportAction(std::function<std::optional<std::int64_t>(const std::string&)> record_of,
                       std::function<void(std::int64_t)> show);
  // Where the sentences for the session's log go (the history's problems).
  void SetLog(std::function<void(std::u16string_view)> log) { log_ = std::move(log); }
  // Called when the window has been closed (the session then ends).
  void SetClosed(std::function<void()> closed) { closed_ = std::move(closed); }

  static constexpr int kRefreshMs = 200;

  QTableWidget* table() const { return table_; }
  QPushButton* start_all() const { return start_all_; }
  QPushButton* rerun_failed() const { return rerun_failed_; }
  QPushButton* rerun_selected() const { return rerun_selected_; }
  QPushButton* report() const { return report_; }
  QCheckBox* automatic() const { return automatic_; }
  QLabel* header() const { return header_; }
  QLabel* factory() const { return factory_; }
  QLabel* counts() const { return counts_; }
  QLabel* notice() const { return notice_; }
  // Rows drawn since the window was made (each drawing of one row counts once).
  std::uint64_t rows_drawn() const { return rows_drawn_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void DrawRow(int index, bool fresh);
  void ShowNotice();
  std::optional<std::string> SelectedDevice() const;
  void UpdateButtons();

  StationCore& core_;
  const OperatorMessages& strings_;
  std::function<std::optional<std::int64_t>(const std::string&)> record_of_;
  std::function<void(std::int64_t)> show_report_;
  std::function<void(std::u16string_view)> log_;
  std::function<void()> closed_;
  std::u16string core_notice_;
  std::u16string own_notice_;
  std::uint64_t rows_drawn_ = 0;

  QLabel* header_ = nullptr;
  QLabel* factory_ = nullptr;
  QLabel* counts_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* start_all_ = nullptr;
  QPushButton* rerun_failed_ = nullptr;
  QPushButton* rerun_selected_ = nullptr;
  QPushButton* report_ = nullptr;
  QCheckBox* automatic_ = nullptr;
  QLabel* notice_ = nullptr;
  QTimer* refresh_ = nullptr;
};

}  // namespace vlx
