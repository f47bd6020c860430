// Dialog templates written by hand, byte by byte, in both forms: the fields the compiled
// resource scripts never exercise (menus and classes by name or number, item alignment after
// odd-length texts, creation data, classes of every predefined number), and templates that
// end too early.
#include <gtest/gtest.h>

#include <string>

#include "resources/dialog_template_parser.h"
#include "support/resource_test_files.h"

namespace vlx {
namespace {

using test::Bytes;
using test::PutOrdinal;
using test::PutString16;
using test::PutU16;
using test::PutU32;

void PutItemBox(Bytes& out, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
  for (std::int16_t v : {x, y, cx, cy}) PutU16(out, static_cast<std::uint16_t>(v));
}

// Classic template: a menu by name, a class by number, a font, and one item of each
// predefined class number plus one of a number outside them.
Bytes ClassicTemplate() {
  Bytes out;
  PutU32(out, WS_POPUP | WS_CAPTION | DS_SETFONT);
  PutU32(out, 0x00000100u);  // extended style
  PutU16(out, 7);            // items
  PutItemBox(out, -3, 4, 200, 100);
  PutString16(out, u"MENU1");
  PutOrdinal(out, 0x1234);
  PutString16(out, u"Caption");
  PutU16(out, 8);
  PutString16(out, u"Face");
  const std::u16string texts[] = {u"b", u"ed", u"st", u"lb", u"sb", u"cb", u"x"};
  for (std::uint16_t i = 0; i < 7; ++i) {
    test::PadTo4(out);
    PutU32(out, WS_CHILD | WS_VISIBLE | i);
    PutU32(out, 0);
    PutItemBox(out, static_cast<std::int16_t>(i), 2, 30, -1);
    PutU16(out, static_cast<std::uint16_t>(100 + i));
    PutOrdinal(out, i < 6 ? static_cast<std::uint16_t>(0x80 + i) : 0x99);
    PutString16(out, texts[i]);
    if (i == 1) {
      PutU16(out, 3);  // three bytes of creation data
      out.insert(out.end(), {0xAA, 0xBB, 0xCC});
    } else {
      PutU16(out, 0);
    }
  }
  return out;
}

TEST(DialogTemplateParser, ClassicFormEveryField) {
  const auto dialog = ParseDialogTemplate(ClassicTemplate());
  ASSERT_TRUE(dialog.has_value());
  EXPECT_FALSE(dialog->extended);
  EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | DS_SETFONT);
  EXPECT_EQ(dialog->ex_style, 0x100u);
  EXPECT_EQ(dialog->x, -3);
  EXPECT_EQ(dialog->cy, 100);
  EXPECT_EQ(dialog->menu, (NameOrOrdinal{std::nullopt, u"MENU1"}));
  EXPECT_EQ(dialog->window_class, (NameOrOrdinal{0x1234, u""}));
  EXPECT_EQ(dialog->caption, u"Caption");
  EXPECT_EQ(dialog->point_size, 8);
  EXPECT_EQ(dialog->typeface, u"Face");
  EXPECT_EQ(dialog->weight, 0);
  EXPECT_FALSE(dialog->italic);
  const char16_t* classes[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar",
                               u"ComboBox", u"#153"};
  ASSERT_EQ(dialog->controls.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const DialogControl& control = dialog->controls[i];
    EXPECT_EQ(control.class_name, classes[i]) << i;
    EXPECT_EQ(control.id, 100u + i);
    EXPECT_EQ(control.style, WS_CHILD | WS_VISIBLE | i);
    EXPECT_EQ(control.x, static_cast<std::int16_t>(i));
    EXPECT_EQ(control.cy, -1);
  }
  EXPECT_EQ(dialog->controls[1].creation_data, (Bytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(dialog->controls[6].text.text, u"x");
}

Bytes ExtendedTemplate(std::uint32_t style, std::uint16_t items) {
  Bytes out;
  PutU16(out, 1);
  PutU16(out, 0xFFFF);
  PutU32(out, 77);  // help id
  PutU32(out, WS_EX_APPWINDOW);
  PutU32(out, style);
  PutU16(out, items);
  PutItemBox(out, 0, 0, 50, 40);
  PutU16(out, 0);  // no menu
  PutU16(out, 0);  // no class
  PutString16(out, u"T");
  if (style & DS_SETFONT) {
    PutU16(out, 11);
    PutU16(out, 400);
    out.push_back(0);
    out.push_back(0x80);
    PutString16(out, u"Fnt");
  }
  for (std::uint16_t i = 0; i < items; ++i) {
    test::PadTo4(out);
    PutU32(out, 5);  // help id
    PutU32(out, 0x200);
    PutU32(out, WS_CHILD);
    PutItemBox(out, 1, 2, 3, 4);
    PutU32(out, 0xFFFFFFFFu);
    PutString16(out, u"Custom_Class");
    PutOrdinal(out, 128);
    PutU16(out, 0);
  }
  return out;
}

TEST(DialogTemplateParser, ExtendedFormWithAndWithoutFont) {
  const auto with_font = ParseDialogTemplate(ExtendedTemplate(WS_POPUP | DS_SETFONT, 2));
  ASSERT_TRUE(with_font.has_value());
  EXPECT_TRUE(with_font->extended);
  EXPECT_EQ(with_font->help_id, 77u);
  EXPECT_EQ(with_font->ex_style, WS_EX_APPWINDOW);
  EXPECT_TRUE(with_font->menu.empty());
  EXPECT_TRUE(with_font->window_class.empty());
  EXPECT_EQ(with_font->point_size, 11);
  EXPECT_EQ(with_font->weight, 400);
  EXPECT_EQ(with_font->charset, 0x80);
  EXPECT_EQ(with_font->typeface, u"Fnt");
  ASSERT_EQ(with_font->controls.size(), 2u);
  for (const DialogControl& control : with_font->controls) {
    EXPECT_EQ(control.help_id, 5u);
    EXPECT_EQ(control.ex_style, 0x200u);
    EXPECT_EQ(control.id, 0xFFFFFFFFu);
    EXPECT_EQ(control.class_name, u"Custom_Class");
    EXPECT_EQ(control.text, (NameOrOrdinal{128, u""}));
  }

  const auto without_font = ParseDialogTemplate(ExtendedTemplate(WS_POPUP, 1));
  ASSERT_TRUE(without_font.has_value());
  EXPECT_EQ(without_font->typeface, u"");
  EXPECT_EQ(without_font->point_size, 0);
  ASSERT_EQ(without_font->controls.size(), 1u);
  EXPECT_EQ(without_font->controls[0].class_name, u"Custom_Class");
}

TEST(DialogTemplateParser, TemplatesEndingTooEarlyAreRefused) {
  const Bytes extended = ExtendedTemplate(WS_POPUP | DS_SETFONT, 2);
  const Bytes classic = ClassicTemplate();
  // Every cut of either template: never a partial template, never a read past the cut.
  for (const Bytes* whole : {&extended, &classic}) {
    for (std::size_t cut = 0; cut < whole->size(); ++cut) {
      const Bytes bytes(whole->begin(), whole->begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(ParseDialogTemplate(bytes).has_value()) << "cut at " << cut;
    }
    EXPECT_TRUE(ParseDialogTemplate(*whole).has_value());
  }
  // More items announced than present.
  Bytes more = ExtendedTemplate(WS_POPUP, 1);
  test::SetU16(more, 16, 0xFFFF);
  EXPECT_FALSE(ParseDialogTemplate(more).has_value());
  // Creation data longer than what is left.
  Bytes creation = ExtendedTemplate(WS_POPUP, 1);
  test::SetU16(creation, creation.size() - 2, 0x100);
  EXPECT_FALSE(ParseDialogTemplate(creation).has_value());
}

// Templates a hostile resource library could hold: too many controls, a dialog or a control
// beyond what a screen shows. Each is refused, with a reason a person can act on.
TEST(DialogTemplateParser, TemplatesBeyondWhatAScreenShowsAreRefusedWithTheReason) {
  EXPECT_TRUE(ParseDialogTemplate(ExtendedTemplate(WS_POPUP, kMaxDialogControls)).has_value());
  const Bytes too_many = ExtendedTemplate(WS_POPUP, kMaxDialogControls + 1);
  EXPECT_FALSE(ParseDialogTemplate(too_many).has_value());
  EXPECT_EQ(DialogTemplateProblem(too_many), "it lists 1025 controls; at most 1024 are accepted");
  // 32000 announced, one present: refused by the count before anything is read.
  Bytes announced = ExtendedTemplate(WS_POPUP, 1);
  test::SetU16(announced, 16, 32000);
  EXPECT_EQ(DialogTemplateProblem(announced), "it lists 32000 controls; at most 1024 are accepted");
  Bytes short_of_items = ExtendedTemplate(WS_POPUP, 1);
  test::SetU16(short_of_items, 16, 3);
  EXPECT_EQ(DialogTemplateProblem(short_of_items), "it is cut short: it lists 3 controls and holds 1");
  EXPECT_EQ(DialogTemplateProblem({}), "it is empty");

  struct Case {
    std::size_t offset;  // in the extended template: 22 cx, 24 cy of the dialog; 48.. the first control
    std::int16_t value;
    bool accepted;
  };
  // The first control's box: x at 48, y 50, cx 52, cy 54 (after the 34 header bytes, the
  // alignment, its help id and both styles).
  const Bytes base = ExtendedTemplate(WS_POPUP, 1);
  ASSERT_EQ(test::GetU16(base, 22), 50);
  ASSERT_EQ(test::GetU16(base, 48), 1);
  ASSERT_EQ(test::GetU16(base, 54), 4);
  for (const Case& c : {Case{22, 2048, true}, Case{22, 2049, false}, Case{24, 32767, false}, Case{22, -1, false},
                        Case{24, -200, false}, Case{24, 0, true}, Case{48, -2048, true}, Case{48, 32767, false},
                        Case{50, -2049, false}, Case{52, 2049, false}, Case{54, -1, true}}) {
    Bytes bytes = base;
    test::SetU16(bytes, c.offset, static_cast<std::uint16_t>(c.value));
    EXPECT_EQ(ParseDialogTemplate(bytes).has_value(), c.accepted) << c.offset << " = " << c.value;
    EXPECT_EQ(DialogTemplateProblem(bytes).empty(), c.accepted) << DialogTemplateProblem(bytes);
  }
}

}  // namespace
}  // namespace vlx
