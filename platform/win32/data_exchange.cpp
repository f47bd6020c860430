/*
 * Attaches a ProgressCtrl to a dialog item only when it is not attached yet and the item's window
 * class is the progress bar class, compared without case.
 */
#include "platform/win32/data_exchange.h"

#include "platform/win32/dialog_base.h"

#include <windows.h>

namespace vlx {

void DataExchange::Control(int id, ProgressCtrl& control) {
  if (control.IsAttached()) return;
  HWND bar = dialog_.GetDlgItem(id);
  wchar_t class_name[32] = {};
  if (bar != nullptr && GetClassNameW(bar, class_name, 32) > 0 && lstrcmpiW(class_name, L"msctls_progress32") == 0) {
    control.Attach(bar);
  }
}

}  // namespace vlx
