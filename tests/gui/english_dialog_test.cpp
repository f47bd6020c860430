// The English resource library on real widgets: every text of both dialogs fits its control,
// and so does every text that the status line can show. English runs longer than Japanese;
// a text cut off at a control's edge is the fault this catches.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>

#include <gtest/gtest.h>

#include "desktop/about_dialog.h"
#include "platform/qt/link_label.h"
#include "platform/qt/qt_text.h"
#include "support/main_dialog_harness.h"
#include "support/qt_environment.h"
#include "support/test_resources.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

using gui_test::MainDialogHarness;

// Why `widget` cuts its text off; empty when the text fits.
std::string Clipping(const QWidget& widget) {
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    const QFontMetrics metrics(button->font());
    // The text with the frame and padding the style draws around a button's label.
    const QSize needed = button->style()->sizeFromContents(
        QStyle::CT_PushButton, nullptr, metrics.size(Qt::TextShowMnemonic, button->text()), button);
    if (needed.width() > button->width() || needed.height() > button->height()) {
      return "button '" + button->text().toStdString() + "' needs " + std::to_string(needed.width()) +
             "x" + std::to_string(needed.height()) + ", has " + std::to_string(button->width()) + "x" +
             std::to_string(button->height());
    }
    return {};
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->text().isEmpty()) return {};
    const QRect room = label->contentsRect();
    const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QString plain = qobject_cast<const LinkLabel*>(label) != nullptr
                              ? QString(label->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                              : label->text();
    const QRect needed = QFontMetrics(label->font()).boundingRect(room, flags, plain);
    // A word longer than the line also overflows the width when wrapping.
    if (needed.width() > room.width() || needed.height() > room.height()) {
      return "text '" + label->text().toStdString() + "' needs " + std::to_string(needed.width()) + "x" +
             std::to_string(needed.height()) + ", has " + std::to_string(room.width()) + "x" +
             std::to_string(room.height());
    }
  }
  return {};
}

void ExpectNothingClipped(const QWidget& dialog, const char* which) {
  for (const QWidget* child : dialog.findChildren<QWidget*>()) {
    const std::string problem = Clipping(*child);
    EXPECT_TRUE(problem.empty()) << which << ": " << problem;
  }
}

std::unique_ptr<ResourceModule> English() {
  return gui_test::LoadLibraryFile(VLX_ENGLISH_LIBRARY_FILE);
}

TEST(EnglishDialogTest, MainDialogAndEveryStatusTextFit) {
  MainDialogHarness harness(English());
  ASSERT_TRUE(harness.Create());
  gui_test::TestMainDialog& dialog = harness.dialog();
  dialog.show();
  QApplication::processEvents();
  ExpectNothingClipped(dialog, "main dialog");

  // The longest failure code the update reports.
  const std::u16string failure = FormatFailureReport(harness.String(kStrFailureFormat), -26);
  for (const std::u16string& text :
       {harness.String(kStrIdlePrompt), harness.String(kStrNoUnit), harness.String(kStrSeveralUnits),
        harness.String(kStrImageNotLoaded), harness.String(kStrOpenError), harness.String(kStrUpdating),
        harness.String(kStrWrongRegion), harness.String(kStrNoSerialNumber), harness.String(kStrSuccess),
        failure}) {
    ASSERT_FALSE(text.empty());
    auto* status = qobject_cast<QLabel*>(dialog.GetDlgItem(kIdStatusLine));
    ASSERT_NE(status, nullptr);
    status->setText(ToQString(text));
    const std::string problem = Clipping(*status);
    EXPECT_TRUE(problem.empty()) << "status line: " << problem;
  }
  dialog.hide();
}

TEST(EnglishDialogTest, AboutBoxFits) {
  const std::unique_ptr<ResourceModule> english = English();
  ASSERT_NE(english, nullptr);
  CAboutDlg about(*english);
  ASSERT_TRUE(about.Create());
  about.show();
  QApplication::processEvents();
  ExpectNothingClipped(about, "About box");
  about.hide();
}

}  // namespace
}  // namespace vlx
