#include "station/qt/station_window.h"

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
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr std::uint32_t kColumnTitles[StationWindow::kColumnCount] = {
    kStrStationColumnDevice, kStrStationColumnUsbSerial, kStrStationColumnSerial, kStrStationColumnRegion,
    kStrStationColumnStep,   kStrStationColumnProgress,  kStrStationColumnTimeLeft, kStrStationColumnResult};
// Room beside a cell's text (the style's margins and a little air).
constexpr int kCellPadding = 16;

// Sets one cell, touching only what differs: an unchanged text or colour costs nothing.
// True when the text changed.
bool SetCell(QTableWidget& table, int row, int column, const QString& text, const QBrush& background) {
  QTableWidgetItem* item = table.item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    table.setItem(row, column, item);
  }
  const bool changed = item->text() != text;
  if (changed) {
    item->setText(text);
    if (column == StationWindow::kResult) item->setToolTip(text);
  }
  if (item->background() != background) item->setBackground(background);
  return changed;
}

}  // namespace

StationWindow::StationWindow(StationCore& core, const OperatorMessages& strings, QWidget* parent)
    : QWidget(parent), core_(core), strings_(strings) {
  const auto text = [this](std::uint32_t id) { return ToQString(strings_.LoadResString(id)); };
  setWindowTitle(text(kStrStationCaption));

  header_ = new QLabel(ToQString(core_.HeaderText()));
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  factory_ = new QLabel;
  factory_->setWordWrap(true);
  factory_->setStyleSheet(QStringLiteral("QLabel { background: #FFF1C4; padding: 4px; }"));
  factory_->hide();
  counts_ = new QLabel;

  table_ = new QTableWidget(0, kColumnCount);
  QStringList titles;
  for (std::uint32_t id : kColumnTitles) titles << text(id);
  table_->setHorizontalHeaderLabels(titles);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Widths are set by the window, never measured over every row at each change: a column
  // grows when a new text needs it, and the result takes the rest.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setSectionResizeMode(kResult, QHeaderView::Stretch);
  for (int column = 0; column < kColumnCount; ++column) {
    table_->setColumnWidth(column, table_->fontMetrics().horizontalAdvance(titles[column]) + kCellPadding);
  }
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
  layout->addWidget(factory_);
  layout->addWidget(counts_);
  layout->addWidget(table_, 1);
  layout->addWidget(notice_);
  layout->addLayout(buttons);
  resize(1100, 520);

  StationEngine& engine = core_.engine();
  connect(start_all_, &QPushButton::clicked, this, [this, &engine] {
    engine.StartAll();
    Refresh();
  });
  connect(rerun_failed_, &QPushButton::clicked, this, [this, &engine] {
    engine.RerunFailed();
    Refresh();
  });
  connect(rerun_selected_, &QPushButton::clicked, this, [this, &engine] {
    if (const std::optional<std::string> device = SelectedDevice()) engine.Rerun(*device);
    Refresh();
  });
  connect(report_, &QPushButton::clicked, this, [this] {
    const std::optional<std::string> device = SelectedDevice();
    if (!device || !record_of_ || !show_report_) return;
    if (const std::optional<std::int64_t> id = record_of_(*device)) show_report_(*id);
  });
  automatic_->setChecked(engine.Snapshot().automatic);
  connect(automatic_, &QCheckBox::toggled, this, [this, &engine](bool on) {
    engine.SetAutomatic(on);
    Refresh();
  });
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

  refresh_ = new QTimer(this);
  connect(refresh_, &QTimer::timeout, this, [this] { Refresh(); });
  refresh_->start(kRefreshMs);
  Refresh();
}

void StationWindow::DrawRow(int index, bool fresh) {
  const StationRow& row = core_.rows().rows()[static_cast<std::size_t>(index)];
  const QBrush background = row.colour ? QBrush(QColor::fromRgb(*row.colour)) : QBrush();
  const QFontMetrics metrics = table_->fontMetrics();
  bool result_changed = false;
  for (int column = 0; column < kColumnCount; ++column) {
    const QString text = column == kProgress ? QString() : ToQString(row.cells[static_cast<std::size_t>(column)]);
    const bool changed = SetCell(*table_, index, column, text, background);
    if (!changed || column == kProgress) continue;
    if (column == kResult) {
      result_changed = true;
    } else if (const int needed = metrics.horizontalAdvance(text) + kCellPadding; needed > table_->columnWidth(column)) {
      table_->setColumnWidth(column, needed);
    }
  }
  auto* bar = qobject_cast<QProgressBar*>(table_->cellWidget(index, kProgress));
  if (bar == nullptr) {
    bar = new QProgressBar;
    bar->setRange(0, 100);
    table_->setCellWidget(index, kProgress, bar);
  }
  if (bar->value() != row.progress) bar->setValue(row.progress);
  // Only a new result can change the row's height (a failure's explanation wraps).
  if (result_changed && !fresh) table_->resizeRowToContents(index);
  ++rows_drawn_;
}

void StationWindow::Refresh() {
  const StationFrame frame = core_.NextFrame();
  const auto& rows = core_.rows().rows();
  if (frame.layout) {
    const int count = static_cast<int>(rows.size());
    if (table_->rowCount() != count) table_->setRowCount(count);
    for (int index = 0; index < count; ++index) DrawRow(index, true);
    table_->resizeRowsToContents();
  } else {
    for (const std::size_t index : frame.changed) DrawRow(static_cast<int>(index), false);
  }
  if (frame.counts_changed) counts_->setText(ToQString(core_.CountsText()));

  StationNews news = core_.Poll();
  if (news.notice) {
    core_notice_ = std::move(*news.notice);
    ShowNotice();
  }
  if (news.factory_line) {
    factory_->setText(ToQString(*news.factory_line));
    factory_->setVisible(!news.factory_line->empty());
  }
  if (log_) {
    for (const std::u16string& line : news.log) log_(line);
  }
  UpdateButtons();
}

void StationWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && closed_) closed_();
}

void StationWindow::AddNotice(const std::u16string& text) {
  own_notice_ += (own_notice_.empty() ? u"" : u"\n") + text;
  ShowNotice();
}

void StationWindow::ShowNotice() {
  std::u16string text = own_notice_;
  if (!core_notice_.empty()) text += (text.empty() ? u"" : u"\n") + core_notice_;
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
  if (ranges.isEmpty() || ranges.front().topRow() < 0) return std::nullopt;
  return core_.rows().DeviceAt(static_cast<std::size_t>(ranges.front().topRow()));
}

void StationWindow::UpdateButtons() {
  bool waiting = false;
  bool failed = false;
  for (const StationRow& row : core_.rows().rows()) {
    if (row.unit.present && row.unit.state == StationUnitState::kWaiting) waiting = true;
    if (row.unit.present && row.unit.state == StationUnitState::kFailed) failed = true;
  }
  start_all_->setEnabled(waiting);
  rerun_failed_->setEnabled(failed);
  const std::optional<std::string> device = SelectedDevice();
  const StationRow* selected = device ? core_.rows().Find(*device) : nullptr;
  const bool idle = selected != nullptr && selected->unit.state != StationUnitState::kIdentifying &&
                    selected->unit.state != StationUnitState::kUpdating;
  rerun_selected_->setEnabled(idle && selected->unit.present);
  report_->setEnabled(idle && record_of_ && show_report_ && record_of_(selected->unit.device).has_value());
}

}  // namespace vlx
