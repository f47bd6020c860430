// A dialog built from a template of the resource module in use, over Qt Widgets: the window
// layer's part of platform/dialog/dialog_core.h (which holds the handlers, the ending rules and
// the keyboard rule of DispatchPendingMessages). Here: the window and its controls from the
// template, timers, the window menu as a context menu, and the dialog's keys.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resources/dialog_template.h"
#include "resources/resource_module.h"
#include "platform/dialog/dialog_core.h"
#include "platform/qt/control_factory.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/progress_ctrl.h"

class QMenu;

namespace vlx {

// The window that owns a dialog.
using ParentWindow = QWidget;
// An icon of the resource module as the window layer shows it.
using IconHandle = QIcon;

class DialogBase : public QDialog, public DialogCore {
  Q_OBJECT

 public:
  // `resources` is the resource module in use; it must outlive the dialog.
  DialogBase(const ResourceModule& resources, std::uint32_t template_id, QWidget* parent = nullptr);
  ~DialogBase() override;

  // The widget of control `id` (the first one with that id), or null.
  QWidget* GetDlgItem(int id) const;
  std::u16string GetDlgItemText(int id) const override;
  void AddCommandKey(CommandKey key, std::uint32_t command_id) override;
  bool IsTimerRunning(std::uint32_t timer_id) const override { return timers_.count(timer_id) != 0; }
  void BindProgressCtrl(int id, ProgressCtrl& control) override;
  // The window menu as a context menu (null when it holds no command); each action's data is
  // its command id. Owned by `parent`.
  QMenu* CreateSystemContextMenu(QWidget* parent);

  // Pixels per dialog unit of this dialog's font (valid after Create).
  const DialogBaseUnits& BaseUnits() const { return units_; }

 protected:
  void SetDlgItemText(int id, std::u16string_view text) override;
  void EnableDlgItem(int id, bool enable) override;
  void SetWindowText(std::u16string_view text) override;
  void SetWindowIcons(std::uint32_t icon_id) override;
  void SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) override;
  void KillTimer(std::uint32_t timer_id) override;

  // DialogCore
  bool MakeWindow(const DialogTemplate& dialog, std::string& failure) override;
  void WindowInitialised(bool focus_first) override;
  void DiscardWindow() override {}
  int RunModalLoop() override;
  void CloseWindow(int result) override;
  void PumpPendingMessages() override;

  // QDialog
  void accept() override;
  void reject() override;
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control {
    std::uint32_t id = 0;
    std::uint32_t style = 0;
    ControlKind kind = ControlKind::kUnknown;
    QWidget* widget = nullptr;
  };

  void Build(const DialogTemplate& dialog);
  void FocusFirstTabStop();
  const Control* FindControl(const QWidget* widget) const;
  const Control* FindControl(int id) const;
  // True for the keys that the dialog's keyboard handling owns.
  static bool IsDialogKey(const QKeyEvent& event);
  // An auto-repeated press of a key that presses buttons (Enter, Space): never acted on.
  static bool IsRepeatedPress(const QKeyEvent& event);
  bool MoveFocusInGroup(const QWidget* from, bool forward);
  void ShowSystemContextMenu(const QPoint& global_pos);

  DialogBaseUnits units_;
  std::vector<Control> controls_;
  std::map<std::uint32_t, int> timers_;  // timer id -> Qt timer id
  QPointer<QWidget> refocus_;
};

}  // namespace vlx
