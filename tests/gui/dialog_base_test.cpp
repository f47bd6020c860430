// The dialog base: handlers, OK and Cancel, the keyboard while events are dispatched for a
// running handler, ends that wait for the handler, timers, system commands, data exchange.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/qt/dialog_base.h"
#include "platform/qt/link_label.h"
#include "support/qt_environment.h"
#include "support/test_resources.h"
#include "update/message_box_types.h"

namespace vlx {
namespace {

using gui_test::HandMadeResources;
using gui_test::MakeControl;
using gui_test::MakeDialog;

constexpr std::uint32_t kTemplate = 300;
constexpr int kOk = 1;
constexpr int kRun = 50;      // a handler that dispatches events like a long run
constexpr int kOther = 51;
constexpr int kBar = 52;
constexpr int kLink = 53;

DialogTemplate TestTemplate(std::uint32_t extra_style = 0) {
  DialogTemplate dialog = MakeDialog(200, 120, WS_POPUP | WS_CAPTION | DS_MODALFRAME | extra_style);
  dialog.controls = {
      MakeControl(u"Button", kOk, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 100, 50, 14),
      MakeControl(u"Button", kRun, u"Run", WS_TABSTOP, 5, 5, 50, 14),
      MakeControl(u"Button", kOther, u"Other", WS_TABSTOP, 60, 5, 50, 14),
      MakeControl(u"msctls_progress32", kBar, u"", WS_BORDER, 5, 25, 190, 10),
      MakeControl(u"SysLink", kLink, u"<a>link</a>", WS_TABSTOP | WS_GROUP, 5, 40, 50, 10),
  };
  return dialog;
}

// A dialog that records what reaches it.
class ProbeDialog final : public DialogBase {
 public:
  explicit ProbeDialog(const ResourceModule& resources) : DialogBase(resources, kTemplate) {
    OnCommand(kRun, BN_CLICKED, [this] {
      log.push_back("run");
      if (during_run) during_run();
      log.push_back("run done");
    });
    OnNotify(kLink, NM_CLICK, [this](const NotifyHeader& header, std::intptr_t* result) {
      log.push_back("link " + std::to_string(header.id_from) + " " + std::to_string(header.link_index));
      *result = 0;
    });
  }

  std::vector<std::string> log;
  std::function<void()> during_run;
  std::function<bool()> init;
  std::vector<std::uint32_t> timer_ticks;
  std::vector<std::uint32_t> sys_commands;
  ProgressCtrl bar;
  int shows = 0;

  using DialogBase::EndDialog;
  using DialogBase::EnableDlgItem;
  using DialogBase::KillTimer;
  using DialogBase::SetTimer;

 protected:
  bool OnInitDialog() override {
    log.push_back(GetDlgItem(kOk) != nullptr ? "init with controls" : "init without controls");
    const bool result = DialogBase::OnInitDialog();
    return init ? init() : result;
  }
  void DoDataExchange(DataExchange& exchange) override { exchange.Control(kBar, bar); }
  void OnTimer(std::uint32_t timer_id) override { timer_ticks.push_back(timer_id); }
  void OnSysCommand(std::uint32_t command_id) override {
    sys_commands.push_back(command_id);
    DialogBase::OnSysCommand(command_id);
  }
  void showEvent(QShowEvent* event) override {
    ++shows;
    DialogBase::showEvent(event);
  }
};

class DialogBaseTest : public ::testing::Test {
 protected:
  DialogBaseTest() { resources_.dialogs[kTemplate] = TestTemplate(); }

  ProbeDialog& Make() {
    dialog_ = std::make_unique<ProbeDialog>(resources_);
    return *dialog_;
  }
  // Posts a key press to the widget that has the focus (or the dialog).
  static void PostKey(QWidget* target, int key) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
  }
  static QWidget* FocusTarget(ProbeDialog& dialog) {
    return dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
  }

  HandMadeResources resources_;
  std::unique_ptr<ProbeDialog> dialog_;
};

TEST_F(DialogBaseTest, MissingTemplateFailsTheModalRunWithoutAWindow) {
  resources_.dialogs.clear();
  ProbeDialog& dialog = Make();
  EXPECT_EQ(dialog.DoModal(), kDialogCreateFailed);
  EXPECT_EQ(dialog.shows, 0);
  EXPECT_TRUE(dialog.log.empty());
}

TEST_F(DialogBaseTest, InitialisationRunsOnceWithControlsAndDataExchangeBindsTheBar) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.log, std::vector<std::string>{"init with controls"});
  ASSERT_TRUE(dialog.bar.IsAttached());
  EXPECT_EQ(dialog.bar.Widget(), dialog.GetDlgItem(kBar));
  // The bar clamps into its range instead of ignoring a position outside it.
  dialog.bar.SetPos(150);
  EXPECT_EQ(dialog.bar.GetPos(), 100);
  dialog.bar.SetPos(-5);
  EXPECT_EQ(dialog.bar.GetPos(), 0);
  dialog.bar.SetRange(0, 10);
  dialog.bar.SetPos(7);
  EXPECT_EQ(dialog.bar.GetPos(), 7);
  ProgressCtrl unbound;
  unbound.SetPos(5);  // a template without the bar: nothing happens
  EXPECT_EQ(unbound.GetPos(), 0);
}

TEST_F(DialogBaseTest, BoundHandlersRunAndTheDefaultButtonsEndTheDialog) {
  struct Case {
    const char* how;
    std::function<void(ProbeDialog&)> act;
    int result;
  };
  const Case cases[] = {
      {"OK button", [](ProbeDialog& d) { static_cast<QPushButton*>(d.GetDlgItem(kOk))->click(); }, IDOK},
      {"Esc", [](ProbeDialog& d) { QTest::keyClick(FocusTarget(d), Qt::Key_Escape); }, IDCANCEL},
      {"Enter on the default button",
       [](ProbeDialog& d) {
         d.GetDlgItem(kOk)->setFocus();
         QTest::keyClick(FocusTarget(d), Qt::Key_Return);
       },
       IDOK},
      {"window close", [](ProbeDialog& d) { d.close(); }, IDCANCEL},
      {"system close command", [](ProbeDialog& d) { d.SendSysCommand(SC_CLOSE | 0x2); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    ProbeDialog& dialog = Make();
    QTimer::singleShot(0, &dialog, [&] {
      static_cast<QPushButton*>(dialog.GetDlgItem(kRun))->click();
      emit static_cast<LinkLabel*>(dialog.GetDlgItem(kLink))->linkActivated(QStringLiteral("0"));
      c.act(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.how;
    EXPECT_FALSE(dialog.isVisible()) << c.how;
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls", "run", "run done",
                                                    "link 53 0"}))
        << c.how;
  }
}

// Holding Enter after a run: the key's repeats must not press the focused button again.
TEST_F(DialogBaseTest, AutoRepeatedEnterOrSpaceNeverPressesAButton) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.GetDlgItem(kRun)->setFocus();
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(FocusTarget(dialog), &press);
    QCoreApplication::sendEvent(FocusTarget(dialog), &release);
  }
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls"}));
  EXPECT_FALSE(dialog.HasEnded());
  // A fresh press still works.
  QTest::keyClick(FocusTarget(dialog), Qt::Key_Return);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"init with controls", "run", "run done"}));
}

TEST_F(DialogBaseTest, KeyboardHandlingIsOffWhileARunningHandlerDispatchesEvents) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.GetDlgItem(kOk)->setFocus();
  bool keyboard_during_run = true;
  dialog.during_run = [&] {
    QWidget* focus = FocusTarget(dialog);
    QTimer::singleShot(0, &dialog, [&] { keyboard_during_run = dialog.KeyboardHandlingEnabled(); });
    for (int key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Right}) {
      PostKey(focus, key);
      dialog.DispatchPendingMessages();
    }
  };
  static_cast<QPushButton*>(dialog.GetDlgItem(kRun))->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.HasEnded());
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kOk));  // Tab and the arrow did nothing
  EXPECT_FALSE(keyboard_during_run);
  EXPECT_TRUE(dialog.KeyboardHandlingEnabled());
  // Outside the run the same keys work again.
  QTest::keyClick(FocusTarget(dialog), Qt::Key_Tab);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kRun));
  QTest::keyClick(FocusTarget(dialog), Qt::Key_Escape);
  EXPECT_TRUE(dialog.HasEnded());
  EXPECT_EQ(dialog.EndResult(), IDCANCEL);
}

TEST_F(DialogBaseTest, AnEndAskedForDuringAHandlerWaitsUntilTheHandlerReturns) {
  ProbeDialog& dialog = Make();
  bool visible_after_request = false;
  bool ended_after_request = true;
  dialog.during_run = [&] {
    // The window manager's close request reaches the dialog through the handler's loop.
    QCoreApplication::postEvent(&dialog, new QCloseEvent());
    dialog.DispatchPendingMessages();
    visible_after_request = dialog.isVisible();
    ended_after_request = dialog.HasEnded();
    dialog.log.push_back("reported");
  };
  QTimer::singleShot(0, &dialog, [&] { static_cast<QPushButton*>(dialog.GetDlgItem(kRun))->click(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(visible_after_request);
  EXPECT_FALSE(ended_after_request);
  EXPECT_EQ(dialog.log.back(), "run done");
  EXPECT_EQ(dialog.log[dialog.log.size() - 2], "reported");
}

TEST_F(DialogBaseTest, EndingDuringInitialisationNeverShowsTheWindow) {
  ProbeDialog& dialog = Make();
  dialog.init = [&] {
    dialog.EndDialog(7);
    return false;
  };
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_EQ(dialog.shows, 0);
  EXPECT_FALSE(dialog.RequestedExitStatus().has_value());
}

TEST_F(DialogBaseTest, TimersTickByIdUntilKilled) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  dialog.SetTimer(1234, 0);
  dialog.SetTimer(7, 0);
  dialog.SetTimer(7, 0);  // setting a running id again replaces it
  dialog.DispatchPendingMessages();
  EXPECT_EQ(std::count(dialog.timer_ticks.begin(), dialog.timer_ticks.end(), 7u), 1);
  EXPECT_EQ(std::count(dialog.timer_ticks.begin(), dialog.timer_ticks.end(), 1234u), 1);
  dialog.KillTimer(1234);
  dialog.KillTimer(99);  // never set: nothing happens
  dialog.timer_ticks.clear();
  dialog.DispatchPendingMessages();
  EXPECT_EQ(dialog.timer_ticks, std::vector<std::uint32_t>{7});
}

TEST_F(DialogBaseTest, TheSystemMenuExistsOnlyWithItsStyleAndSendsItsCommands) {
  ProbeDialog& plain = Make();
  ASSERT_TRUE(plain.Create());
  EXPECT_EQ(plain.GetSystemMenu(), nullptr);
  EXPECT_EQ(plain.CreateSystemContextMenu(&plain), nullptr);

  resources_.dialogs[kTemplate] = TestTemplate(WS_SYSMENU);
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  SystemMenu* menu = dialog.GetSystemMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(dialog.CreateSystemContextMenu(&dialog), nullptr);  // nothing added yet
  menu->AppendSeparator();
  menu->AppendItem(0x10, u"About (&A)...");
  QMenu* context = dialog.CreateSystemContextMenu(&dialog);
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->actions().size(), 2);
  EXPECT_TRUE(context->actions()[0]->isSeparator());
  EXPECT_EQ(context->actions()[1]->text(), QStringLiteral("About (&A)..."));
  EXPECT_EQ(context->actions()[1]->data().toUInt(), 0x10u);
  dialog.SendSysCommand(context->actions()[1]->data().toUInt());
  EXPECT_EQ(dialog.sys_commands, std::vector<std::uint32_t>{0x10});
  EXPECT_FALSE(dialog.HasEnded());
}

TEST_F(DialogBaseTest, ArrowKeysMoveTheFocusWithinAGroupOnly) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QWidget* ok = dialog.GetDlgItem(kOk);
  dialog.GetDlgItem(kOther)->setFocus();
  QTest::keyClick(dialog.GetDlgItem(kOther), Qt::Key_Down);  // wraps to the group's first
  EXPECT_EQ(dialog.focusWidget(), ok);
  QTest::keyClick(ok, Qt::Key_Up);  // back to the last focusable control of the group
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kOther));
  QTest::keyClick(dialog.GetDlgItem(kOther), Qt::Key_Left);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kRun));
}

TEST_F(DialogBaseTest, AControlDisabledWithTheFocusGetsItBackWhenEnabled) {
  ProbeDialog& dialog = Make();
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QWidget* ok = dialog.GetDlgItem(kOk);
  ok->setFocus();
  dialog.EnableDlgItem(kRun, false);
  dialog.EnableDlgItem(kOk, false);
  EXPECT_NE(dialog.focusWidget(), ok);
  dialog.EnableDlgItem(kRun, true);
  dialog.EnableDlgItem(kOk, true);
  EXPECT_EQ(dialog.focusWidget(), ok);
}

}  // namespace
}  // namespace vlx
