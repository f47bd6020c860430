// The user's language and the English resource library that goes with it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "resources/resource_language.h"
#include "update/program_files.h"

namespace vlx {
namespace {

TEST(ResourceLanguageTest, JapaneseIsTheLanguageJaInAnyLocaleForm) {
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
  // The cases expect "ja" to count only when it ends the text or is followed by '_', '.', '@', '-'
  // or ':'; case matters ("JA_JP"), a longer code ("jam", "jv_ID") fails, and only the first entry
  // of a colon list is looked at, so "en:ja" and ":ja" are refused.
  for (const Case& c : cases) {
    EXPECT_EQ(IsJapaneseLanguage(c.language), c.japanese) << "'" << c.language << "'";
  }
}

// Index 8 is the length of "/usr/bin", so the folder passed in keeps its own slashes while every
// later one, starting with the one right after "bin", becomes kPathSeparator.
TEST(ResourceLanguageTest, EnglishLibraryLiesInShareBesideTheProgramsBin) {
  std::u16string expected = u"/usr/bin/../share/vlx880gw/en/VLX880GW_Ostrevin.dll";
  // Every separator after the folder is the system's own.
  for (std::size_t i = 8; i < expected.size(); ++i) {
    if (expected[i] == u'/') expected[i] = kPathSeparator;
  }
  EXPECT_EQ(EnglishLibraryPath(u"/usr/bin"), expected);
}

}  // namespace
}  // namespace vlx
