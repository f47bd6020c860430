#include "desktop/ostrevin_app_win32.h"

#include "platform/win32/history_place.h"
#include "platform/win32/parent_console.h"
#include "platform/win32/program_setup.h"
#include "platform/win32/setupapi_port_scan.h"
#include "platform/win32/sha256.h"
#include "platform/win32/user_language.h"
#include "platform/win32/utf.h"
#include "ui/main_dialog.h"
#include "update/message_box_types.h"
#include "update/string_ids.h"

namespace vlx {

CVLX880GWOstrevinApp::CVLX880GWOstrevinApp(MessageBoxSink* sink)
    : resources_(ChooseResourceModule(files_, win32::UserLanguage())),
      messages_(*resources_.module, sink != nullptr ? *sink : NativeSink()) {}

CVLX880GWOstrevinApp::~CVLX880GWOstrevinApp() = default;

bool CVLX880GWOstrevinApp::InitInstance() {
  // Started from a console, the program speaks there; started with its streams redirected,
  // into them.
  win32::UseParentConsole();
  // The program's one setting (the last update folder chosen) is kept under the maker's name.
  SetRegistryKey(kOrganisationName, kProgramName);
  SetExitStatus(RunDesktopProgram(*this, *this, files_, resources_, messages_, Arguments()));
  return false;
}

void CVLX880GWOstrevinApp::Say(const std::string& text, Saying kind) {
  if (text.empty()) return;
  if (win32::WriteToPerson(text, kind != Saying::kAnswer) || kind == Saying::kLog) return;
  // Started from Explorer or a shortcut: nobody reads the streams, so a box says it.
  NativeSink().ShowMessageBox(kProgramName, win32::Utf8ToUtf16(text),
                              kind == Saying::kError ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
}

std::u16string CVLX880GWOstrevinApp::PathFromArgument(const std::string& argument) {
  return win32::Utf8ToUtf16(argument);
}

std::string CVLX880GWOstrevinApp::PathForReport(std::u16string_view path) { return win32::Utf16ToUtf8(path); }

std::string CVLX880GWOstrevinApp::TextForReport(std::u16string_view text) { return win32::Utf16ToUtf8(text); }

std::unique_ptr<PortLibrary> CVLX880GWOstrevinApp::MakePorts() { return MakePortLibrary(); }

HistoryPlace CVLX880GWOstrevinApp::History() {
  // No factory database here.
  return {win32::DefaultHistoryPath(), win32::HostName(), win32::UserName(), {}, win32::Sha256,
          [](std::string_view device) {
            const std::optional<win32::UsbPortDetails> usb = win32::DescribeUsbComPort(device);
            return usb ? usb->serial : std::string();
          }};
}

int CVLX880GWOstrevinApp::RunMainDialog(CVLX880GWOstrevinDlg& dialog) {
  // The boxes of the initialisation (a control file that cannot be read) have no owner yet;
  // every later box is owned by the dialog.
  if (dialog.Create()) NativeSink().SetOwner(dialog.Window());
  const int result = dialog.DoModal();
  NativeSink().SetOwner(nullptr);
  return result;
}

}  // namespace vlx

namespace vlx {

int CVLX880GWOstrevinApp::RunStation(PortLibrary&, ProgramFiles&, AppMessages& messages, const std::u16string&,
                                     const std::vector<std::string>&, DesktopHistory&) {
  Say("VLX880GW_Ostrevin: " + TextForReport(messages.LoadResString(kStrStationNotOnWindows)) + "\n", Saying::kError);
  return 1;
}

}  // namespace vlx
