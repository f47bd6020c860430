#include "platform/qt/progress_ctrl.h"

#include <algorithm>

namespace vlx {

void ProgressCtrl::SetRange(int lower, int upper) {
  if (bar_) bar_->setRange(lower, std::max(lower, upper));
}

void ProgressCtrl::SetPos(int position) {
  if (!bar_) return;
  // QProgressBar ignores a value outside its range, where a dialog's bar clamps it.
  bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

int ProgressCtrl::GetPos() const { return bar_ ? bar_->value() : 0; }

}  // namespace vlx
