/*
 * Holds the dialog program's application state. The constructor enters a single-threaded COM
 * apartment, and the destructor leaves it only when entering succeeded. Run calls the derived
 * InitInstance and returns whatever SetExitStatus last set, 0 by default. Settings are REG_SZ
 * values under HKEY_CURRENT_USER\Software\organisation\program\section; until an organisation is
 * set, reads give empty text and writes fail.
 */
#include "platform/win32/dialog_application.h"

#include "platform/win32/command_line.h"
#include "platform/win32/folder_chooser.h"
#include "platform/win32/utf.h"

#include <windows.h>
#include <objbase.h>

namespace vlx {

DialogApplication::DialogApplication() {
  // The folder chooser is a COM object that wants a single-threaded apartment.
  com_initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

DialogApplication::~DialogApplication() {
  // SUCCEEDED includes S_FALSE, which means the thread was already in an apartment; that result
  // still needs its own CoUninitialize.
  if (com_initialised_) CoUninitialize();
}

std::optional<std::u16string> DialogApplication::ChooseFolder(std::u16string_view title, std::u16string_view start) {
  return BrowseForFolder(title, start);
}

int DialogApplication::Run() {
  // The result of InitInstance is ignored; only the stored status reaches the caller.
  InitInstance();
  return exit_status_;
}

std::vector<std::string> DialogApplication::Arguments() const { return win32::Utf8Arguments(); }

void DialogApplication::SetRegistryKey(std::u16string_view organisation, std::u16string_view program) {
  organisation_ = organisation;
  program_ = program;
}

// For example, organisation "Org", program "Tool" and section "Link" give
// "Software\Org\Tool\Link". An empty section leaves a trailing backslash.
std::u16string DialogApplication::RegistryPath(std::u16string_view section) const {
  std::u16string path = u"Software\\";
  path += organisation_;
  path += u"\\";
  path += program_;
  path += u"\\";
  path += section;
  return path;
}

std::u16string DialogApplication::ReadSetting(std::u16string_view section, std::u16string_view entry) {
  if (organisation_.empty()) return std::u16string();
  const std::wstring key = win32::ToWide(RegistryPath(section));
  const std::wstring name = win32::ToWide(entry);
  DWORD bytes = 0;
  // This first call only asks for the size in bytes, terminator included. A missing value, a value
  // of another type, or a size of 0 gives empty text.
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes == 0) {
    return std::u16string();
  }
  // For example, "abc" reports 8 bytes and gets a buffer of 5 characters, one spare, so the second
  // call is given 10 bytes of room.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
      ERROR_SUCCESS) {
    return std::u16string();
  }
  // Cuts at the first null, so the terminator and any spare characters are dropped: "abc" ends
  // with length 3.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return win32::FromWide(value);
}

bool DialogApplication::WriteSetting(std::u16string_view section, std::u16string_view entry,
                                     std::u16string_view value) {
  if (organisation_.empty()) return false;
  const std::wstring key = win32::ToWide(RegistryPath(section));
  const std::wstring name = win32::ToWide(entry);
  const std::wstring data = win32::ToWide(value);
  // The size counts the terminator: "abc" is written as 8 bytes. RegSetKeyValueW creates the key
  // when it is missing.
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, data.c_str(),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace vlx
