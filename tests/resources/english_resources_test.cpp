// The English resource library against the built-in Japanese resources: every string the
// program has, in English, with the same placeholders; the same dialogs with the same
// controls in the same order; the icon. A string added to the program but not to the English
// script shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/resource_reader.h"
#include "support/resource_test_files.h"

namespace vlx {
namespace {

// The printf-style directives and numbered placeholders of a text ("%d", "%%", "%1"), sorted:
// a language puts the numbered ones in the order its sentence needs.
std::vector<std::u16string> Placeholders(const std::u16string& text) {
  std::vector<std::u16string> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'%') {
      found.push_back(text.substr(i, 2));
      ++i;
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool HasJapanese(const std::u16string& text) {
  for (const char16_t c : text) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

class EnglishResourcesTest : public ::testing::Test {
 protected:
  const std::unique_ptr<ResourceModule> built_in_ = LoadBuiltInResources();
  const std::unique_ptr<ResourceModule> english_ = ParseResourceLibrary(test::ReadEnglishLibrary());
};

TEST_F(EnglishResourcesTest, EveryStringInEnglishWithTheSamePlaceholders) {
  ASSERT_NE(english_, nullptr);
  int strings = 0;
  for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
    const std::optional<std::u16string> japanese = built_in_->FindString(id);
    const std::optional<std::u16string> english = english_->FindString(id);
    if (!japanese) {
      EXPECT_FALSE(english) << "the English library has string " << id << ", the program has not";
      continue;
    }
    ++strings;
    ASSERT_TRUE(english) << "string " << id << " is missing from the English library";
    EXPECT_FALSE(english->empty()) << "string " << id;
    EXPECT_FALSE(HasJapanese(*english)) << "string " << id << " is still Japanese";
    EXPECT_EQ(Placeholders(*english), Placeholders(*japanese)) << "string " << id;
  }
  EXPECT_GT(strings, 0);
}

TEST_F(EnglishResourcesTest, BothDialogsWithTheSameControlsAndNoJapanese) {
  ASSERT_NE(english_, nullptr);
  for (const std::uint32_t id : {100u, 102u}) {
    const std::optional<DialogTemplate> japanese = built_in_->FindDialog(id);
    const std::optional<DialogTemplate> english = english_->FindDialog(id);
    ASSERT_TRUE(japanese && english) << "dialog " << id;
    // The English main dialog has a window menu, for its About command.
    const std::uint32_t window_menu = id == 102 ? WS_SYSMENU : 0;
    EXPECT_EQ(english->style, japanese->style | window_menu) << "dialog " << id;
    EXPECT_EQ(english->ex_style, japanese->ex_style) << "dialog " << id;
    EXPECT_FALSE(HasJapanese(english->caption)) << "dialog " << id;
    ASSERT_EQ(english->controls.size(), japanese->controls.size()) << "dialog " << id;
    for (std::size_t i = 0; i < english->controls.size(); ++i) {
      const DialogControl& e = english->controls[i];
      const DialogControl& j = japanese->controls[i];
      EXPECT_EQ(e.id, j.id) << "dialog " << id << " control " << i;
      EXPECT_EQ(e.class_name, j.class_name) << "dialog " << id << " control " << i;
      EXPECT_EQ(e.style, j.style) << "dialog " << id << " control " << i;
      EXPECT_EQ(e.text.ordinal, j.text.ordinal) << "dialog " << id << " control " << i;
      EXPECT_FALSE(HasJapanese(e.text.text)) << "dialog " << id << " control " << i;
      // Inside the dialog, and no smaller than the Japanese control.
      EXPECT_LE(e.x + e.cx, english->cx) << "dialog " << id << " control " << i;
      EXPECT_LE(e.y + e.cy, english->cy) << "dialog " << id << " control " << i;
      EXPECT_GE(e.cx, j.cx) << "dialog " << id << " control " << i;
      EXPECT_GE(e.cy, j.cy) << "dialog " << id << " control " << i;
    }
  }
}

TEST_F(EnglishResourcesTest, TheProgramsIcon) {
  ASSERT_NE(english_, nullptr);
  const std::optional<IconGroup> japanese = built_in_->FindIcon(128);
  const std::optional<IconGroup> english = english_->FindIcon(128);
  ASSERT_TRUE(japanese && english);
  EXPECT_EQ(english->ToIcoFile(), japanese->ToIcoFile());
}

}  // namespace
}  // namespace vlx
