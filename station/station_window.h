// The production station's window over Qt Widgets: one row per unit (device, USB serial
// number, unit serial number, region, step, progress, time left, result), the update folder's
// title and version at the top, "Start all", "Re-run failed", "Re-run selected" and the
// automatic start. It only renders the engine's snapshot on a timer and passes the operator's
// commands on, so nothing on its thread waits for a unit.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/operator_messages.h"
#include "update/station_engine.h"
#include "update/update_descriptor.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace vlx {

class StationWindow final : public QWidget {
 public:
  enum Column { kDevice, kUsbSerial, kSerial, kRegion, kStep, kProgress, kTimeLeft, kResult, kColumnCount };

  // `engine` and `strings` must outlive the window. The automatic start is set on the engine
  // as `automatic` says.
  StationWindow(StationEngine& engine, const OperatorMessages& strings, const UpdateDescriptor& descriptor,
                bool automatic, QWidget* parent = nullptr);

  // Draws the engine's snapshot now (the refresh timer does this every kRefreshMs).
  void Refresh();
  // A line under the table for what the operator must know beside the rows (no monitor, a
  // record that could not be kept); empty hides it.
  void SetNotice(const std::u16string& text);

  // The report of a row: `record_of` gives the record id of a device's last run, `show` makes
  // and shows its report. Until it is set the "Report…" button stays disabled.
  void SetReportAction(std::function<std::optional<std::int64_t>(const std::string&)> record_of,
                       std::function<void(std::int64_t)> show);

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
  QLabel* notice() const { return notice_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::optional<std::string> SelectedDevice() const;
  void UpdateButtons();

  StationEngine& engine_;
  const OperatorMessages& strings_;
  StationSnapshot shown_;
  std::function<std::optional<std::int64_t>(const std::string&)> record_of_;
  std::function<void(std::int64_t)> show_report_;
  std::function<void()> closed_;

  QLabel* header_ = nullptr;
  QTableWidget* table_ = nullptr;
  QPushButton* start_all_ = nullptr;
  QPushButton* rerun_failed_ = nullptr;
  QPushButton* rerun_selected_ = nullptr;
  QPushButton* report_ = nullptr;
  QCheckBox* automatic_ = nullptr;
  QLabel* notice_ = nullptr;
  QTimer* refresh_ = nullptr;
};

// The background of a row in `state`: green for success, red for failure, grey for a unit
// left alone; none (the table's own) otherwise.
std::optional<std::uint32_t> StationRowColour(StationUnitState state);

}  // namespace vlx
