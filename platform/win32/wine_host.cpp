#include "platform/win32/wine_host.h"

#include <windows.h>

namespace vlx::win32 {

bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vlx::win32
