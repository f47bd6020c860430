// The application object of a dialog program: the Qt application with its start-up settings,
// the message box sink that every box goes through, and the exit status of the process.
// A derived class does its work in InitInstance, usually by running its main dialog; the
// program ends when InitInstance returns.
#pragma once

#include <QApplication>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/program_services.h"
#include "platform/qt/qt_message_box_sink.h"

namespace vlx {

class DialogApplication : public ProgramServices {
 public:
  // `argc` and `argv` must outlive the object (Qt keeps them).
  DialogApplication(int& argc, char** argv);
  ~DialogApplication() override;
  DialogApplication(const DialogApplication&) = delete;
  DialogApplication& operator=(const DialogApplication&) = delete;

  // Runs InitInstance and returns the exit status of the process.
  int Run();

  // The sink that shows message boxes as windows; the main dialog becomes its owner.
  QtMessageBoxSink& QtSink() { return *sink_; }
  // The arguments of the program as the system gave them (bytes: a file name need not be
  // valid UTF-8), without those Qt took for itself (-platform and the like).
  std::vector<std::string> Arguments() const;

  // ProgramServices: the system's folder chooser, and the settings kept under the key that
  // SetRegistryKey names.
  std::optional<std::u16string> ChooseFolder(std::u16string_view title, std::u16string_view start) override;
  std::u16string ReadSetting(std::u16string_view section, std::u16string_view entry) override;
  bool WriteSetting(std::u16string_view section, std::u16string_view entry, std::u16string_view value) override;

 protected:
  // The program's work; returning ends it (the result says nothing, as in any dialog program).
  virtual bool InitInstance() = 0;
  void SetExitStatus(int status) { exit_status_ = status; }
  // The organisation under which the program's settings are kept (the desktop's own place
  // for them: ~/.config/ORGANISATION/PROGRAM.conf here). Call before the settings are read or written.
  void SetRegistryKey(const QString& organisation);

 private:
  int& argc_;
  char** argv_;
  QApplication app_;
  std::unique_ptr<QtMessageBoxSink> sink_;
  int exit_status_ = 0;
};

}  // namespace vlx
