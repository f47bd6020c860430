// One QApplication for every test of a GUI test program, on Qt's offscreen platform unless the
// environment names another.
#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include "support/qt_environment.h"

namespace vlx::gui_test {
namespace {

class QtEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vlx_gui_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    // Only the dialog's own run decides when it ends; a closing box must not end anything.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

}  // namespace

bool RegisterQtEnvironment() {
  static const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return true;
  }();
  return registered;
}

}  // namespace vlx::gui_test
