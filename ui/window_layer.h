// The window layer that the dialog code is written against: the Win32 one on Windows, the Qt
// one elsewhere. Both give the same names (DialogBase, DataExchange, ProgressCtrl,
// ParentWindow, IconHandle, NotifyHeader, BN_CLICKED, NM_CLICK, SystemMenu, CommandKey), so
// the dialog code has one source for both.
#pragma once

#if defined(_WIN32)
#include "platform/win32/dialog_base.h"
#include "platform/win32/progress_ctrl.h"
#else
#include "platform/qt/dialog_base.h"
#include "platform/qt/progress_ctrl.h"
#endif
