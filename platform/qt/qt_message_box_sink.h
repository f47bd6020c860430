// Message boxes as Qt windows. A box is modal and owned by the main dialog while that exists.
// Qt widgets live on the GUI thread: a box asked for by another thread (the update worker) is
// shown by the GUI thread while the asking thread waits, so the GUI thread must keep
// dispatching events meanwhile (the controller's wait loop does).
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>
#include <string_view>

#include "resources/message_sink.h"

namespace vlx {

class QtMessageBoxSink : public QObject, public MessageBoxSink {
  Q_OBJECT

 public:
  // Must be created on the GUI thread.
  explicit QtMessageBoxSink(QObject* parent = nullptr);

  // The window that owns the boxes (the main dialog); null for none. GUI thread only.
  void SetOwner(QWidget* owner);
  QWidget* Owner() const { return owner_.data(); }
  // Closes every box that is open now, as Esc would (Cancel where there is one, else the first
  // button): the program is asked to stop and no box must hold it. GUI thread only.
  void CloseOpenBoxes();

  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override;

 private:
  std::int32_t ShowOnGuiThread(std::u16string_view caption, std::u16string_view text,
                               std::uint32_t type);

  QPointer<QWidget> owner_;
  // The boxes whose exec() runs now (each lives on its caller's stack until it returns).
  std::vector<QMessageBox*> open_boxes_;
};

// The icon of a box type (MB_ICONINFORMATION and so on); NoIcon for a type that names none.
QMessageBox::Icon IconOfBoxType(std::uint32_t type);
// The buttons of a box type, in the order they are shown; the first is the default.
QList<QMessageBox::StandardButton> ButtonsOfBoxType(std::uint32_t type);
// The id (IDOK, IDCANCEL, ...) that a button returns.
std::int32_t ButtonId(QMessageBox::StandardButton button);

}  // namespace vlx
