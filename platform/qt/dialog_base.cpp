/*
 * Implements the window side of DialogCore with a QDialog. MakeWindow checks the template's pixel
 * size, then Build creates each control's widget, records it in controls_ with its id, style and
 * kind, sends button clicks and link clicks to DispatchCommand and DispatchNotify, and sets the
 * tab order. Timers map the core's ids to Qt timer ids in timers_, and timerEvent runs OnTimer
 * through RunHandler. The dialog filters every control's events and, with keyPressEvent, takes
 * over the dialog keys, drops auto-repeated presses and moves focus within a group by arrow keys.
 * Closing, accept and reject go through the core's commands, and CloseWindow stops the timers
 * before done.
 */
#include "platform/qt/dialog_base.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QVariant>

#include <algorithm>
#include <string>
#include <QTimerEvent>

#include "platform/qt/link_label.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/resource_icon.h"
#include "platform/qt/template_font.h"
#include "update/message_box_types.h"

namespace vlx {
namespace {

// Qt reads "[*]" in a window title as the place of its "modified" mark; a title that holds
// those characters as text keeps them when they are doubled.
QString EscapeTitle(const QString& title) {
  QString escaped = title;
  escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return escaped;
}

}  // namespace

DialogBase::DialogBase(const ResourceModule& resources, std::uint32_t template_id, QWidget* parent)
    : QDialog(parent), DialogCore(resources, template_id) {}

DialogBase::~DialogBase() {
  // Stops the timers still running when the dialog is destroyed without CloseWindow having cleared
  // them.
  for (const auto& [id, qt_id] : timers_) killTimer(qt_id);
}

bool DialogBase::MakeWindow(const DialogTemplate& dialog, std::string& failure) {
  // Dialog units scale with the template's font: a window beyond what a screen shows would
  // take gigabytes before anything is drawn.
  const QSize window = MapDialogSize(BaseUnitsOf(FontForTemplate(dialog)), dialog.cx, dialog.cy);
  // Checked before Build, so a rejected template creates no widgets; the reason goes into
  // `failure` for the caller.
  if (window.width() > kMaxWindowPixels || window.height() > kMaxWindowPixels) {
    failure = "its window would be " + std::to_string(window.width()) + " x " + std::to_string(window.height()) +
              " pixels, more than a screen shows (at most " + std::to_string(kMaxWindowPixels) + ")";
    return false;
  }
  Build(dialog);
  return true;
}

void DialogBase::WindowInitialised(bool focus_first) {
  // Focus goes to the first tab stop only when the core asks for it.
  if (focus_first) FocusFirstTabStop();
}

// Qt centres a dialog on its owner, or on the screen without one, as it shows it.
int DialogBase::RunModalLoop() { return exec(); }

void DialogBase::Build(const DialogTemplate& dialog) {
  const QFont font = FontForTemplate(dialog);
  setFont(font);
  // units_ must be set before the controls are made, because CreateControl maps each control's
  // rectangle with it.
  units_ = BaseUnitsOf(font);

  // A window with the application-window style gets a taskbar entry of its own; the close box
  // (and the minimise box) exist only with a system menu.
  Qt::WindowFlags flags = (dialog.ex_style & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
  // CustomizeWindowHint turns off Qt's default title-bar buttons, so only the hints added below
  // appear.
  flags |= Qt::CustomizeWindowHint;
  // All bits of WS_CAPTION must be set; a style with only some of them counts as having no caption
  // and gets a frameless window.
  if ((dialog.style & WS_CAPTION) == WS_CAPTION) {
    flags |= Qt::WindowTitleHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  if ((dialog.style & WS_SYSMENU) != 0) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((dialog.style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
  }
  setWindowFlags(flags);
  setWindowTitle(EscapeTitle(ToQString(dialog.caption)));
  setFixedSize(MapDialogSize(units_, dialog.cx, dialog.cy));
  setSizeGripEnabled(false);

  QWidget* previous_tab_stop = nullptr;
  for (const DialogControl& control : dialog.controls) {
    // controls_ keeps the controls in template order, which FindControl, FocusFirstTabStop and
    // MoveFocusInGroup rely on.
    const CreatedControl created = CreateControl(control, Resources(), units_, this);
    controls_.push_back({control.id, control.style, created.kind, created.widget});
    // Filtering each control's events is what lets eventFilter see keys before the control acts on
    // them.
    created.widget->installEventFilter(this);
    const int id = static_cast<int>(control.id);
    if (auto* button = qobject_cast<QAbstractButton*>(created.widget)) {
      // A click, by mouse or keyboard, reaches the core as BN_CLICKED with the control's id.
      connect(button, &QAbstractButton::clicked, this,
              [this, id] { DispatchCommand(id, BN_CLICKED); });
    } else if (auto* link = qobject_cast<LinkLabel*>(created.widget)) {
      connect(link, &LinkLabel::LinkClicked, this, [this, id = control.id](int index) {
        std::intptr_t result = 0;
        // The clicked link's index travels in the NM_CLICK notification.
        DispatchNotify({id, NM_CLICK, index}, &result);
      });
    }
    // Tab order is template order.
    if ((created.widget->focusPolicy() & Qt::TabFocus) != 0) {
      // Only widgets that take Tab focus join the chain, each placed after the previous one, so
      // controls without focus are skipped.
      if (previous_tab_stop != nullptr) setTabOrder(previous_tab_stop, created.widget);
      previous_tab_stop = created.widget;
    }
  }
}

void DialogBase::FocusFirstTabStop() {
  for (const Control& control : controls_) {
    // The first control in template order that has WS_TABSTOP and can take focus now; when none
    // can, the focus is left as it is.
    if ((control.style & WS_TABSTOP) != 0 && !control.widget->isHidden() &&
        control.widget->isEnabled() && control.widget->focusPolicy() != Qt::NoFocus) {
      control.widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void DialogBase::CloseWindow(int result) {
  // Timers are stopped and forgotten before done(), so no OnTimer runs once the dialog has ended.
  for (const auto& [id, qt_id] : timers_) killTimer(qt_id);
  timers_.clear();
  done(result);
}

// QDialog calls accept and reject itself (reject on Escape, for one); both go to the core as IDOK
// and IDCANCEL clicks, so the core's handlers decide whether the dialog ends.
void DialogBase::accept() { DispatchCommand(IDOK, BN_CLICKED); }

void DialogBase::reject() { DispatchCommand(IDCANCEL, BN_CLICKED); }

void DialogBase::closeEvent(QCloseEvent* event) {
  // A hidden dialog closes at once, without a close command.
  if (!isVisible()) {
    event->accept();
    return;
  }
  // The close box goes through SC_CLOSE, the same path as the window menu's Close.
  SendSysCommand(SC_CLOSE);
  // Still visible: the request was refused or deferred until a running handler returns.
  if (isVisible()) {
    event->ignore();
  } else {
    event->accept();
  }
}

void DialogBase::SetTimer(std::uint32_t timer_id, std::uint32_t period_ms) {
  // Setting an id that already runs restarts it with the new period.
  KillTimer(timer_id);
  // Qt takes the interval as an int, so longer periods are clamped to 0x7FFFFFFF ms; a timer Qt
  // failed to start (id 0) is not recorded.
  const int qt_id = startTimer(static_cast<int>(std::min<std::uint32_t>(period_ms, 0x7FFFFFFF)));
  if (qt_id != 0) timers_[timer_id] = qt_id;
}

void DialogBase::KillTimer(std::uint32_t timer_id) {
  const auto found = timers_.find(timer_id);
  if (found == timers_.end()) return;
  killTimer(found->second);
  timers_.erase(found);
}

void DialogBase::timerEvent(QTimerEvent* event) {
  // Only timers in this map belong to the core; any other timer event goes to QDialog.
  for (const auto& [id, qt_id] : timers_) {
    if (qt_id == event->timerId()) {
      // The id is copied because OnTimer may set or kill timers and so change timers_; the loop
      // returns right after the handler.
      const std::uint32_t timer_id = id;
      RunHandler([&] { OnTimer(timer_id); });
      return;
    }
  }
  QDialog::timerEvent(event);
}

// Handles the events pending now, input included, so a long handler can keep the window
// responsive.
void DialogBase::PumpPendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

const DialogBase::Control* DialogBase::FindControl(const QWidget* widget) const {
  for (const Control& control : controls_) {
    if (control.widget == widget) return &control;
  }
  return nullptr;
}

const DialogBase::Control* DialogBase::FindControl(int id) const {
  // Linear search; when ids repeat, the first control in template order wins.
  for (const Control& control : controls_) {
    if (control.id == static_cast<std::uint32_t>(id)) return &control;
  }
  // Templates of the classic form store "no id" in 16 bits.
  if (id == -1) {
    // The -1 asked for becomes 0xFFFFFFFF as an unsigned id, which a stored 0xFFFF never equals,
    // hence this second pass.
    for (const Control& control : controls_) {
      if (control.id == 0xFFFFu) return &control;
    }
  }
  return nullptr;
}

QWidget* DialogBase::GetDlgItem(int id) const {
  const Control* control = FindControl(id);
  return control != nullptr ? control->widget : nullptr;
}

std::u16string DialogBase::GetDlgItemText(int id) const {
  const Control* control = FindControl(id);
  if (control == nullptr) return {};
  // Buttons are recognised by type, statics by the kind recorded at creation; icons, frames and
  // progress bars give empty text.
  if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
    return ToU16String(button->text());
  }
  if (control->kind == ControlKind::kText) {
    return ToU16String(static_cast<QLabel*>(control->widget)->text());
  }
  return {};
}

void DialogBase::SetDlgItemText(int id, std::u16string_view text) {
  const Control* control = FindControl(id);
  if (control == nullptr) return;
  const QString value = ToQString(text);
  if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
    button->setText(value);
  } else if (control->kind == ControlKind::kText) {
    // Without SS_NOPREFIX the new text loses its mnemonic markers; a link's text is turned from
    // <a> markup into rich text.
    static_cast<QLabel*>(control->widget)
        ->setText((control->style & SS_NOPREFIX) != 0 ? value : StripMnemonics(value));
  } else if (control->kind == ControlKind::kLink) {
    static_cast<QLabel*>(control->widget)->setText(LinkMarkupToRichText(value));
  }
}

void DialogBase::EnableDlgItem(int id, bool enable) {
  QWidget* widget = GetDlgItem(id);
  if (widget == nullptr) return;
  // Qt moves the focus away from a control it disables; the focus comes back to it when it is
  // enabled again, so Enter still reaches the control that had it (the close button after an
  // update run, say).
  if (!enable && focusWidget() == widget) refocus_ = widget;
  widget->setEnabled(enable);
  // refocus_ is a QPointer and clears itself if the widget is destroyed; only the widget that lost
  // the focus by being disabled gets it back.
  if (enable && refocus_ == widget) {
    refocus_ = nullptr;
    widget->setFocus(Qt::OtherFocusReason);
  }
}

void DialogBase::SetWindowText(std::u16string_view text) {
  setWindowTitle(EscapeTitle(ToQString(text)));
}


void DialogBase::AddCommandKey(CommandKey key, std::uint32_t command_id) {
  QKeySequence sequence;
  switch (key) {
    case CommandKey::kF1:
      sequence = QKeySequence(Qt::Key_F1);
      break;
  }
  auto* shortcut = new QShortcut(sequence, this);
  // The shortcut is owned by the dialog and its command goes through SendSysCommand, like an item
  // of the window menu.
  QObject::connect(shortcut, &QShortcut::activated, this, [this, command_id] { SendSysCommand(command_id); });
}

void DialogBase::SetWindowIcons(std::uint32_t icon_id) {
  // One window icon carries both sizes; the desktop picks what it shows where.
  const QIcon icon = LoadResourceIcon(Resources(), icon_id);
  if (icon.isNull()) return;
  QIcon combined;
  // Both sizes are rendered from the one resource icon, so the window icon has a pixmap at each.
  combined.addPixmap(icon.pixmap(kLargeIconSize, kLargeIconSize));
  combined.addPixmap(icon.pixmap(kSmallIconSize, kSmallIconSize));
  setWindowIcon(combined);
}

void DialogBase::BindProgressCtrl(int id, ProgressCtrl& control) {
  // A control bound once keeps its widget; qobject_cast gives null when the control with that id
  // is not a progress bar.
  if (control.IsAttached()) return;
  control.Attach(qobject_cast<QProgressBar*>(GetDlgItem(id)));
}

bool DialogBase::IsDialogKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
      return true;
    default:
      return false;
  }
}

bool DialogBase::IsRepeatedPress(const QKeyEvent& event) {
  if (!event.isAutoRepeat()) return false;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      return true;
    default:
      return false;
  }
}

bool DialogBase::MoveFocusInGroup(const QWidget* from, bool forward) {
  const qsizetype count = static_cast<qsizetype>(controls_.size());
  qsizetype index = -1;
  for (qsizetype i = 0; i < count; ++i) {
    if (controls_[static_cast<std::size_t>(i)].widget == from) index = i;
  }
  if (index < 0) return false;
  // A group runs from a control with WS_GROUP (or the first control) up to the next one.
  const auto starts_group = [&](qsizetype i) {
    return i == 0 || (controls_[static_cast<std::size_t>(i)].style & WS_GROUP) != 0;
  };
  // The group is the run of controls around `index` bounded by the next group start on each side.
  qsizetype first = index;
  while (!starts_group(first)) --first;
  qsizetype last = index;
  while (last + 1 < count && !starts_group(last + 1)) ++last;
  const qsizetype size = last - first + 1;
  // Example: a group of controls 3 to 6 (size 4) with focus on 5; forward tries 6, 3, 4, and
  // backward (offset size - step) tries 4, 3, 6, wrapping within the group.
  for (qsizetype step = 1; step < size; ++step) {
    const qsizetype offset = forward ? step : size - step;
    const Control& candidate =
        controls_[static_cast<std::size_t>(first + (index - first + offset) % size)];
    QWidget* widget = candidate.widget;
    if (!widget->isHidden() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
      widget->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  // True even when no other control could take focus: the arrow key is used up either way.
  return true;
}

bool DialogBase::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Events of widgets that are not controls, such as a control's own children, pass through
  // untouched.
  if (widget == nullptr || FindControl(widget) == nullptr) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // While the core has keyboard handling off, dialog keys and any Alt combination are swallowed;
    // other keys still reach the control.
    if (!KeyboardHandlingEnabled()) return IsDialogKey(*key) || (key->modifiers() & Qt::AltModifier) != 0;
    // A key held down must not press a button over and over: after a run, the repeated
    // Enter that closed its result box would start the next run.
    if (IsRepeatedPress(*key)) return true;
    if (event->type() == QEvent::KeyPress) {
      if (key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier) != 0) {
        // Shift+F10 opens the window menu at the centre of the control that got the key.
        ShowSystemContextMenu(widget->mapToGlobal(widget->rect().center()));
        return true;
      }
      const bool forward = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
      const bool backward = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
      // Only arrow keys without modifiers move within the group; with a modifier they go to the
      // control.
      if ((forward || backward) && key->modifiers() == Qt::NoModifier) {
        return MoveFocusInGroup(widget, forward);
      }
    }
  } else if (event->type() == QEvent::Shortcut && !KeyboardHandlingEnabled()) {
    // Mnemonics of the controls belong to the dialog's keyboard handling.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void DialogBase::keyPressEvent(QKeyEvent* event) {
  // The same rules as eventFilter, for keys that reach the dialog itself rather than a control.
  if ((!KeyboardHandlingEnabled() && IsDialogKey(*event)) || IsRepeatedPress(*event)) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier) != 0) {
    ShowSystemContextMenu(mapToGlobal(rect().center()));
    return;
  }
  // Everything else gets QDialog's handling, which includes Escape calling reject.
  QDialog::keyPressEvent(event);
}

QMenu* DialogBase::CreateSystemContextMenu(QWidget* parent) {
  // No menu without a system menu or when the window menu has no command; callers check for null.
  if (!HasSystemMenu() || !WindowMenu().HasCommands()) return nullptr;
  auto* menu = new QMenu(parent);
  for (const SystemMenu::Item& item : WindowMenu().Items()) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(ToQString(item.text));
    // The command id rides in the action's data, which ShowSystemContextMenu reads back after
    // exec.
    action->setData(QVariant::fromValue(item.command_id));
  }
  return menu;
}

void DialogBase::ShowSystemContextMenu(const QPoint& global_pos) {
  // A QPointer, because the dialog owns the menu and exec runs its own event loop; deleteLater
  // runs only if the menu still exists afterwards.
  QPointer<QMenu> menu = CreateSystemContextMenu(this);
  if (menu == nullptr) return;
  // The command runs once the menu has closed, as a handler of its own.
  const QAction* chosen = menu->exec(global_pos);
  std::optional<std::uint32_t> command_id;
  if (chosen != nullptr) command_id = chosen->data().toUInt();
  if (menu) menu->deleteLater();
  if (command_id) SendSysCommand(*command_id);
}

void DialogBase::contextMenuEvent(QContextMenuEvent* event) {
  // Ignoring the event lets it travel on to the parent when there is no menu to show.
  if (!HasSystemMenu() || !WindowMenu().HasCommands()) {
    event->ignore();
    return;
  }
  event->accept();
  ShowSystemContextMenu(event->globalPos());
}

}  // namespace vlx
