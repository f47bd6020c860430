#include "platform/posix/program_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resource_reader.h"
#include "tests/common/memory_program_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr std::u16string_view kLibraryPath = u"/opt/vlx/VLX880GW_Ostrevin.dll";
constexpr std::u16string_view kEnglishName = u"../share/vlx880gw/en/VLX880GW_Ostrevin.dll";
constexpr std::u16string_view kEnglishPath = u"/opt/vlx/../share/vlx880gw/en/VLX880GW_Ostrevin.dll";

std::vector<std::uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<std::uint8_t> TestLibraryBytes() { return ReadBytes(VLX_RESOURCES_TEST_DATA_DIR "/other_texts64.dll"); }
std::vector<std::uint8_t> EnglishLibraryBytes() { return ReadBytes(VLX_ENGLISH_LIBRARY_FILE); }

std::u16string CaptionOf(const ResourceModule& module) {
  return module.FindString(kStrCaption).value_or(u"(none)");
}

// A Japanese user: the built-in resources are the Japanese ones, so no English candidate.
constexpr std::string_view kJapanese = "ja_JP.UTF-8";

TEST(ProgramSetupTest, TheLibraryBesideTheProgramFirstThenEnglishUnlessTheUserIsJapanese) {
  test::MemoryProgramFiles files;
  const std::vector<ResourceCandidate> japanese = ResourceLibraryCandidates(files, kJapanese);
  ASSERT_EQ(japanese.size(), 1u);
  EXPECT_EQ(japanese[0].source, ResourceSource::kLibraryBesideProgram);
  EXPECT_EQ(japanese[0].path, kLibraryPath);

  for (const std::string_view language : {"en_US.UTF-8", "C", ""}) {
    const std::vector<ResourceCandidate> other = ResourceLibraryCandidates(files, language);
    ASSERT_EQ(other.size(), 2u) << language;
    EXPECT_EQ(other[0].source, ResourceSource::kLibraryBesideProgram) << language;
    EXPECT_EQ(other[1].source, ResourceSource::kEnglishLibrary) << language;
    EXPECT_EQ(other[1].path, kEnglishPath) << language;
  }
}

TEST(ProgramSetupTest, ASoundLibraryIsChosenAndSaysWhereItCameFrom) {
  const std::vector<std::uint8_t> bytes = TestLibraryBytes();
  ASSERT_FALSE(bytes.empty()) << "test resource library missing";
  test::MemoryProgramFiles files;
  files.Put(u"VLX880GW_Ostrevin.dll", bytes);

  const ResourceChoice choice = ChooseResourceModule(files, kJapanese);
  ASSERT_NE(choice.module, nullptr);
  EXPECT_EQ(choice.source, ResourceSource::kLibraryBesideProgram);
  EXPECT_EQ(choice.path, kLibraryPath);
  EXPECT_EQ(CaptionOf(*choice.module), u"Test library caption");
}

// Whatever keeps the library from being used leaves the built-in resources, quietly.
TEST(ProgramSetupTest, ALibraryThatCannotBeUsedLeavesTheBuiltInResources) {
  const std::vector<std::uint8_t> sound = TestLibraryBytes();
  ASSERT_FALSE(sound.empty()) << "test resource library missing";
  const std::string sound_text(sound.begin(), sound.end());
  struct Case {
    const char* name;
    void (*arrange)(test::MemoryProgramFiles&, const std::string& sound);
  };
  const Case cases[] = {
      {"missing", [](test::MemoryProgramFiles&, const std::string&) {}},
      {"damaged", [](test::MemoryProgramFiles& f, const std::string&) {
         f.Put(u"VLX880GW_Ostrevin.dll", std::string("MZ not really"));
       }},
      {"empty", [](test::MemoryProgramFiles& f, const std::string&) {
         f.Put(u"VLX880GW_Ostrevin.dll", std::string());
       }},
      {"locked", [](test::MemoryProgramFiles& f, const std::string&) {
         f.Fail(u"VLX880GW_Ostrevin.dll", FileReadStatus::kCannotOpen);
       }},
      // A read that failed is not parsed, even when the bytes that came would parse.
      {"read error", [](test::MemoryProgramFiles& f, const std::string& s) {
         f.Fail(u"VLX880GW_Ostrevin.dll", FileReadStatus::kReadError, s);
       }},
  };
  const std::u16string built_in_caption = CaptionOf(*LoadBuiltInResources());
  for (const Case& c : cases) {
    test::MemoryProgramFiles files;
    c.arrange(files, sound_text);
    const ResourceChoice choice = ChooseResourceModule(files, kJapanese);
    ASSERT_NE(choice.module, nullptr) << c.name;
    EXPECT_EQ(choice.source, ResourceSource::kBuiltIn) << c.name;
    EXPECT_TRUE(choice.path.empty()) << c.name;
    EXPECT_EQ(CaptionOf(*choice.module), built_in_caption) << c.name;
    EXPECT_EQ(files.requested, std::vector<std::u16string>{std::u16string(kLibraryPath)}) << c.name;
  }
}

TEST(ProgramSetupTest, EnglishForEveryLanguageButJapaneseAndTheLibraryBesideTheProgramWins) {
  const std::vector<std::uint8_t> english = EnglishLibraryBytes();
  const std::vector<std::uint8_t> beside = TestLibraryBytes();
  ASSERT_FALSE(english.empty() || beside.empty()) << "resource library missing";
  const std::u16string built_in = CaptionOf(*LoadBuiltInResources());
  const std::u16string english_caption = u"RF Module Firmware Update";
  const std::u16string beside_caption = u"Test library caption";
  struct Case {
    const char* name;
    bool english_there;
    const char* beside_there;  // nullptr: no file; otherwise its content ("sound": the library)
    std::string_view language;
    ResourceSource source;
    const std::u16string& caption;
  };
  const Case cases[] = {
      {"English user", true, nullptr, "en_US.UTF-8", ResourceSource::kEnglishLibrary, english_caption},
      {"no language", true, nullptr, "", ResourceSource::kEnglishLibrary, english_caption},
      {"Japanese user", true, nullptr, "ja_JP.UTF-8", ResourceSource::kBuiltIn, built_in},
      {"English missing", false, nullptr, "en_US.UTF-8", ResourceSource::kBuiltIn, built_in},
      {"beside wins for English", true, "sound", "en_US.UTF-8", ResourceSource::kLibraryBesideProgram,
       beside_caption},
      {"beside wins for Japanese", true, "sound", "ja", ResourceSource::kLibraryBesideProgram,
       beside_caption},
      {"beside damaged", true, "MZ not really", "de_DE.UTF-8", ResourceSource::kEnglishLibrary,
       english_caption},
  };
  for (const Case& c : cases) {
    test::MemoryProgramFiles files;
    if (c.english_there) files.Put(kEnglishName, english);
    if (c.beside_there != nullptr) {
      if (std::string_view(c.beside_there) == "sound") {
        files.Put(u"VLX880GW_Ostrevin.dll", beside);
      } else {
        files.Put(u"VLX880GW_Ostrevin.dll", std::string(c.beside_there));
      }
    }
    const ResourceChoice choice = ChooseResourceModule(files, c.language);
    ASSERT_NE(choice.module, nullptr) << c.name;
    EXPECT_EQ(choice.source, c.source) << c.name;
    EXPECT_EQ(CaptionOf(*choice.module), c.caption) << c.name;
    if (c.source == ResourceSource::kEnglishLibrary) {
      EXPECT_EQ(choice.path, kEnglishPath) << c.name;
    }
  }
}

}  // namespace
}  // namespace vlx
