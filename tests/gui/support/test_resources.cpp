/*
 * Gives GUI tests resource modules: library files parsed as start-up parses them, and a hand-made
 * module answering lookups from maps the test fills. Failures are recorded as non-fatal
 * expectations, so each helper still returns null or an empty value.
 */
#include "support/test_resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "resources/resource_reader.h"

namespace vlx::gui_test {
std::unique_ptr<ResourceModule> LoadLibraryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT, not ASSERT, so the function still returns; a stream that failed to open just reads no
  // bytes.
  EXPECT_TRUE(in.good()) << "missing test resource library " << path;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  std::unique_ptr<ResourceModule> module = ParseResourceLibrary(bytes);
  // Null goes back to the caller, which must check it.
  EXPECT_NE(module, nullptr) << path << " is no resource library";
  return module;
}

std::optional<std::u16string> HandMadeResources::FindString(std::uint32_t id) const {
  const auto found = strings.find(id);
  // An unknown id gives nullopt; find never adds an entry to the map.
  if (found == strings.end()) return std::nullopt;
  return found->second;
}

std::optional<DialogTemplate> HandMadeResources::FindDialog(std::uint32_t id) const {
  const auto found = dialogs.find(id);
  if (found == dialogs.end()) return std::nullopt;
  return found->second;
}

std::optional<IconGroup> HandMadeResources::FindIcon(std::uint32_t id) const {
  const auto found = icons.find(id);
  if (found == icons.end()) return std::nullopt;
  return found->second;
}

DialogTemplate MakeDialog(std::int16_t cx, std::int16_t cy, std::uint32_t style) {
  DialogTemplate dialog;
  dialog.extended = true;
  // DS_SETFONT is always set so the point size and typeface below are part of the template.
  dialog.style = style | DS_SETFONT;
  dialog.cx = cx;
  dialog.cy = cy;
  dialog.point_size = 9;
  dialog.typeface = u"MS UI Gothic";
  return dialog;
}

DialogControl MakeControl(std::u16string class_name, std::uint32_t id, std::u16string text,
                          std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx,
                          std::int16_t cy) {
  DialogControl control;
  control.class_name = std::move(class_name);
  control.id = id;
  control.text.text = std::move(text);
  control.style = style | WS_CHILD | WS_VISIBLE;
  control.x = x;
  control.y = y;
  control.cx = cx;
  control.cy = cy;
  return control;
}

IconGroup ProgramIconGroup() {
  const std::optional<IconGroup> group = LoadBuiltInResources()->FindIcon(128);
  EXPECT_TRUE(group.has_value());
  // After a recorded failure the caller gets an empty group rather than an exception.
  return group.value_or(IconGroup{});
}

}  // namespace vlx::gui_test
