// The main dialog on real widgets against the simulated unit: the idle window, update runs
// with their status texts, buttons, bar and boxes, the early ends, the version message and a
// close request during a run.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/qt/dialog_units.h"
#include "platform/qt/link_label.h"
#include "platform/qt/qt_text.h"
#include "sim/fault_plan.h"
#include "support/box_answerer.h"
#include "support/main_dialog_harness.h"
#include "support/qt_environment.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/string_ids.h"
#include "update/text_format.h"

namespace vlx {
namespace {

using gui_test::BoxAnswerer;
using gui_test::MainDialogHarness;
using gui_test::TestMainDialog;
using gui_test::WhenIdle;

// An open refused as when another program holds the port.
PortResult PortBusy() { return PortResult::Failed(PortFailure::kBusy, EBUSY); }

// The caption of every message box the main dialog shows in these tests.
constexpr char16_t kCaption[] = u"RFモジュール ファームウェアアップデート";
// The window title that the harness's default control file produces, which is also the first line
// of the version message.
constexpr char16_t kModelATitle[] = u"Model A RFモジュール ファームウェアアップデート(2.10 EU)";

QPushButton* Button(CVLX880GWOstrevinDlg& dialog, int id) {
  return qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
}
// Reads the progress bar's current position.
int BarValue(CVLX880GWOstrevinDlg& dialog) {
  return qobject_cast<QProgressBar*>(dialog.GetDlgItem(kIdProgressBar))->value();
}
// Parses a fault description and adds it to the simulated unit; a parse error is printed with the
// failed assertion.
void AddFault(MainDialogHarness& harness, const char* text) {
  const sim::FaultParseResult parsed = sim::ParseFault(text);
  ASSERT_TRUE(parsed.fault.has_value()) << parsed.error;
  harness.unit.faults().Add(*parsed.fault);
}

// What the window shows at one moment.
struct Snapshot {
  std::u16string status;
  bool update_enabled = false;
  bool close_enabled = false;
  int bar = -1;
  bool timer = false;
};
// Reads all five values in one call, so each snapshot reflects a single moment.
Snapshot Take(CVLX880GWOstrevinDlg& dialog) {
  return {dialog.GetDlgItemText(kIdStatusLine), Button(dialog, kIdUpdateButton)->isEnabled(),
          Button(dialog, kIdCloseButton)->isEnabled(), BarValue(dialog),
          dialog.IsTimerRunning(kProgressTimerId)};
}

TEST(MainDialogIdleTest, TitleShowsTitleVersionAndRegionOfTheControlFile) {
  struct Case {
    const char* control_file;
    const char16_t* title;
    std::int32_t step_total;
  };
  // The text between the title and the parentheses appears only when a #T# line exists, even an
  // empty one. The parentheses hold the #V# and #D# values separated by a space, with "[*]" kept
  // as plain text.
  const Case cases[] = {
      {gui_test::kModelAControlFile, kModelATitle, 68},
      {"", u"( )", 4},  // no tag at all
      {"#T# Model A\n#S# x\n#E# 32\n", u"Model A RFモジュール ファームウェアアップデート( )", 70},
      {"#T#\n#V# [*]\n#D# JP\n", u" RFモジュール ファームウェアアップデート([*] JP)", 4},
  };
  for (const Case& c : cases) {
    MainDialogHarness harness;
    harness.files.Put(kControlFileName, std::string_view(c.control_file));
    ASSERT_TRUE(harness.Create());
    TestMainDialog& dialog = harness.dialog();
    dialog.winId();  // the window as the desktop gets it
    EXPECT_EQ(dialog.windowHandle()->title(), QString::fromUtf16(c.title)) << c.control_file;
    // step_total is derived from the control file; it is 68 for the default file, and the run
    // tests rely on that figure.
    EXPECT_EQ(dialog.State().step_total, c.step_total) << c.control_file;
    EXPECT_TRUE(harness.sink.Boxes().empty());
  }
}

TEST(MainDialogIdleTest, WaitsWithThePromptAnEmptyBarAndTheFocusOnTheCloseButton) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  const Snapshot idle = Take(dialog);
  EXPECT_EQ(idle.status, u"VLX880GWを１台だけUSB接続して[アップデート]ボタンを押して下さい。");
  EXPECT_TRUE(idle.update_enabled);
  EXPECT_TRUE(idle.close_enabled);
  EXPECT_EQ(idle.bar, 0);
  EXPECT_FALSE(idle.timer);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kIdCloseButton));
  EXPECT_TRUE(Button(dialog, kIdCloseButton)->isDefault());
  EXPECT_FALSE(dialog.windowIcon().isNull());
  // Template 102 has no system menu: no close box, no About command.
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(dialog.HasAboutCommand());
  EXPECT_EQ(dialog.GetSystemMenu(), nullptr);
  // The controls stand where the template puts them.
  const DialogBaseUnits units = dialog.BaseUnits();
  EXPECT_EQ(dialog.size(), MapDialogSize(units, 231, 112));
  EXPECT_EQ(dialog.GetDlgItem(kIdCloseButton)->geometry(), MapDialogRect(units, 174, 90, 50, 15));
  EXPECT_EQ(dialog.GetDlgItem(kIdUpdateButton)->geometry(), MapDialogRect(units, 7, 7, 70, 27));
  EXPECT_EQ(dialog.GetDlgItem(kIdProgressBar)->geometry(), MapDialogRect(units, 7, 39, 217, 14));
  EXPECT_EQ(dialog.GetDlgItem(kIdVersionLink)->geometry(), MapDialogRect(units, 188, 7, 36, 15));
  EXPECT_EQ(dialog.GetDlgItem(kIdStatusLine)->geometry(), MapDialogRect(units, 7, 58, 217, 26));
  EXPECT_EQ(dialog.GetDlgItemText(-1), u"Kessmor Corporation");
  EXPECT_EQ(Button(dialog, kIdUpdateButton)->text(), QStringLiteral("アップデート"));
  EXPECT_EQ(Button(dialog, kIdCloseButton)->text(), QStringLiteral("閉じる"));
}

// Without a control file, Create fails with exit status 0 after one information box. DoModal then
// returns IDCANCEL at once and never shows the window.
TEST(MainDialogIdleTest, MissingControlFileEndsWithStatusZeroAndNoWindow) {
  MainDialogHarness harness;
  harness.files.Remove(kControlFileName);
  ASSERT_FALSE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  EXPECT_EQ(dialog.RequestedExitStatus(), 0);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);  // returns at once: nothing left to run
  EXPECT_EQ(dialog.shows, 0);
  ASSERT_EQ(harness.sink.Boxes().size(), 1u);
  EXPECT_EQ(harness.sink.Boxes()[0],
            (RecordedMessageBox{kCaption, u"制御ファイルが異常です。", MB_ICONINFORMATION}));
}

TEST(MainDialogRunTest, SuccessfulRunDisablesTheButtonsShowsProgressAndReports) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  // The worker is held at its 20th write, half-way through the blocks.
  harness.ports.HoldWrite(20);
  Snapshot during;
  std::int32_t steps_at_hold = -1;
  int bar_after_tick = -1;
  // The first lambda waits until the worker is held at the write. The second then takes its
  // snapshot of the mid-run state, and ReleaseWrite lets the run continue.
  WhenIdle observe([&] { return harness.ports.HoldingWrite(); },
                   [&] {
                     during = Take(dialog);
                     steps_at_hold = dialog.State().step_counter.load();
                     // Calling OnTimer directly gives exactly one tick, so the bar must equal
                     // ProgressPosition for the step count read just before, out of 68.
                     dialog.OnTimer(kProgressTimerId);  // one tick of the progress timer
                     bar_after_tick = BarValue(dialog);
                     harness.ports.ReleaseWrite();
                   });
  // click() returns only after the run has ended; the snapshot taken right after it already shows
  // the final state.
  Button(dialog, kIdUpdateButton)->click();
  ASSERT_TRUE(observe.Done());

  EXPECT_EQ(during.status, u"アップデート中");
  EXPECT_FALSE(during.update_enabled);
  EXPECT_FALSE(during.close_enabled);
  EXPECT_TRUE(during.timer);
  EXPECT_GT(steps_at_hold, 4);
  EXPECT_EQ(bar_after_tick, ProgressPosition(steps_at_hold, 68));

  const Snapshot after = Take(dialog);
  EXPECT_EQ(after.status, u"アップデート成功");
  EXPECT_TRUE(after.update_enabled);
  EXPECT_TRUE(after.close_enabled);
  // A finished run leaves the bar full, and the dialog stays open for another run.
  EXPECT_EQ(after.bar, 100);
  EXPECT_FALSE(after.timer);
  ASSERT_EQ(harness.sink.Boxes().size(), 1u);
  EXPECT_EQ(harness.sink.Boxes()[0],
            (RecordedMessageBox{kCaption, u"アップデート成功", MB_ICONINFORMATION}));
  EXPECT_EQ(dialog.Controller().LastReport().outcome, RunOutcome::kSucceeded);
  EXPECT_FALSE(dialog.HasEnded());
}

TEST(MainDialogRunTest, FailedRunShowsItsCodeInTheStatusLineAndAWarningBox) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  // A fault in the verify step of block 8 makes the sequence end with a negative code. The status
  // line shows that code in decimal, and the box uses MB_ICONEXCLAMATION.
  AddFault(harness, "verify:block=8:status=0x15");
  TestMainDialog& dialog = harness.dialog();
  Button(dialog, kIdUpdateButton)->click();
  const std::int32_t code = dialog.Controller().LastReport().sequence_result;
  ASSERT_LT(code, 0);
  const std::u16string expected = u"アップデート失敗(code=" + DecimalText(code) + u")";
  const Snapshot after = Take(dialog);
  EXPECT_EQ(after.status, expected);
  EXPECT_EQ(after.bar, 100);
  EXPECT_TRUE(after.update_enabled);
  EXPECT_TRUE(after.close_enabled);
  ASSERT_EQ(harness.sink.Boxes().size(), 1u);
  EXPECT_EQ(harness.sink.Boxes()[0], (RecordedMessageBox{kCaption, expected, MB_ICONEXCLAMATION}));
}

TEST(MainDialogRunTest, EarlyEndsShowTheirMessageAndLeaveTheWindowReady) {
  struct Case {
    const char* name;
    std::function<void(MainDialogHarness&)> arrange;
    std::uint32_t string_id;
    std::uint32_t type;
    bool status_cleared;  // the status line was emptied before the image load
  };
  // FailOpensFrom(n) makes the n-th open and every later one fail. With 2, discovery gets the port
  // but a later open does not; with 1, no open succeeds.
  const Case cases[] = {
      {"no unit", [](MainDialogHarness& h) { h.ports.SetMarkedPorts({}); }, kStrNoUnit,
       MB_ICONINFORMATION, false},
      {"several units", [](MainDialogHarness& h) { h.ports.SetMarkedPorts({3, 7}); },
       kStrSeveralUnits, MB_ICONINFORMATION, false},
      {"open failed", [](MainDialogHarness& h) { h.ports.FailOpensFrom(2, PortBusy()); }, kStrOpenError,
       MB_ICONEXCLAMATION, false},
      // The unit is there, but its port cannot be had: the open error, not "connect a unit".
      {"found but none openable", [](MainDialogHarness& h) { h.ports.FailOpensFrom(1, PortBusy()); },
       kStrOpenError, MB_ICONEXCLAMATION, false},
      {"no serial number", [](MainDialogHarness& h) { AddFault(h, "serial:no-answer"); },
       kStrNoSerialNumber, MB_ICONINFORMATION, false},
      {"other region", [](MainDialogHarness& h) { h.unit.base_unit().SetRegionCode(3); },
       kStrWrongRegion, MB_ICONINFORMATION, false},
      {"no image", [](MainDialogHarness& h) { h.files.Remove(kFirmwareFileName); },
       kStrImageNotLoaded, MB_ICONEXCLAMATION, true},
  };
  for (const Case& c : cases) {
    MainDialogHarness harness;
    ASSERT_TRUE(harness.Create());
    c.arrange(harness);
    TestMainDialog& dialog = harness.dialog();
    const std::u16string prompt = dialog.GetDlgItemText(kIdStatusLine);
    Button(dialog, kIdUpdateButton)->click();
    ASSERT_EQ(harness.sink.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(harness.sink.Boxes()[0],
              (RecordedMessageBox{kCaption, harness.String(c.string_id), c.type}))
        << c.name;
    const Snapshot after = Take(dialog);
    // Only the image case empties the status line, because that happens before the image load.
    // Every other early end leaves the idle prompt in place.
    EXPECT_EQ(after.status, c.status_cleared ? std::u16string() : prompt) << c.name;
    EXPECT_EQ(after.bar, 0) << c.name;
    EXPECT_TRUE(after.update_enabled) << c.name;
    EXPECT_TRUE(after.close_enabled) << c.name;
    EXPECT_FALSE(after.timer) << c.name;
    // Every port opened during the attempt has been closed again.
    EXPECT_EQ(harness.ports.open_ports(), 0u) << c.name;
  }
}

TEST(MainDialogRunTest, VersionLinkShowsTitleAndTheMakersNotice) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  // Activating the link and calling OnVersionLinkClick directly each show the same box, hence the
  // two equal entries below.
  emit qobject_cast<LinkLabel*>(dialog.GetDlgItem(kIdVersionLink))->linkActivated(QStringLiteral("0"));
  std::intptr_t result = 99;
  // result starts at 99 so the check below proves that the handler wrote 0.
  dialog.OnVersionLinkClick(NotifyHeader{kIdVersionLink, NM_CLICK, 0}, &result);
  EXPECT_EQ(result, 0);
  const RecordedMessageBox expected{
      kCaption,
      std::u16string(kModelATitle) + u"\n\nCopyright (C) 2021-2026 Kessmor Corporation",
      MB_ICONINFORMATION};
  EXPECT_EQ(harness.sink.Boxes(), (std::vector<RecordedMessageBox>{expected, expected}));
}

TEST(MainDialogRunTest, KeysDoNothingDuringARunAndTheCloseButtonHasTheFocusAgainAfterIt) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  harness.ports.HoldWrite(5);
  WhenIdle press_keys([&] { return harness.ports.HoldingWrite(); },
                      [&] {
                        // The keys are posted, not sent, so they wait in the queue and are handled
                        // while the run's wait loop pumps events.
                        QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
                        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab}) {
                          QCoreApplication::postEvent(
                              target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
                        }
                        harness.ports.ReleaseWrite();
                      });
  Button(dialog, kIdUpdateButton)->click();
  ASSERT_TRUE(press_keys.Done());
  EXPECT_FALSE(dialog.HasEnded());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.GetDlgItemText(kIdStatusLine), u"アップデート成功");
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kIdCloseButton));
  // Idle again: Enter on the close button ends the dialog.
  QCoreApplication::sendEvent(dialog.focusWidget(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  EXPECT_TRUE(dialog.HasEnded());
  EXPECT_EQ(dialog.EndResult(), IDOK);
}

TEST(MainDialogRunTest, CloseRequestDuringARunEndsTheDialogAfterTheReport) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  harness.ports.HoldWrite(10);
  bool visible_after_request = false;
  std::size_t boxes_when_ended = 99;
  // Records how many boxes exist at the moment the dialog finishes, to show that the report came
  // first.
  QObject::connect(&dialog, &QDialog::finished, [&] { boxes_when_ended = harness.sink.Count(); });
  WhenIdle request_close([&] { return harness.ports.HoldingWrite(); },
                         [&] {
                           // The close request during the run leaves the window visible; it takes
                           // effect only after the report.
                           dialog.close();  // what Alt+F4 sends
                           visible_after_request = dialog.isVisible();
                           harness.ports.ReleaseWrite();
                         });
  // The zero-delay timer queues the click so that it runs inside DoModal's event loop.
  QTimer::singleShot(0, &dialog, [&] { Button(dialog, kIdUpdateButton)->click(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_TRUE(request_close.Done());
  EXPECT_TRUE(visible_after_request);
  EXPECT_EQ(boxes_when_ended, 1u);  // the result was reported before the dialog ended
  ASSERT_EQ(harness.sink.Boxes().size(), 1u);
  EXPECT_EQ(harness.sink.Boxes()[0].text, u"アップデート成功");
  // The unit received its closing code, so the run went to its end despite the close request.
  EXPECT_TRUE(harness.unit.base_unit().closing_code().has_value());  // the run completed
  EXPECT_TRUE(dialog.State().finished.load());
}

TEST(MainDialogRunTest, VersionMessageDuringARunHoldsTheReportUntilItIsClosed) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  dialog.show();
  // Real QMessageBoxes are shown here, and BoxAnswerer records each one and closes it.
  harness.UseQtMessageBoxes();
  harness.ports.HoldWrite(8);
  BoxAnswerer answerer(&dialog);
  std::u16string status_while_version_open;
  // Acts only on the version box. While it is open, the worker is released and events are
  // processed until the run finishes. The status line still shows the in-progress text, so the
  // report waits until the box closes.
  answerer.BeforeClosing([&](QMessageBox& box) {
    if (!box.text().startsWith(QStringLiteral("Model A"))) return;
    // The worker finishes while the version message is open; the report waits for it.
    harness.ports.ReleaseWrite();
    while (!dialog.State().finished.load()) QCoreApplication::processEvents();
    status_while_version_open = dialog.GetDlgItemText(kIdStatusLine);
  });
  WhenIdle click_link([&] { return harness.ports.HoldingWrite(); },
                      [&] {
                        emit qobject_cast<LinkLabel*>(dialog.GetDlgItem(kIdVersionLink))
                            ->linkActivated(QStringLiteral("0"));
                      });
  Button(dialog, kIdUpdateButton)->click();
  ASSERT_TRUE(click_link.Done());
  EXPECT_EQ(status_while_version_open, u"アップデート中");
  ASSERT_EQ(answerer.Boxes().size(), 2u);
  EXPECT_TRUE(answerer.Boxes()[0].text.startsWith(QString::fromUtf16(kModelATitle)));
  EXPECT_EQ(answerer.Boxes()[1].text, QStringLiteral("アップデート成功"));
  EXPECT_EQ(answerer.Boxes()[1].icon, QMessageBox::Information);
  EXPECT_TRUE(answerer.Boxes()[1].owned_by_dialog);
  EXPECT_EQ(dialog.GetDlgItemText(kIdStatusLine), u"アップデート成功");
}

TEST(MainDialogRunTest, TheWorkersOwnBoxIsShownOnTheGuiThreadDuringTheWaitLoop) {
  MainDialogHarness harness;
  ASSERT_TRUE(harness.Create());
  TestMainDialog& dialog = harness.dialog();
  dialog.show();
  harness.UseQtMessageBoxes();
  // Discovery and identification open the port; the worker's own open fails.
  harness.ports.FailOpensFrom(3, PortBusy());
  BoxAnswerer answerer(&dialog);
  Button(dialog, kIdUpdateButton)->click();
  // The worker's open-error box comes first, shown on the GUI thread and owned by the dialog,
  // followed by the failure report.
  ASSERT_EQ(answerer.Boxes().size(), 2u);
  EXPECT_EQ(answerer.Boxes()[0].text, QStringLiteral("USBオープンエラー"));
  EXPECT_EQ(answerer.Boxes()[0].icon, QMessageBox::Warning);
  EXPECT_EQ(answerer.Boxes()[0].caption, QString::fromUtf16(kCaption));
  EXPECT_TRUE(answerer.Boxes()[0].on_gui_thread);
  EXPECT_TRUE(answerer.Boxes()[0].owned_by_dialog);
  // The failed worker open ends the sequence with code -4.
  EXPECT_EQ(answerer.Boxes()[1].text, QStringLiteral("アップデート失敗(code=-4)"));
  EXPECT_EQ(answerer.Boxes()[1].icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace vlx
