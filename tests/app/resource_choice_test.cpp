// Which resources a program uses: the library beside the program, the installed English one
// for a user whose language is not Japanese, the built-in Japanese ones otherwise.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/resource_choice.h"
#include "support/resource_test_files.h"
#include "tests/common/memory_program_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

TEST(ResourceChoiceTest, JapaneseIsTheLanguageJaInAnyLocaleForm) {
  struct Case {
    std::string_view language;
    bool japanese;
  };
  const Case cases[] = {
      {"ja", true},           {"ja_JP", true},        {"ja_JP.UTF-8", true},
      {"ja_JP.eucJP", true},  {"ja.UTF-8", true},     {"ja@x", true},
      {"ja-JP", true},        {"ja:en", true},        {"ja_JP:en_US", true},
      {"", false},            {"C", false},           {"POSIX", false},
      {"C.UTF-8", false},     {"en_US.UTF-8", false}, {"en:ja", false},
      {"jv_ID", false},       {"jam", false},         {"JA_JP", false},
      {":ja", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsJapaneseLanguage(c.language), c.japanese) << "'" << c.language << "'";
  }
}

TEST(ResourceChoiceTest, EnglishLibraryLiesInShareBesideTheProgramsBin) {
  EXPECT_EQ(EnglishLibraryPath(u"/usr/bin"), u"/usr/bin/../share/vlx880gw/en/VLX880GW_Ostrevin.dll");
}

class ResourceChoiceFilesTest : public ::testing::Test {
 protected:
  static constexpr std::u16string_view kEnglishName = u"../share/vlx880gw/en/VLX880GW_Ostrevin.dll";

  // The caption (string 500) of the module chosen, which tells the three sources apart.
  std::u16string CaptionFor(std::string_view language, ResourceSource expected_source) {
    const ChosenResources chosen = ChooseResources(files_, language);
    EXPECT_EQ(chosen.source, expected_source) << language;
    EXPECT_NE(chosen.module, nullptr);
    return chosen.module ? chosen.module->FindString(kStrCaption).value_or(u"") : u"";
  }

  test::MemoryProgramFiles files_{u"/opt/vlx/bin"};
  const test::Bytes english_ = test::ReadEnglishLibrary();
  const test::Bytes other_ = test::ReadTestDataFile("other_texts64.dll");
  const std::u16string japanese_caption_ = u"RFモジュール ファームウェアアップデート";
  const std::u16string english_caption_ = u"RF Module Firmware Update";
  const std::u16string other_caption_ = u"Test library caption";
};

TEST_F(ResourceChoiceFilesTest, EnglishUnlessTheUserIsJapanese) {
  files_.Put(kEnglishName, english_);
  EXPECT_EQ(CaptionFor("en_US.UTF-8", ResourceSource::kEnglish), english_caption_);
  EXPECT_EQ(CaptionFor("", ResourceSource::kEnglish), english_caption_);
  EXPECT_EQ(CaptionFor("ja_JP.UTF-8", ResourceSource::kBuiltIn), japanese_caption_);
}

TEST_F(ResourceChoiceFilesTest, TheLibraryBesideTheProgramWinsForEveryLanguage) {
  files_.Put(kEnglishName, english_);
  files_.Put(u"VLX880GW_Ostrevin.dll", other_);
  EXPECT_EQ(CaptionFor("en_US.UTF-8", ResourceSource::kBesideProgram), other_caption_);
  EXPECT_EQ(CaptionFor("ja_JP.UTF-8", ResourceSource::kBesideProgram), other_caption_);
}

TEST_F(ResourceChoiceFilesTest, ALibraryThatCannotBeUsedCountsAsAbsent) {
  // Beside the program: not a library, then locked; the English one is taken instead.
  files_.Put(kEnglishName, english_);
  files_.Put(u"VLX880GW_Ostrevin.dll", "not a library");
  EXPECT_EQ(CaptionFor("en", ResourceSource::kEnglish), english_caption_);
  files_.Fail(u"VLX880GW_Ostrevin.dll", FileReadStatus::kCannotOpen);
  EXPECT_EQ(CaptionFor("en", ResourceSource::kEnglish), english_caption_);
  // The English library missing, torn or damaged: the built-in texts.
  files_.Remove(kEnglishName);
  EXPECT_EQ(CaptionFor("en", ResourceSource::kBuiltIn), japanese_caption_);
  files_.Fail(kEnglishName, FileReadStatus::kReadError, "MZ");
  EXPECT_EQ(CaptionFor("en", ResourceSource::kBuiltIn), japanese_caption_);
  test::Bytes truncated(english_.begin(), english_.begin() + static_cast<std::ptrdiff_t>(english_.size() / 2));
  files_.Put(kEnglishName, truncated);
  EXPECT_EQ(CaptionFor("en", ResourceSource::kBuiltIn), japanese_caption_);
}

}  // namespace
}  // namespace vlx
