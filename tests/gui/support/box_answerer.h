// Answers the message boxes (and other modal windows) that real widgets open during a test:
// inside the modal loop, each new one is recorded and then closed, so nothing blocks.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <thread>
#include <vector>

namespace vlx::gui_test {

struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool owned_by_dialog = false;  // its parent was the window named by the test
  bool on_gui_thread = false;
};

class BoxAnswerer {
 public:
  // `owner`: the window the boxes are expected to belong to (may be null).
  explicit BoxAnswerer(QWidget* owner = nullptr);
  ~BoxAnswerer();

  // Runs before a box is closed (on the GUI thread, while it is shown).
  void BeforeClosing(std::function<void(QMessageBox&)> hook) { hook_ = std::move(hook); }
  const std::vector<SeenBox>& Boxes() const { return boxes_; }
  // Other modal windows (an About box): recorded by title and closed as Esc closes them.
  const std::vector<QString>& OtherModals() const { return other_modals_; }

 private:
  void Poll();

  QPointer<QWidget> owner_;
  QTimer timer_;
  std::vector<SeenBox> boxes_;
  std::vector<QString> other_modals_;
  std::vector<QPointer<QWidget>> handled_;
  std::function<void(QMessageBox&)> hook_;
};

// Runs `action` on the GUI thread the first time `condition` holds while events are being
// dispatched (inside any modal or wait loop), then stops.
class WhenIdle {
 public:
  WhenIdle(std::function<bool()> condition, std::function<void()> action);
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  bool done_ = false;
};

}  // namespace vlx::gui_test
