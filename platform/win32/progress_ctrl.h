// A progress bar bound to a control of a dialog through data exchange: the system's
// msctls_progress32 control, whose position the system clamps into its range.
#pragma once

struct HWND__;

namespace vlx {

class ProgressCtrl {
 public:
  // Binds the object to the control `bar` (null unbinds). The control stays its dialog's.
  void Attach(HWND__* bar) { bar_ = bar; }
  bool IsAttached() const { return bar_ != nullptr; }
  HWND__* Window() const { return bar_; }

  // Every call on an unbound object does nothing (a template without the control).
  void SetRange(int lower, int upper);
  // Sets the position, clamped into the range.
  void SetPos(int position);
  // The position, or 0 when unbound.
  int GetPos() const;

 private:
  HWND__* bar_ = nullptr;
};

}  // namespace vlx
