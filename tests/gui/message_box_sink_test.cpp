// Message boxes as windows: icon and buttons of each box type, plain text, the owner, and a box
// that another thread asks for.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/qt/qt_message_box_sink.h"
#include "support/box_answerer.h"
#include "support/qt_environment.h"
#include "update/message_box_types.h"

namespace vlx {
namespace {

using gui_test::BoxAnswerer;

TEST(MessageBoxTypeTest, IconsAndButtonsFollowTheBoxType) {
  struct Case {
    std::uint32_t type;
    QMessageBox::Icon icon;
    QList<QMessageBox::StandardButton> buttons;
  };
  const Case cases[] = {
      {MB_OK, QMessageBox::NoIcon, {QMessageBox::Ok}},
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Information, {QMessageBox::Ok}},
      {MB_OK | MB_ICONEXCLAMATION, QMessageBox::Warning, {QMessageBox::Ok}},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, {QMessageBox::Yes, QMessageBox::No}},
      {MB_OKCANCEL | MB_ICONHAND, QMessageBox::Critical, {QMessageBox::Ok, QMessageBox::Cancel}},
      {MB_YESNOCANCEL, QMessageBox::NoIcon,
       {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}},
      {MB_RETRYCANCEL, QMessageBox::NoIcon, {QMessageBox::Retry, QMessageBox::Cancel}},
      {MB_ABORTRETRYIGNORE, QMessageBox::NoIcon,
       {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IconOfBoxType(c.type), c.icon) << c.type;
    EXPECT_EQ(ButtonsOfBoxType(c.type), c.buttons) << c.type;
  }
  EXPECT_EQ(ButtonId(QMessageBox::Ok), IDOK);
  EXPECT_EQ(ButtonId(QMessageBox::Cancel), IDCANCEL);
  EXPECT_EQ(ButtonId(QMessageBox::Yes), IDYES);
  EXPECT_EQ(ButtonId(QMessageBox::No), IDNO);
}

TEST(QtMessageBoxSinkTest, ShowsCaptionPlainTextAndIconOwnedByTheVisibleOwner) {
  QWidget owner;
  owner.show();
  QtMessageBoxSink sink;
  sink.SetOwner(&owner);
  BoxAnswerer answerer(&owner);
  const std::int32_t button =
      sink.ShowMessageBox(u"RFモジュール ファームウェアアップデート",
                          u"<b>not bold</b>\nsecond line", MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(button, IDOK);
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  const gui_test::SeenBox& box = answerer.Boxes()[0];
  EXPECT_EQ(box.caption, QStringLiteral("RFモジュール ファームウェアアップデート"));
  EXPECT_EQ(box.text, QStringLiteral("<b>not bold</b>\nsecond line"));
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_TRUE(box.owned_by_dialog);

  // A hidden owner (the main dialog before it is shown) owns nothing.
  owner.hide();
  sink.ShowMessageBox(u"c", u"t", MB_ICONINFORMATION);
  ASSERT_EQ(answerer.Boxes().size(), 2u);
  EXPECT_FALSE(answerer.Boxes()[1].owned_by_dialog);
}

TEST(QtMessageBoxSinkTest, ReturnsTheButtonThatClosedTheBox) {
  QtMessageBoxSink sink;
  BoxAnswerer answerer;
  answerer.BeforeClosing([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  EXPECT_EQ(sink.ShowMessageBox(u"c", u"Continue?", MB_YESNO | MB_ICONQUESTION), IDNO);
}

TEST(QtMessageBoxSinkTest, ABoxAskedForByAnotherThreadIsShownByTheGuiThreadWhileItWaits) {
  QtMessageBoxSink sink;
  BoxAnswerer answerer;
  std::atomic<bool> done{false};
  std::atomic<std::int32_t> button{0};
  std::thread worker([&] {
    button = sink.ShowMessageBox(u"caption", u"USBオープンエラー", MB_OK | MB_ICONEXCLAMATION);
    done = true;
  });
  // The GUI thread keeps dispatching, as the controller's wait loop does.
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
  worker.join();
  EXPECT_EQ(button.load(), IDOK);
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  EXPECT_TRUE(answerer.Boxes()[0].on_gui_thread);
  EXPECT_EQ(answerer.Boxes()[0].text, QStringLiteral("USBオープンエラー"));
}

TEST(QtMessageBoxSinkTest, BoxesOfBothThreadsCanBeOpenAtOnce) {
  QtMessageBoxSink sink;
  std::atomic<bool> worker_done{false};
  std::thread worker;
  bool gui_box_open_under_worker_box = false;
  // The worker's box opens on top of the GUI thread's box and is answered first.
  gui_test::WhenIdle answer_worker(
      [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->text() == QStringLiteral("worker");
      },
      [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (QWidget* window : QApplication::topLevelWidgets()) {
          auto* other = qobject_cast<QMessageBox*>(window);
          if (other != nullptr && other->text() == QStringLiteral("gui") && other->isVisible()) {
            gui_box_open_under_worker_box = true;
          }
        }
        box->button(QMessageBox::Ok)->click();
      });
  BoxAnswerer answerer;
  answerer.BeforeClosing([&](QMessageBox& box) {
    if (box.text() != QStringLiteral("gui")) return;
    worker = std::thread([&] {
      sink.ShowMessageBox(u"c", u"worker", MB_OK);
      worker_done = true;
    });
    while (!worker_done) QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
  EXPECT_EQ(sink.ShowMessageBox(u"c", u"gui", MB_ICONINFORMATION), IDOK);
  worker.join();
  EXPECT_TRUE(answer_worker.Done());
  EXPECT_TRUE(gui_box_open_under_worker_box);
  ASSERT_EQ(answerer.Boxes().size(), 1u);
  EXPECT_EQ(answerer.Boxes()[0].text, QStringLiteral("gui"));
}

// A stop request with no run under way closes the boxes that are open, as Esc would: a box
// must not keep a program that was asked to stop waiting for a person who is not there.
TEST(QtMessageBoxSinkTest, CloseOpenBoxesAnswersEveryOpenBoxAsEscDoes) {
  QtMessageBoxSink sink;
  std::vector<std::int32_t> answers;
  // The inner box opens while the outer one is open; both go at once.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] { sink.CloseOpenBoxes(); });
    answers.push_back(sink.ShowMessageBox(u"c", u"inner", MB_YESNOCANCEL | MB_ICONQUESTION));
  });
  answers.push_back(sink.ShowMessageBox(u"c", u"outer", MB_ICONINFORMATION));
  EXPECT_EQ(answers, (std::vector<std::int32_t>{IDCANCEL, IDOK}));
  sink.CloseOpenBoxes();  // none open: nothing happens
}

}  // namespace
}  // namespace vlx
