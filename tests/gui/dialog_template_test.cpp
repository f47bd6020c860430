// Dialogs built from templates: control classes, places, styles, tab order, window flags.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/dialog_base.h"
#include "platform/qt/link_label.h"
#include "support/qt_environment.h"
#include "support/test_resources.h"

namespace vlx {
namespace {

using gui_test::HandMadeResources;
using gui_test::MakeControl;
using gui_test::MakeDialog;

// The resource number under which every test in this file stores its template; the bound test adds
// a second template at kTemplate + 1.
constexpr std::uint32_t kTemplate = 300;
// All bits set; read as a signed 32-bit id this is -1, which is how the first test finds the label
// that carries it.
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// The main dialog's layout, written by hand, with classes spelt in several cases.
DialogTemplate MainLikeTemplate() {
  // There is no WS_SYSMENU, so this window gets no close box (see the first window-flags case).
  // DS_MODALFRAME gives it a fixed size, which the placement test checks.
  DialogTemplate dialog = MakeDialog(231, 112, WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  dialog.ex_style = WS_EX_APPWINDOW;
  dialog.caption = u"テンプレートの見出し";
  // The order of this list is the tab order. The close button comes first here although it sits
  // last on screen. Class names appear as "BUTTON", "button", "Static" and "static" so that
  // case-insensitive matching is exercised.
  dialog.controls = {
      MakeControl(u"BUTTON", 1, u"閉じる", BS_DEFPUSHBUTTON | WS_TABSTOP, 174, 90, 50, 15),
      MakeControl(u"button", 1000, u"アップデート", WS_TABSTOP, 7, 7, 70, 27),
      MakeControl(u"MSCTLS_PROGRESS32", 1001, u"", WS_BORDER, 7, 39, 217, 14),
      MakeControl(u"SysLink", 1002, u"<a>バージョン</a>", LWS_RIGHT | WS_TABSTOP, 188, 7, 36, 15),
      MakeControl(u"static", kNoId, u"Kessmor Corporation", WS_GROUP, 7, 94, 78, 11),
      MakeControl(u"Static", 1003, u"---", WS_GROUP, 7, 58, 217, 26),
  };
  return dialog;
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  // Stores the template and an icon group under 128, the number that the SS_ICON control's text
  // refers to, then builds the dialog. EXPECT_TRUE rather than ASSERT_TRUE lets the reference come
  // back even when Create fails.
  DialogBase& Build(const DialogTemplate& dialog) {
    resources_.dialogs[kTemplate] = dialog;
    resources_.icons[128] = gui_test::ProgramIconGroup();
    // Assigning to dialog_ destroys any dialog from an earlier Build, as happens in the
    // window-flags loop.
    dialog_ = std::make_unique<DialogBase>(resources_, kTemplate);
    EXPECT_TRUE(dialog_->Create());
    return *dialog_;
  }

  HandMadeResources resources_;
  std::unique_ptr<DialogBase> dialog_;
};

TEST_F(DialogTemplateTest, MakesTheWidgetOfEachClassWhateverItsCase) {
  DialogBase& dialog = Build(MainLikeTemplate());
  // qobject_cast yields null for a widget of another class, so the ASSERT_NEs below check which
  // widget each template class produced.
  auto* close = qobject_cast<QPushButton*>(dialog.GetDlgItem(1));
  auto* update = qobject_cast<QPushButton*>(dialog.GetDlgItem(1000));
  auto* bar = qobject_cast<QProgressBar*>(dialog.GetDlgItem(1001));
  auto* link = qobject_cast<LinkLabel*>(dialog.GetDlgItem(1002));
  auto* status = qobject_cast<QLabel*>(dialog.GetDlgItem(1003));
  ASSERT_NE(close, nullptr);
  ASSERT_NE(update, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(link, nullptr);
  ASSERT_NE(status, nullptr);
  // Only the control with BS_DEFPUSHBUTTON becomes the default button.
  EXPECT_TRUE(close->isDefault());
  EXPECT_FALSE(update->isDefault());
  EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
  // A progress control starts at 0 on a 0..100 range and shows no percentage text.
  EXPECT_FALSE(bar->isTextVisible());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(dialog.GetDlgItemText(1003), u"---");
  // Statics wrap and start at the top left, as dialog statics do.
  EXPECT_TRUE(status->wordWrap());
  EXPECT_EQ(status->alignment(), Qt::AlignLeft | Qt::AlignTop);
  // The vertical bits are masked off, so only LWS_RIGHT's effect on horizontal alignment is
  // checked.
  EXPECT_EQ(link->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // The label without an id is found as -1.
  EXPECT_EQ(dialog.GetDlgItemText(-1), u"Kessmor Corporation");
  // An id that no control has gives nullptr, not a placeholder.
  EXPECT_EQ(dialog.GetDlgItem(4242), nullptr);
}

TEST_F(DialogTemplateTest, PlacesControlsInDialogUnitsOfTheTemplateFont) {
  DialogBase& dialog = Build(MainLikeTemplate());
  const DialogBaseUnits units = dialog.BaseUnits();
  ASSERT_GT(units.x, 0);
  // Dialog units scale x by units.x/4 and y by units.y/8. With units {7, 15}, for example, 231*7/4
  // = 404.25 rounds to 404 and 112*15/8 = 210.
  EXPECT_EQ(dialog.size(), QSize(MulDiv(231, units.x, 4), MulDiv(112, units.y, 8)));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // a modal frame: fixed size
  EXPECT_EQ(dialog.GetDlgItem(1)->geometry(), MapDialogRect(units, 174, 90, 50, 15));
  EXPECT_EQ(dialog.GetDlgItem(1001)->geometry(), MapDialogRect(units, 7, 39, 217, 14));
  EXPECT_EQ(dialog.GetDlgItem(1003)->geometry(), MapDialogRect(units, 7, 58, 217, 26));
  // Every control lies inside the dialog.
  for (int id : {1, 1000, 1001, 1002, 1003}) {
    EXPECT_TRUE(dialog.rect().contains(dialog.GetDlgItem(id)->geometry())) << id;
  }
}

TEST_F(DialogTemplateTest, TabOrderIsTemplateOrderAndOnlyTabStopsTakeTheKeyboardFocus) {
  DialogBase& dialog = Build(MainLikeTemplate());
  QWidget* close = dialog.GetDlgItem(1);
  QWidget* update = dialog.GetDlgItem(1000);
  QWidget* link = dialog.GetDlgItem(1002);
  // The next control that Tab reaches.
  const auto next_tab_stop = [](QWidget* from) {
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    return next;
  };
  // The close button lies last on screen but comes first in the template.
  EXPECT_EQ(next_tab_stop(close), update);
  EXPECT_EQ(next_tab_stop(update), link);
  EXPECT_EQ(next_tab_stop(link), close);
  EXPECT_EQ(dialog.GetDlgItem(1001)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(dialog.GetDlgItem(1003)->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus);
  // OnInitDialog's true gives the focus to the first tab stop.
  EXPECT_EQ(dialog.focusWidget(), close);
}

TEST_F(DialogTemplateTest, HonoursVisibleDisabledBorderAndPrefixStyles) {
  DialogTemplate dialog = MakeDialog(200, 100, WS_POPUP | WS_CAPTION);
  dialog.controls = {
      MakeControl(u"Button", 10, u"&Go", WS_TABSTOP | WS_DISABLED, 5, 5, 50, 14),
      MakeControl(u"Static", 11, u"A && B &C", 0, 5, 25, 100, 8),
      MakeControl(u"Static", 12, u"A && B &C", SS_NOPREFIX | WS_BORDER, 5, 35, 100, 8),
      MakeControl(u"Static", 13, u"hidden", 0, 5, 45, 100, 8),
      MakeControl(u"Static", 14, u"", SS_ICON, 120, 5, 21, 20),
  };
  // controls[3] is id 13. Whatever visibility MakeControl gives it, it is built here without
  // WS_VISIBLE.
  dialog.controls[3].style &= ~WS_VISIBLE;
  // The SS_ICON control's text becomes a reference to resource 128, the icon group that Build
  // registers.
  dialog.controls[4].text = {128, {}};
  DialogBase& built = Build(dialog);
  // Showing the dialog is needed for isVisible() to reflect each control's own style; before that
  // every child reports false.
  built.show();
  EXPECT_FALSE(built.GetDlgItem(10)->isEnabled());
  EXPECT_EQ(built.GetDlgItemText(10), u"&Go");  // a button's mnemonic stays a mnemonic
  // A static turns "&&" into "&" and drops a lone "&": "A && B &C" becomes "A & B C". SS_NOPREFIX
  // on id 12 keeps the text as written.
  EXPECT_EQ(built.GetDlgItemText(11), u"A & B C");
  EXPECT_EQ(built.GetDlgItemText(12), u"A && B &C");
  EXPECT_EQ(static_cast<QLabel*>(built.GetDlgItem(11))->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(static_cast<QLabel*>(built.GetDlgItem(12))->frameShape(), QFrame::Box);
  EXPECT_FALSE(built.GetDlgItem(13)->isVisible());
  EXPECT_TRUE(built.GetDlgItem(12)->isVisible());
  // An icon control shows the icon at its own size.
  auto* icon = static_cast<QLabel*>(built.GetDlgItem(14));
  EXPECT_FALSE(icon->pixmap().isNull());
  // The icon keeps its 32x32 size instead of the template's 21x20 dialog units; only its top-left
  // corner comes from the template.
  EXPECT_EQ(icon->size(), QSize(32, 32));
  EXPECT_EQ(icon->pos(), MapDialogRect(built.BaseUnits(), 120, 5, 21, 20).topLeft());
  // No disabled control takes the first focus.
  EXPECT_EQ(built.focusWidget(), nullptr);
}

TEST_F(DialogTemplateTest, UnknownClassesBecomeInertPlaceholders) {
  DialogTemplate dialog = MakeDialog(200, 100, WS_POPUP | WS_CAPTION);
  dialog.controls = {MakeControl(u"Edit", 20, u"text", WS_TABSTOP, 5, 5, 80, 12),
                     MakeControl(u"Button", 21, u"OK", WS_TABSTOP, 5, 25, 50, 14)};
  DialogBase& built = Build(dialog);
  // "Edit" has no mapping. It still gets a widget at its template rectangle, but one without text
  // or focus, so the focus passes to OK.
  QWidget* placeholder = built.GetDlgItem(20);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->geometry(), MapDialogRect(built.BaseUnits(), 5, 5, 80, 12));
  EXPECT_EQ(placeholder->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(built.GetDlgItemText(20), u"");
  EXPECT_EQ(built.focusWidget(), built.GetDlgItem(21));
}

TEST_F(DialogTemplateTest, WindowFlagsFollowSystemMenuAndAppWindowStyles) {
  struct Case {
    std::uint32_t style;
    std::uint32_t ex_style;
    bool close_box;
    Qt::WindowType type;
  };
  // No system menu gives no close box. A system menu without WS_EX_APPWINDOW gives a Qt::Dialog.
  // WS_EX_APPWINDOW gives a top-level Qt::Window.
  const Case cases[] = {
      {WS_POPUP | WS_CAPTION | DS_MODALFRAME, WS_EX_APPWINDOW, false, Qt::Window},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, true, Qt::Dialog},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_APPWINDOW, true, Qt::Window},
  };
  for (const Case& c : cases) {
    DialogTemplate dialog = MakeDialog(100, 50, c.style);
    dialog.ex_style = c.ex_style;
    // "[*]" is Qt's placeholder for a modified window; the check below confirms it stays literal
    // text.
    dialog.caption = u"Caption [*] kept";
    DialogBase& built = Build(dialog);
    const Qt::WindowFlags flags = built.windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close_box) << c.style;
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.close_box) << c.style;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(built.windowType(), c.type);
    EXPECT_EQ(built.HasSystemMenu(), c.close_box);
    // winId() creates the native window, so windowHandle() is non-null and carries the title the
    // desktop sees.
    built.winId();  // the window as the desktop gets it: "[*]" is text, not Qt's mark
    EXPECT_EQ(built.windowHandle()->title(), QStringLiteral("Caption [*] kept"));
  }
}

// Each anchor, in any case and with any attributes, becomes href="0", "1", … in order of
// appearance. All other markup is escaped, and an anchor left open is closed at the end.
TEST(LinkMarkupTest, TurnsAnchorsIntoNumberedLinksAndEscapesTheRest) {
  struct Case {
    const char16_t* markup;
    const char16_t* html;
  };
  const Case cases[] = {
      {u"<a>バージョン</a>", u"<a href=\"0\">バージョン</a>"},
      {u"a < b <A HREF=\"x\">go</A> & <a id=\"2\">two</a>!",
       u"a &lt; b <a href=\"0\">go</a> &amp; <a href=\"1\">two</a>!"},
      {u"no links <abbr>", u"no links &lt;abbr&gt;"},
      {u"<a>never closed", u"<a href=\"0\">never closed</a>"},
      {u"<a><b>bold?</b></a>", u"<a href=\"0\">&lt;b&gt;bold?&lt;/b&gt;</a>"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkMarkupToRichText(QString::fromUtf16(c.markup)), QString::fromUtf16(c.html))
        << QString::fromUtf16(c.markup).toStdString();
  }
}

TEST(LinkLabelTest, ReportsTheIndexOfTheActivatedLink) {
  LinkLabel label(QStringLiteral("<a>one</a> and <a>two</a>"), true, nullptr);
  QSignalSpy spy(&label, &LinkLabel::LinkClicked);
  // Emitting linkActivated with "1" stands for a click on the second link; LinkClicked passes that
  // index on as an int.
  emit label.linkActivated(QStringLiteral("1"));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(label.textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
  // External opening is off, so the numeric hrefs are never treated as URLs.
  EXPECT_FALSE(label.openExternalLinks());
}

}  // namespace
}  // namespace vlx

namespace vlx {
namespace {

// Dialog units grow with the template's font: within the parser's bounds, a huge font still
// asks for a window of gigabytes. Such a window is never made, and the reason is given.
TEST(DialogWindowBoundTest, AWindowBeyondAScreenIsNotMade) {
  HandMadeResources resources;
  DialogTemplate huge_font = MakeDialog(2000, 2000, WS_POPUP | WS_CAPTION | DS_SETFONT);
  // Scales the template font so far up that 2000 dialog units exceed the 8192-pixel limit that the
  // failure text names.
  huge_font.point_size = 9000;
  resources.dialogs[kTemplate] = huge_font;
  DialogBase refused(resources, kTemplate);
  EXPECT_FALSE(refused.Create());
  // After a failed Create, DoModal returns kDialogCreateFailed instead of showing anything.
  EXPECT_EQ(refused.DoModal(), kDialogCreateFailed);
  EXPECT_NE(refused.CreateFailure().find("more than a screen shows (at most 8192)"), std::string::npos)
      << refused.CreateFailure();

  // The same size with the default point size stays within kMaxWindowPixels and is built.
  resources.dialogs[kTemplate + 1] = MakeDialog(2000, 2000, WS_POPUP | WS_CAPTION | DS_SETFONT);
  DialogBase accepted(resources, kTemplate + 1);
  EXPECT_TRUE(accepted.Create());
  EXPECT_TRUE(accepted.CreateFailure().empty());
  EXPECT_LE(accepted.width(), kMaxWindowPixels);
}

}  // namespace
}  // namespace vlx
