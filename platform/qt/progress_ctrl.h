// A progress bar bound to a control of a dialog through data exchange. The bar behaves as the
// dialogs expect: a range, and a position that is clamped into it.
#pragma once

#include <QPointer>
#include <QProgressBar>

namespace vlx {

class ProgressCtrl {
 public:
  // Binds the object to `bar` (null unbinds). The bar stays owned by its dialog.
  void Attach(QProgressBar* bar) { bar_ = bar; }
  bool IsAttached() const { return !bar_.isNull(); }
  QProgressBar* Widget() const { return bar_.data(); }

  // Every call on an unbound object does nothing (a template without the control).
  void SetRange(int lower, int upper);
  // Sets the position, clamped into the range.
  void SetPos(int position);
  // The position, or 0 when unbound.
  int GetPos() const;

 private:
  QPointer<QProgressBar> bar_;
};

}  // namespace vlx
