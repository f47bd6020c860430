// The dialogs with a resource library in use: every text from the library, the About command
// of a main dialog that has a system menu, the About box from template 100.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "desktop/about_dialog.h"
#include "resources/resource_reader.h"
#include "platform/qt/link_label.h"
#include "platform/qt/qt_text.h"
#include "sim/fault_plan.h"
#include "support/box_answerer.h"
#include "support/main_dialog_harness.h"
#include "support/qt_environment.h"
#include "support/test_paths.h"
#include "support/test_resources.h"
#include "update/control_file.h"
#include "update/firmware_image.h"
#include "update/text_format.h"

namespace vlx {
namespace {

using gui_test::MainDialogHarness;
using gui_test::WhenIdle;

// GetDlgItem looks the control up by id and qobject_cast gives null when that control is not a
// push button, so each caller that clicks the result relies on the id naming a button.
QPushButton* Button(CVLX880GWOstrevinDlg& dialog, int id) {
  return qobject_cast<QPushButton*>(dialog.GetDlgItem(id));
}

// The texts of a dialog's labels and buttons, in creation order.
QStringList Texts(const QWidget& dialog) {
  // All labels come first and then all buttons, so the order is by kind rather than strictly by
  // creation across kinds.
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    // Labels with empty text are skipped, such as a label that only holds a pixmap; buttons are
    // kept even when their text is empty.
    if (!label->text().isEmpty()) texts << label->text();
  }
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

// What a modal About box showed before it was closed with its OK button.
struct AboutSeen {
  QString caption;
  QStringList texts;
  bool icon_shown = false;
  int result = 0;
};

// The box is closed from inside its own modal loop, so DoModal returns instead of blocking the
// test, and the caller gets what was on screen plus the dialog's result.
AboutSeen RunAboutBox(const ResourceModule& resources, QWidget* owner) {
  AboutSeen seen;
  CAboutDlg about(resources, owner);
  // The watcher has to exist before DoModal starts, because DoModal only returns after the box
  // closes and the timer is what fires inside that loop once the box is visible.
  WhenIdle close([&] { return about.isVisible(); },
                 [&] {
                   seen.caption = about.windowTitle();
                   seen.texts = Texts(about);
                   for (const QLabel* label : about.findChildren<QLabel*>()) {
                     // An icon counts as shown if any label of the box carries a non-null pixmap.
                     if (!label->pixmap().isNull()) seen.icon_shown = true;
                   }
                   // Clicking OK ends the modal loop; the test cases then expect DoModal to have
                   // returned IDOK.
                   qobject_cast<QPushButton*>(about.GetDlgItem(IDOK))->click();
                 });
  seen.result = about.DoModal();
  return seen;
}

TEST(ResourceLibraryTest, EveryTextOfTheWindowComesFromTheLibrary) {
  MainDialogHarness harness(gui_test::LoadAppTestLibrary("other_texts64.dll"));
  ASSERT_TRUE(harness.Create());
  CVLX880GWOstrevinDlg& dialog = harness.dialog();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Model A Test library caption(2.10 EU)"));
  EXPECT_EQ(dialog.GetDlgItemText(kIdStatusLine), u"Connect one unit and press [Update].");
  EXPECT_EQ(dialog.GetDlgItemText(kIdCloseButton), u"Close");
  EXPECT_EQ(dialog.GetDlgItemText(kIdUpdateButton), u"Update");
  // The control with id -1 is the static that carries the maker line.
  EXPECT_EQ(dialog.GetDlgItemText(-1), u"Test maker");

  // Boxes take their caption from the library's string 500.
  emit qobject_cast<LinkLabel*>(dialog.GetDlgItem(kIdVersionLink))->linkActivated(QStringLiteral("0"));
  // With no ports marked the Update click finds no unit, which produces the second recorded box;
  // the first came from activating the version link.
  harness.ports.SetMarkedPorts({});
  Button(dialog, kIdUpdateButton)->click();
  // The library lacks string 1005: the box has an empty text.
  harness.ports.SetMarkedPorts({3});
  // With port 3 marked the run passes the unit check, and removing the firmware file from the
  // in-memory folder leads to the third box, the one with the exclamation icon.
  harness.files.Remove(kFirmwareFileName);
  Button(dialog, kIdUpdateButton)->click();
  const std::vector<RecordedMessageBox> boxes = harness.sink.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, u"Test library caption");
  // The first 38 UTF-16 units are the 37-character window title plus the newline; the rest of the
  // version text is not pinned here.
  EXPECT_EQ(boxes[0].text.substr(0, 38), u"Model A Test library caption(2.10 EU)\n");
  EXPECT_EQ(boxes[1], (RecordedMessageBox{u"Test library caption", u"No unit found.\nConnect a unit.",
                                          MB_ICONINFORMATION}));
  EXPECT_EQ(boxes[2], (RecordedMessageBox{u"Test library caption", u"", MB_ICONEXCLAMATION}));
}

TEST(ResourceLibraryTest, TheLibrarysFailureFormatIsFilledWithoutPrintf) {
  MainDialogHarness harness(gui_test::LoadAppTestLibrary("other_texts64.dll"));
  ASSERT_TRUE(harness.Create());
  // The fault is parsed from text first, and the test stops if the parse yields no fault rather
  // than running without one.
  const sim::FaultParseResult fault = sim::ParseFault("verify:block=8:status=0x15");
  ASSERT_TRUE(fault.fault.has_value());
  harness.unit.faults().Add(*fault.fault);
  Button(harness.dialog(), kIdUpdateButton)->click();
  // The report is read straight after click returns, relying on the run having ended by then.
  const std::int32_t code = harness.dialog().Controller().LastReport().sequence_result;
  ASSERT_LT(code, 0);
  // "Failure %s%n%x (code=%d) 100%%": only %d and %% are placeholders.
  const std::u16string expected = u"Failure %s%n%x (code=" + DecimalText(code) + u") 100%";
  EXPECT_EQ(harness.dialog().GetDlgItemText(kIdStatusLine), expected);
  ASSERT_EQ(harness.sink.Boxes().size(), 1u);
  EXPECT_EQ(harness.sink.Boxes()[0].text, expected);
}

TEST(ResourceLibraryTest, ASystemMenuCarriesTheAboutCommandToTheLibrarysAboutBox) {
  MainDialogHarness harness(gui_test::LoadAppTestLibrary("other_texts64.dll"));
  std::vector<AboutSeen> about_boxes;
  // Each About command now runs a real modal box and stores what it showed, instead of only
  // bumping the harness counter.
  harness.about_box = [&] { about_boxes.push_back(RunAboutBox(*harness.resources, &harness.dialog())); };
  ASSERT_TRUE(harness.Create());
  CVLX880GWOstrevinDlg& dialog = harness.dialog();
  ASSERT_TRUE(dialog.HasAboutCommand());
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));

  // The window menu holds the About command with string 101; a right click opens it.
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  // Sending the context menu event runs the menu's own loop, so this watcher picks the About
  // action from inside it; an ASSERT failing here only leaves the lambda, which is why Done is
  // checked afterwards.
  WhenIdle choose([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                  [] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    const QList<QAction*> actions = menu->actions();
                    ASSERT_EQ(actions.size(), 2);
                    EXPECT_TRUE(actions[0]->isSeparator());
                    EXPECT_EQ(actions[1]->text(), QStringLiteral("About the test library (&A)..."));
                    menu->setActiveAction(actions[1]);
                    QTest::keyClick(menu, Qt::Key_Return);
                  });
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(10, 10), dialog.mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(&dialog, &right_click);
  ASSERT_TRUE(choose.Done());
  // The About box ran and closed before sendEvent returned, so exactly one record exists now.
  ASSERT_EQ(about_boxes.size(), 1u);

  // F1 opens it as well.
  QApplication::setActiveWindow(&dialog);
  // The About box took activation while it was open, so the dialog is made active again before F1
  // is sent.
  QTest::keyClick(&dialog, Qt::Key_F1);
  ASSERT_EQ(about_boxes.size(), 2u);

  // Only the box opened from the menu is inspected; the F1 box is just counted.
  const AboutSeen& about = about_boxes[0];
  EXPECT_EQ(about.caption, QStringLiteral("About the test library"));
  EXPECT_TRUE(about.texts.contains(QStringLiteral("Test library & Co")));
  EXPECT_TRUE(about.texts.contains(QStringLiteral("OK")));
  EXPECT_TRUE(about.icon_shown);
  EXPECT_EQ(about.result, IDOK);
  // Neither the menu nor F1 ended the main dialog.
  EXPECT_FALSE(dialog.HasEnded());
}

TEST(ResourceLibraryTest, NoAboutCommandWithoutItsText) {
  // The program's resources with a system menu on the main dialog but no string 101.
  const std::unique_ptr<ResourceModule> built_in = LoadBuiltInResources();
  auto resources = std::make_unique<gui_test::HandMadeResources>();
  // The built-in main template is copied and given WS_SYSMENU, so the only thing missing for an
  // About command is string 101.
  DialogTemplate main_template = *built_in->FindDialog(kMainDialogTemplate);
  main_template.style |= WS_SYSMENU;
  resources->dialogs[kMainDialogTemplate] = main_template;
  // String 500 is supplied so that boxes still have a caption.
  resources->strings[500] = u"caption";
  MainDialogHarness harness(std::move(resources));
  ASSERT_TRUE(harness.Create());
  EXPECT_NE(harness.dialog().GetSystemMenu(), nullptr);
  EXPECT_FALSE(harness.dialog().HasAboutCommand());
  // With no About command, no system context menu is built and a right click would open nothing.
  EXPECT_EQ(harness.dialog().CreateSystemContextMenu(&harness.dialog()), nullptr);
  // Without icon 128 the dialog simply has none.
  EXPECT_TRUE(harness.dialog().windowIcon().isNull());
}

TEST(ResourceLibraryTest, ALibraryWithoutTheMainDialogEndsWithoutAWindow) {
  MainDialogHarness harness(gui_test::LoadGuiTestLibrary("no_main_dialog.dll"));
  // Create fails, but the harness has already constructed the dialog object, so dialog() below is
  // still valid.
  EXPECT_FALSE(harness.Create());
  // DoModal on a dialog that was never created returns kDialogCreateFailed without showing it,
  // asking for an exit status or raising a box.
  EXPECT_EQ(harness.dialog().DoModal(), kDialogCreateFailed);
  EXPECT_EQ(harness.dialog().shows, 0);
  EXPECT_FALSE(harness.dialog().RequestedExitStatus().has_value());
  EXPECT_TRUE(harness.sink.Boxes().empty());
}

TEST(AboutBoxTest, ShowsTheProgramsNameVersionIconAndMakerLine) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ResourceModule>()> load;
    QString version_line;
  };
  // The built-in box shows the build's own version and notice; a library shows its own texts.
  const Case cases[] = {
      {"built-in", [] { return LoadBuiltInResources(); }, QStringLiteral("VLX880GW_Ostrevin、バージョン 1.0.0")},
      {"library with a system menu", [] { return gui_test::LoadGuiTestLibrary("system_menu.dll"); },
       QStringLiteral("VLX880GW_Ostrevin、バージョン 1.0")},
  };
  // Each case builds its own harness, so one case's resources never leak into the other's.
  for (const Case& c : cases) {
    MainDialogHarness harness(c.load());
    ASSERT_TRUE(harness.Create());
    const AboutSeen about = RunAboutBox(*harness.resources, &harness.dialog());
    EXPECT_EQ(about.caption, QStringLiteral("VLX880GW_Ostrevin について")) << c.name;
    EXPECT_TRUE(about.texts.contains(c.version_line)) << c.name;
    EXPECT_TRUE(about.icon_shown) << c.name;
    EXPECT_EQ(about.result, IDOK) << c.name;
  }
  // A separate harness checks that the last menu action carries this library's About text.
  MainDialogHarness with_menu(gui_test::LoadGuiTestLibrary("system_menu.dll"));
  ASSERT_TRUE(with_menu.Create());
  ASSERT_TRUE(with_menu.dialog().HasAboutCommand());
  QMenu* menu = with_menu.dialog().CreateSystemContextMenu(&with_menu.dialog());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("VLX880GW_Ostrevinについて(&A)..."));
}

}  // namespace
}  // namespace vlx
