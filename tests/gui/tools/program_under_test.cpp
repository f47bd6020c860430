// The program's start-up (CVLX880GWOstrevinApp, exactly as the program runs it) with its
// message boxes printed on standard output instead of shown, and every window it shows listed
// and then closed, so that tests can run the start-up as a subprocess with nobody at the
// screen. With VLX_PRESS_UPDATE=1 in the environment the update button of the main dialog is
// pressed first, and the window closed when the run has ended. The folder chooser is
// cancelled, or, with VLX_CHOOSE_FOLDER=DIR in the environment, answered with DIR.
// Lines:  BOX <tab> type (hex) <tab> caption <tab> text (line feeds as \n)
//         WINDOW <tab> title
//         CHOOSER <tab> caption <tab> the folder it opened in
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "desktop/ostrevin_app.h"
#include "platform/qt/dialog_base.h"
#include "update/controller_host.h"
#include "update/message_box_types.h"

namespace {

std::string Utf8(std::u16string_view text) {
  std::string escaped;
  for (const char ch : QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString()) {
    if (ch == '\n') {
      escaped += "\\n";
    } else {
      escaped += ch;
    }
  }
  return escaped;
}

class PrintingSink final : public vlx::MessageBoxSink {
 public:
  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override {
    std::printf("BOX\t0x%02x\t%s\t%s\n", type, Utf8(caption).c_str(), Utf8(text).c_str());
    std::fflush(stdout);
    return vlx::IDOK;
  }
};

class WindowWatcher final : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (auto* chooser = qobject_cast<QFileDialog*>(watched)) {
        AnswerChooser(chooser);
      } else if (widget != nullptr && widget->isWindow()) {
        std::printf("WINDOW\t%s\n", widget->windowTitle().toStdString().c_str());
        std::fflush(stdout);
        auto* dialog = qobject_cast<vlx::DialogBase*>(widget);
        const bool press = dialog != nullptr && dialog->GetDlgItem(vlx::kIdUpdateButton) != nullptr &&
                           qEnvironmentVariable("VLX_PRESS_UPDATE") == QStringLiteral("1");
        QTimer::singleShot(0, widget, [widget, dialog, press] {
          if (press) {
            if (auto* button = qobject_cast<QPushButton*>(dialog->GetDlgItem(vlx::kIdUpdateButton))) {
              button->click();  // returns when the run has ended and reported
            }
          }
          widget->close();
        });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void AnswerChooser(QFileDialog* chooser) {
    std::printf("CHOOSER\t%s\t%s\n", chooser->windowTitle().toStdString().c_str(),
                chooser->directory().absolutePath().toStdString().c_str());
    std::fflush(stdout);
    const QString answer = qEnvironmentVariable("VLX_CHOOSE_FOLDER");
    QTimer::singleShot(0, chooser, [chooser, answer] {
      if (answer.isEmpty()) {
        chooser->reject();
        return;
      }
      chooser->setDirectory(answer);
      static_cast<QDialog*>(chooser)->accept();  // the chooser's own accept, through the base

    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  PrintingSink sink;
  vlx::CVLX880GWOstrevinApp app(argc, argv, &sink);
  WindowWatcher watcher;
  qApp->installEventFilter(&watcher);
  const int status = app.Run();
  std::printf("ORGANISATION\t%s\n", QCoreApplication::organizationName().toStdString().c_str());
  return status;
}
