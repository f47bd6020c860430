#include "station/station_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "station/station_texts.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

constexpr std::uint32_t kColumnTitles[StationWindow::kColumnCount] = {
    kStrStationColumnDevice, kStrStationColumnUsbSerial, kStrStationColumnSerial, kStrStationColumnRegion,
    kStrStationColumnStep,   kStrStationColumnProgress,  kStrStationColumnTimeLeft, kStrStationColumnResult};

QString Local(const std::string& bytes) { return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())); }

void SetCell(QTableWidget& table, int row, int column, const QString& text, const QBrush& background) {
  QTableWidgetItem* item = table.item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    table.setItem(row, column, item);
  }
  if (item->text() != text) item->setText(text);
  item->setToolTip(column == StationWindow::kResult ? text : QString());
  item->setBackground(background);
}

}  // namespace

std::optional<std::uint32_t> StationRowColour(StationUnitState state) {
  switch (state) {
    case StationUnitState::kSucceeded:
    case StationUnitState::kAlreadyDone: return 0xC8F0C8;
    case StationUnitState::kFailed: return 0xF4C0C0;
    case StationUnitState::kSkipped: return 0xD8D8D8;
    default: return std::nullopt;
  }
}

StationWindow::StationWindow(StationEngine& engine, const OperatorMessages& strings,
                             const UpdateDescriptor& descriptor, bool automatic, QWidget* parent)
    : QWidget(parent), engine_(engine), strings_(strings) {
  const auto text = [this](std::uint32_t id) { return ToQString(strings_.LoadResString(id)); };
  setWindowTitle(text(kStrStationCaption));

  header_ = new QLabel(text(kStrStationFolder) + QLatin1Char(' ') +
                       ToQString(FormatWindowTitle(descriptor.title, descriptor.version, descriptor.region)));
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);

  table_ = new QTableWidget(0, kColumnCount);
  QStringList titles;
  for (std::uint32_t id : kColumnTitles) titles << text(id);
  table_->setHorizontalHeaderLabels(titles);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kProgress, QHeaderView::Fixed);
  table_->horizontalHeader()->setSectionResizeMode(kResult, QHeaderView::Stretch);
  table_->setColumnWidth(kProgress, 140);
  // A failure's explanation is long: its row grows rather than cutting the advice off.
  table_->setWordWrap(true);

  start_all_ = new QPushButton(text(kStrStationStartAll));
  rerun_failed_ = new QPushButton(text(kStrStationRerunFailed));
  rerun_selected_ = new QPushButton(text(kStrStationRerunSelected));
  report_ = new QPushButton(text(kStrStationReport));
  automatic_ = new QCheckBox(text(kStrStationAutomatic));
  notice_ = new QLabel;
  notice_->setWordWrap(true);
  notice_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(automatic_);
  buttons->addStretch(1);
  buttons->addWidget(start_all_);
  buttons->addWidget(rerun_failed_);
  buttons->addWidget(rerun_selected_);
  buttons->addWidget(report_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  layout->addWidget(table_, 1);
  layout->addWidget(notice_);
  layout->addLayout(buttons);
  resize(1100, 520);

  connect(start_all_, &QPushButton::clicked, this, [this] {
    engine_.StartAll();
    Refresh();
  });
  connect(rerun_failed_, &QPushButton::clicked, this, [this] {
    engine_.RerunFailed();
    Refresh();
  });
  connect(rerun_selected_, &QPushButton::clicked, this, [this] {
    if (const std::optional<std::string> device = SelectedDevice()) engine_.Rerun(*device);
    Refresh();
  });
  connect(report_, &QPushButton::clicked, this, [this] {
    const std::optional<std::string> device = SelectedDevice();
    if (!device || !record_of_ || !show_report_) return;
    if (const std::optional<std::int64_t> id = record_of_(*device)) show_report_(*id);
  });
  connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
    engine_.SetAutomatic(on);
    Refresh();
  });
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

  automatic_->setChecked(automatic);
  engine_.SetAutomatic(automatic);
  refresh_ = new QTimer(this);
  connect(refresh_, &QTimer::timeout, this, [this] { Refresh(); });
  refresh_->start(kRefreshMs);
  Refresh();
}

void StationWindow::Refresh() {
  shown_ = engine_.Snapshot();
  const int rows = static_cast<int>(shown_.units.size());
  if (table_->rowCount() != rows) table_->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    const StationUnitView& unit = shown_.units[static_cast<std::size_t>(row)];
    const std::optional<std::uint32_t> colour = StationRowColour(unit.state);
    const QBrush background = colour ? QBrush(QColor::fromRgb(*colour)) : QBrush();
    SetCell(*table_, row, kDevice, Local(unit.device), background);
    SetCell(*table_, row, kUsbSerial, Local(unit.usb_serial), background);
    SetCell(*table_, row, kSerial, ToQString(StationSerialText(unit.serial_number)), background);
    SetCell(*table_, row, kRegion, ToQString(unit.region), background);
    SetCell(*table_, row, kStep, ToQString(StationStepText(unit, strings_)), background);
    SetCell(*table_, row, kProgress, QString(), background);
    SetCell(*table_, row, kTimeLeft, ToQString(StationTimeLeftText(unit.ms_left)), background);
    SetCell(*table_, row, kResult, ToQString(StationResultText(unit, strings_)), background);
    auto* bar = qobject_cast<QProgressBar*>(table_->cellWidget(row, kProgress));
    if (bar == nullptr) {
      bar = new QProgressBar;
      bar->setRange(0, 100);
      table_->setCellWidget(row, kProgress, bar);
    }
    if (bar->value() != unit.progress) bar->setValue(unit.progress);
  }
  table_->resizeRowsToContents();
  UpdateButtons();
}

void StationWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && closed_) closed_();
}

void StationWindow::SetNotice(const std::u16string& text) {
  notice_->setText(ToQString(text));
  notice_->setVisible(!text.empty());
}

void StationWindow::SetReportAction(std::function<std::optional<std::int64_t>(const std::string&)> record_of,
                                    std::function<void(std::int64_t)> show) {
  record_of_ = std::move(record_of);
  show_report_ = std::move(show);
  UpdateButtons();
}

std::optional<std::string> StationWindow::SelectedDevice() const {
  const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
  if (ranges.isEmpty()) return std::nullopt;
  const int row = ranges.front().topRow();
  if (row < 0 || row >= static_cast<int>(shown_.units.size())) return std::nullopt;
  return shown_.units[static_cast<std::size_t>(row)].device;
}

void StationWindow::UpdateButtons() {
  bool waiting = false;
  bool failed = false;
  for (const StationUnitView& unit : shown_.units) {
    if (unit.present && unit.state == StationUnitState::kWaiting) waiting = true;
    if (unit.present && unit.state == StationUnitState::kFailed) failed = true;
  }
  start_all_->setEnabled(waiting);
  rerun_failed_->setEnabled(failed);
  const std::optional<std::string> device = SelectedDevice();
  const StationUnitView* selected = nullptr;
  for (const StationUnitView& unit : shown_.units) {
    if (device && unit.device == *device) selected = &unit;
  }
  const bool idle = selected != nullptr && selected->state != StationUnitState::kIdentifying &&
                    selected->state != StationUnitState::kUpdating;
  rerun_selected_->setEnabled(idle && selected->present);
  report_->setEnabled(idle && record_of_ && show_report_ && record_of_(selected->device).has_value());
}

}  // namespace vlx
