// The window layer that the dialog code is written against: the Win32 one on Windows, the Qt
// one elsewhere. Both derive their DialogBase from platform/dialog/dialog_core.h, whose pure
// virtual functions are all the window operations the dialog code uses, so the compiler holds
// both to one interface. Each also names its own ProgressCtrl (bound through data exchange) and
// ParentWindow (the type of a dialog's owner).
#pragma once

#if defined(_WIN32)
#include "platform/win32/dialog_base.h"
#include "platform/win32/progress_ctrl.h"
#else
#include "platform/qt/dialog_base.h"
#include "platform/qt/progress_ctrl.h"
#endif
