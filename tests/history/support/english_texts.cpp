#include "tests/history/support/english_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "resources/resource_reader.h"

namespace vlx::test {
namespace {

class NoTexts final : public ResourceModule {
 public:
  std::optional<std::u16string> FindString(std::uint32_t) const override { return std::nullopt; }
  std::optional<DialogTemplate> FindDialog(std::uint32_t) const override { return std::nullopt; }
  std::optional<IconGroup> FindIcon(std::uint32_t) const override { return std::nullopt; }
};

std::unique_ptr<ResourceModule> Load() {
  std::ifstream in(VLX_ENGLISH_LIBRARY_FILE, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<ResourceModule> module = ParseResourceLibrary(bytes);
  if (!module) return std::make_unique<NoTexts>();
  return module;
}

}  // namespace

const ResourceModule& EnglishTexts() {
  static const std::unique_ptr<ResourceModule> english = Load();
  EXPECT_TRUE(english->FindString(500).has_value()) << "no English resource library at " << VLX_ENGLISH_LIBRARY_FILE;
  return *english;
}

}  // namespace vlx::test
