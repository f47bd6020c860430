// Resource modules for the GUI tests: hand-made ones (templates and strings written in the
// test) and the resource libraries the build makes for the tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "resources/dialog_template.h"
#include "resources/resource_module.h"

namespace vlx::gui_test {

class HandMadeResources final : public ResourceModule {
 public:
  std::map<std::uint32_t, std::u16string> strings;
  std::map<std::uint32_t, DialogTemplate> dialogs;
  std::map<std::uint32_t, IconGroup> icons;

  std::optional<std::u16string> FindString(std::uint32_t id) const override;
  std::optional<DialogTemplate> FindDialog(std::uint32_t id) const override;
  std::optional<IconGroup> FindIcon(std::uint32_t id) const override;
};

// A dialog template in the font of the program's templates ("MS UI Gothic", 9 pt).
DialogTemplate MakeDialog(std::int16_t cx, std::int16_t cy, std::uint32_t style);
// A control; WS_CHILD and WS_VISIBLE are added.
DialogControl MakeControl(std::u16string class_name, std::uint32_t id, std::u16string text,
                          std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx,
                          std::int16_t cy);

// The program's icon 128 from the built-in resources.
IconGroup ProgramIconGroup();

// A resource library file read as start-up reads it (support/test_paths.h names the ones the
// build makes). Fails the calling test when the file is missing or does not parse.
std::unique_ptr<ResourceModule> LoadLibraryFile(const std::string& path);

}  // namespace vlx::gui_test
