#include "platform/posix/program_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/resource_reader.h"
#include "tests/common/memory_program_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

constexpr std::u16string_view kLibraryPath = u"/opt/vlx/VLX880GW_Ostrevin.dll";

std::vector<std::uint8_t> TestLibraryBytes() {
  std::ifstream in(VLX_APP_TEST_DATA_DIR "/other_texts64.dll", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string CaptionOf(const ResourceModule& module) {
  return module.FindString(kStrCaption).value_or(u"(none)");
}

TEST(ProgramSetupTest, TheLibraryBesideTheProgramIsTheOnlyCandidate) {
  test::MemoryProgramFiles files;
  const std::vector<ResourceCandidate> candidates = ResourceLibraryCandidates(files);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].source, ResourceSource::kLibraryBesideProgram);
  EXPECT_EQ(candidates[0].path, kLibraryPath);
}

TEST(ProgramSetupTest, ASoundLibraryIsChosenAndSaysWhereItCameFrom) {
  const std::vector<std::uint8_t> bytes = TestLibraryBytes();
  ASSERT_FALSE(bytes.empty()) << "test resource library missing";
  test::MemoryProgramFiles files;
  files.Put(u"VLX880GW_Ostrevin.dll", bytes);

  const ResourceChoice choice = ChooseResourceModule(files);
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
    const ResourceChoice choice = ChooseResourceModule(files);
    ASSERT_NE(choice.module, nullptr) << c.name;
    EXPECT_EQ(choice.source, ResourceSource::kBuiltIn) << c.name;
    EXPECT_TRUE(choice.path.empty()) << c.name;
    EXPECT_EQ(CaptionOf(*choice.module), built_in_caption) << c.name;
    EXPECT_EQ(files.requested, std::vector<std::u16string>{std::u16string(kLibraryPath)}) << c.name;
  }
}

}  // namespace
}  // namespace vlx
