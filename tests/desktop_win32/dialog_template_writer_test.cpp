/*
 * Tests the dialog template writer by writing a template to bytes and parsing them back with
 * ParseDialogTemplate, so each check looks at what the reader accepts rather than at raw bytes.
 * MainLikeDialog builds the shared starting template, an extended dialog with a push button and a
 * SYSLINK control. Each test changes part of that template, writes it with a set of style bits to
 * clear, and compares the parsed result.
 */
#include "platform/win32/dialog_template_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/dialog_template_parser.h"

namespace vlx {
namespace {

// Builds a fresh template on each call, so a test can edit its copy without affecting the other
// tests.
DialogTemplate MainLikeDialog() {
  DialogTemplate dialog;
  dialog.extended = true;
  dialog.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
  dialog.cx = 231;
  dialog.cy = 112;
  dialog.caption = u"タイトル";
  dialog.point_size = 9;
  dialog.charset = 1;
  dialog.typeface = u"MS UI Gothic";
  DialogControl button;
  button.id = 1000;
  button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  button.class_name = u"Button";
  button.text.text = u"アップデート";
  DialogControl link;
  link.id = 1002;
  link.style = WS_CHILD | WS_VISIBLE | LWS_RIGHT;
  link.class_name = u"SYSLINK";
  link.text.text = u"<a>バージョン</a>";
  dialog.controls = {button, link};
  return dialog;
}

// The written bytes read back by the program's own reader: what the system gets is what was
// accepted.
DialogTemplate ReadBack(const std::vector<std::uint8_t>& bytes) {
  // On a parse failure the test is marked failed but carries on with an empty template, so a later
  // ASSERT_EQ on the control count stops it instead of value() throwing.
  const std::optional<DialogTemplate> parsed = ParseDialogTemplate(bytes);
  EXPECT_TRUE(parsed.has_value());
  return parsed.value_or(DialogTemplate{});
}

TEST(DialogTemplateWriter, RoundTripsTheShownControlsAndClearsTheAskedStyle) {
  const DialogTemplate dialog = MainLikeDialog();
  // The second argument names style bits to clear: with WS_VISIBLE asked off, the style comes back
  // without it and every other field must survive unchanged.
  const DialogTemplate back = ReadBack(WriteDialogTemplate(dialog, WS_VISIBLE));
  EXPECT_EQ(back.style, dialog.style & ~WS_VISIBLE);
  EXPECT_EQ(back.caption, dialog.caption);
  EXPECT_EQ(back.typeface, dialog.typeface);
  EXPECT_EQ(back.point_size, 9);
  ASSERT_EQ(back.controls.size(), 2u);
  EXPECT_EQ(back.controls[0].class_name, u"Button");
  EXPECT_EQ(back.controls[0].text.text, u"アップデート");
  EXPECT_EQ(back.controls[1].class_name, u"SYSLINK");
  EXPECT_EQ(back.controls[1].text.text, u"<a>バージョン</a>");
  EXPECT_EQ(back.controls[1].id, 1002u);
}

TEST(DialogTemplateWriter, WhatWouldMakeTheSystemLoadOrRunSomethingBecomesAnEmptyStatic) {
  struct Case {
    const char* what;
    std::u16string class_name;
    std::uint32_t style;
    NameOrOrdinal text;
    std::u16string want_class;
    std::uint32_t want_type;
  };
  NameOrOrdinal icon_ordinal;
  icon_ordinal.ordinal = 128;
  NameOrOrdinal bitmap_name;
  bitmap_name.text = u"PICTURE";
  // Each case gives a control's input class, style and text, and the class and control type (the
  // low four style bits, as compared below) expected back.
  const std::vector<Case> cases = {
      {"an unknown class", u"RichEdit20W", WS_CHILD | WS_VISIBLE | 0x4u, {}, u"Static", SS_LEFT},
      {"a bitmap static", u"Static", WS_CHILD | WS_VISIBLE | kStaticBitmap, bitmap_name, u"Static", SS_LEFT},
      {"an owner-drawn static", u"Static", WS_CHILD | kStaticOwnerDraw, {}, u"Static", SS_LEFT},
      {"an icon static keeps its type, not its resource", u"Static", WS_CHILD | SS_ICON, icon_ordinal, u"Static",
       SS_ICON},
      {"an owner-drawn button is a push button", u"Button", WS_CHILD | 0xBu, {}, u"Button", BS_PUSHBUTTON},
      {"a default push button stays one", u"button", WS_CHILD | BS_DEFPUSHBUTTON, {}, u"Button", BS_DEFPUSHBUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogTemplate dialog = MainLikeDialog();
    DialogControl control;
    control.id = 7;
    control.style = c.style;
    control.class_name = c.class_name;
    control.text = c.text;
    // Creation data is set on every case and must come back empty, as must the text, even where
    // the class and type are kept.
    control.creation_data = {1, 2, 3, 4};
    dialog.controls = {control};
    const DialogTemplate back = ReadBack(WriteDialogTemplate(dialog, 0));
    ASSERT_EQ(back.controls.size(), 1u);
    EXPECT_EQ(back.controls[0].class_name, c.want_class);
    EXPECT_EQ(back.controls[0].style & 0xFu, c.want_type & 0xFu);
    EXPECT_TRUE(back.controls[0].text.empty());
    EXPECT_TRUE(back.controls[0].creation_data.empty());
  }
}

TEST(DialogTemplateWriter, LeavesOutMenuAndWindowClassAndStopsTextsAtTheirEnd) {
  DialogTemplate dialog = MainLikeDialog();
  dialog.menu.ordinal = 5;
  dialog.window_class.text = u"OtherClass";
  dialog.style |= WS_CHILD;
  // The caption has an embedded NUL and a length of 5, so it must read back as "ab".
  dialog.caption = std::u16string(u"ab\0cd", 5);
  const DialogTemplate back = ReadBack(WriteDialogTemplate(dialog, 0));
  EXPECT_TRUE(back.menu.empty());
  EXPECT_TRUE(back.window_class.empty());
  EXPECT_EQ(back.style & WS_CHILD, 0u);
  EXPECT_NE(back.style & WS_POPUP, 0u);
  EXPECT_EQ(back.caption, u"ab");
}

}  // namespace
}  // namespace vlx
