#include "station/qt/station_report.h"

#include <QFileDialog>
#include <QSaveFile>

#include "history/record_fields.h"
#include "history/unit_report_html.h"
#include "platform/pdf/html_pdf.h"
#include "station/station_core.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

bool IsHtmlName(const QString& path) {
  return path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
         path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
}

}  // namespace

bool WriteUnitReport(const QString& path, const HistoryRecord& record, const ResourceModule& texts) {
  const std::string html = UnitReportHtml(record, texts);
  const std::string bytes = IsHtmlName(path) ? html : pdf::HtmlToPdf(html, "VLX880GW " + std::to_string(record.id));
  if (bytes.empty()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void SaveUnitReport(QWidget* parent, const HistoryRecord& record, const ResourceModule& texts,
                    OperatorMessages& messages) {
  const QString caption = QString::fromStdU16String(messages.LoadResString(kStrStationReport));
  const QString path = QFileDialog::getSaveFileName(parent, caption, QString::fromStdString(StationCore::SuggestedReportName(record)),
                                                    QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm)"));
  if (path.isEmpty()) return;
  if (!WriteUnitReport(path, record, texts)) {
    messages.MessageBox(path.toStdU16String() + u"\n" + messages.LoadResString(kStrHistoryReportNotWritten),
                        MB_ICONEXCLAMATION);
  }
}

}  // namespace vlx
