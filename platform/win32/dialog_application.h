// The application object of a dialog program on Windows: the message box sink that every box
// goes through, the program's settings in the registry, and the exit status of the process.
// A derived class does its work in InitInstance, usually by running its main dialog; the
// program ends when InitInstance returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/program_services.h"
#include "platform/win32/win32_message_box_sink.h"

namespace vlx {

class DialogApplication : public ProgramServices {
 public:
  DialogApplication();
  ~DialogApplication() override;
  DialogApplication(const DialogApplication&) = delete;
  DialogApplication& operator=(const DialogApplication&) = delete;

  // Runs InitInstance and returns the exit status of the process.
  int Run();

  // The sink that shows message boxes; the main dialog becomes its owner.
  Win32MessageBoxSink& NativeSink() { return sink_; }
  // The arguments of the program in UTF-8, its name first (from the wide command line).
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
  // The organisation and program under which the settings are kept:
  // HKEY_CURRENT_USER\Software\ORGANISATION\PROGRAM. Call before the settings are read or written.
  void SetRegistryKey(std::u16string_view organisation, std::u16string_view program);

 private:
  std::u16string RegistryPath(std::u16string_view section) const;

  Win32MessageBoxSink sink_;
  std::u16string organisation_;
  std::u16string program_;
  bool com_initialised_ = false;
  int exit_status_ = 0;
};

}  // namespace vlx
