#include "platform/win32/user_language.h"

#include <windows.h>

#include "platform/win32/utf.h"

namespace vlx::win32 {
namespace {

std::string Environment(const wchar_t* name) {
  wchar_t buffer[256];
  const DWORD length = GetEnvironmentVariableW(name, buffer, static_cast<DWORD>(std::size(buffer)));
  if (length == 0 || length >= std::size(buffer)) return {};
  return Utf16ToUtf8(FromWide(std::wstring_view(buffer, length)));
}

}  // namespace

std::string UserLanguage() {
  for (const wchar_t* name : {L"LANGUAGE", L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
    std::string value = Environment(name);
    if (!value.empty()) return value;
  }
  wchar_t locale[LOCALE_NAME_MAX_LENGTH];
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), locale,
                       LOCALE_NAME_MAX_LENGTH, 0) > 0) {
    return Utf16ToUtf8(FromWide(locale));
  }
  return {};
}

}  // namespace vlx::win32
