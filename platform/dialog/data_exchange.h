// Data exchange: binds members of a dialog to its controls. A dialog's DoDataExchange lists the
// bindings; the dialog runs it when it initialises (to the controls) and on OK (from them).
#pragma once

namespace vlx {

class DialogCore;
// The progress bar of the window layer in use (platform/qt or platform/win32 progress_ctrl.h).
class ProgressCtrl;

class DataExchange {
 public:
  DataExchange(DialogCore& dialog, bool save_and_validate)
      : dialog_(dialog), save_and_validate_(save_and_validate) {}

  // True when the data flow from the controls into the members (OK), false when the
  // members fill the controls (initialisation).
  bool SaveAndValidate() const { return save_and_validate_; }

  // Binds `control` to the progress bar with id `id`. A template without such a progress bar
  // leaves the object unbound, and every later call on it does nothing.
  void Control(int id, ProgressCtrl& control);

 private:
  DialogCore& dialog_;
  bool save_and_validate_;
};

}  // namespace vlx
