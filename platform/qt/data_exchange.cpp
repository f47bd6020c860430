/*
 * Binds a ProgressCtrl to the dialog's progress bar with that id, only when not yet attached.
 */
#include "platform/qt/data_exchange.h"

#include <QProgressBar>

#include "platform/qt/dialog_base.h"

namespace vlx {

void DataExchange::Control(int id, ProgressCtrl& control) {
  if (control.IsAttached()) return;
  control.Attach(qobject_cast<QProgressBar*>(dialog_.GetDlgItem(id)));
}

}  // namespace vlx
