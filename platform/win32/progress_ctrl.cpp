/*
 * Sends range and position to the bound progress bar as messages; when no control is bound,
 * setting does nothing and reading gives 0.
 */
#include "platform/win32/progress_ctrl.h"

#include <algorithm>

#include <windows.h>
#include <commctrl.h>

namespace vlx {

void ProgressCtrl::SetRange(int lower, int upper) {
  // An upper bound below the lower one is raised to it, so SetRange(10, 5) sets the range 10 to
  // 10.
  if (bar_ != nullptr) SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(lower), std::max(lower, upper));
}

void ProgressCtrl::SetPos(int position) {
  if (bar_ != nullptr) SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int ProgressCtrl::GetPos() const {
  return bar_ != nullptr ? static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0)) : 0;
}

}  // namespace vlx
