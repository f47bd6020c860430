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
  // The command-line updater has no application: text layout needs one, and no display.
  std::unique_ptr<QGuiApplication> own_application;
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char program[] = "vlx880gw";
    static char* argv[] = {program, nullptr};
    // The platform a person chose stays; otherwise none that needs a display.
    const bool chosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!chosen) qputenv("QT_QPA_PLATFORM", "offscreen");
    own_application = std::make_unique<QGuiApplication>(argc, argv);
    if (!chosen) qunsetenv("QT_QPA_PLATFORM");
  }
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
