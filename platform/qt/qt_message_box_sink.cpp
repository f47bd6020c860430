/*
 * Shows a message box, described by a caption, a text and a type word, as a modal Qt box and
 * returns the id of the button that closed it. A call from another thread is moved onto the sink's
 * thread by a blocking queued call, so the caller waits for the answer. The free functions turn
 * the type's icon and button bits into Qt values and map the clicked button back to an id. Each
 * box whose exec() is running is listed in open_boxes_, so CloseOpenBoxes can end it.
 */
#include "platform/qt/qt_message_box_sink.h"

#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include "platform/qt/qt_text.h"
#include "update/message_box_types.h"

namespace vlx {
namespace {

inline constexpr std::int32_t IDABORT = 3;
inline constexpr std::int32_t IDRETRY = 4;
inline constexpr std::int32_t IDIGNORE = 5;

}  // namespace

QMessageBox::Icon IconOfBoxType(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Only the bits under MB_TYPEMASK pick the buttons, and any value not listed yields a lone OK, so
// the list is never empty; ShowOnGuiThread relies on that when it reads front().
QList<QMessageBox::StandardButton> ButtonsOfBoxType(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
      return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

// A button outside the mapped set answers IDCANCEL.
std::int32_t ButtonId(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Abort:
      return IDABORT;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Ignore:
      return IDIGNORE;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return IDCANCEL;
  }
}

QtMessageBoxSink::QtMessageBoxSink(QObject* parent) : QObject(parent) {}

void QtMessageBoxSink::SetOwner(QWidget* owner) { owner_ = owner; }

std::int32_t QtMessageBoxSink::ShowMessageBox(std::u16string_view caption,
                                              std::u16string_view text, std::uint32_t type) {
  // On the sink's own thread the box is shown directly, because a blocking queued call made from
  // that thread would wait on itself.
  if (QThread::currentThread() == thread()) return ShowOnGuiThread(caption, text, type);
  // The asking thread waits here until the GUI thread has shown and closed the box.
  std::int32_t result = IDCANCEL;
  // The lambda captures the views and result by reference; they stay valid because this frame
  // waits until the lambda has run.
  QMetaObject::invokeMethod(
      this, [&] { result = ShowOnGuiThread(caption, text, type); },
      Qt::BlockingQueuedConnection);
  return result;
}

std::int32_t QtMessageBoxSink::ShowOnGuiThread(std::u16string_view caption,
                                               std::u16string_view text, std::uint32_t type) {
  // A hidden owner (the main dialog before it is shown) would place the box oddly.
  QWidget* owner = owner_.data();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(owner);
  box.setWindowTitle(ToQString(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQString(text));
  box.setIcon(IconOfBoxType(type));
  const QList<QMessageBox::StandardButton> buttons = ButtonsOfBoxType(type);
  // Remembers the Cancel button both for the Esc key and for a box that is closed without a click.
  QPushButton* cancel_like = nullptr;
  for (QMessageBox::StandardButton button : buttons) {
    QPushButton* added = box.addButton(button);
    if (button == QMessageBox::Cancel) cancel_like = added;
  }
  // The first button is the default; for example, a Yes/No/Cancel box defaults to Yes.
  box.setDefaultButton(buttons.front());
  // Esc answers Cancel when there is one, and OK on a box whose only button is OK; a box of
  // another kind ignores it.
  if (cancel_like != nullptr) {
    box.setEscapeButton(cancel_like);
  } else if (buttons.size() == 1) {
    box.setEscapeButton(box.button(buttons.front()));
  }
  box.setWindowModality(Qt::ApplicationModal);
  // The box stays listed only while exec() runs, since it lives on this stack; the erase after
  // exec keeps the list free of dead boxes.
  open_boxes_.push_back(&box);
  box.exec();
  std::erase(open_boxes_, &box);
  QAbstractButton* clicked = box.clickedButton();
  // A box ended without a click (for example by CloseOpenBoxes) answers IDCANCEL when it has
  // Cancel, and otherwise the first button's id, such as IDYES for a Yes/No box.
  if (clicked == nullptr) return cancel_like != nullptr ? IDCANCEL : ButtonId(buttons.front());
  return ButtonId(box.standardButton(clicked));
}

// done(0) only ends each box's exec(); each box is removed from the list by its own
// ShowOnGuiThread once exec returns.
void QtMessageBoxSink::CloseOpenBoxes() {
  // A box closed without a click answers as Esc does (see ShowOnGuiThread).
  for (QMessageBox* box : open_boxes_) box->done(0);
}

}  // namespace vlx
