/*
 * Answers modal windows from a zero-interval timer, which fires on every pass of whatever event
 * loop is running, including the nested loops of QMessageBox and QDialog exec. Each newly visible
 * active modal other than the owner is handled once: message boxes are recorded, passed to the
 * optional hook and then closed, while other dialogs are recorded by title and rejected. WhenIdle
 * uses the same timer trick to run one action once its condition first holds.
 */
#include "support/box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace vlx::gui_test {

BoxAnswerer::BoxAnswerer(QWidget* owner) : owner_(owner) {
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

BoxAnswerer::~BoxAnswerer() { timer_.stop(); }

void BoxAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == owner_.data()) return;
  // handled_ holds the widgets already seen, so a box still on screen across several timer ticks
  // is recorded and answered only once.
  if (std::find(handled_.begin(), handled_.end(), modal) != handled_.end()) return;
  if (!modal->isVisible()) return;
  handled_.emplace_back(modal);
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    seen.owned_by_dialog = owner_ != nullptr && box->parentWidget() == owner_.data();
    seen.on_gui_thread = QThread::currentThread() == qApp->thread();
    boxes_.push_back(seen);
    if (hook_) hook_(*box);
    if (!box->isVisible()) return;  // the hook answered it
    QAbstractButton* close = box->defaultButton();
    // Closing falls back from the default button to the first button; a box with neither stays
    // open.
    if (close == nullptr && !box->buttons().isEmpty()) close = box->buttons().front();
    if (close != nullptr) close->click();
    return;
  }
  other_modals_.push_back(modal->windowTitle());
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

WhenIdle::WhenIdle(std::function<bool()> condition, std::function<void()> action) {
  timer_.setInterval(0);
  QObject::connect(&timer_, &QTimer::timeout,
                   [this, condition = std::move(condition), action = std::move(action)] {
                     if (done_ || !condition()) return;
                     done_ = true;
                     timer_.stop();
                     action();
                   });
  timer_.start();
}

}  // namespace vlx::gui_test
