#include "platform/pdf/html_pdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <memory>

namespace vlx::pdf {

std::string HtmlToPdf(const std::string& html, const std::string& title) {
  // The report program has no application: text layout needs one, and no display. The
  // platform is named on its command line, which goes before QT_QPA_PLATFORM: one named there
  // that cannot start (or needs a display there is not) would abort the process.
  // Qt takes the options it reads out of argv, and keeps argc and argv for the application's
  // life: both are made afresh for each call and outlive the application.
  static char program[] = "vlx880gw";
  static char platform_option[] = "-platform";
  static char platform[] = "offscreen";
  char* argv[] = {program, platform_option, platform, nullptr};
  int argc = 3;
  std::unique_ptr<QGuiApplication> own_application;
  if (QCoreApplication::instance() == nullptr) own_application = std::make_unique<QGuiApplication>(argc, argv);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QPdfWriter writer(&buffer);
    writer.setTitle(QString::fromStdString(title));
    writer.setCreator(QStringLiteral("VLX880GW"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    document.print(&writer);
  }
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vlx::pdf
