// Where the build puts the GUI tests' data: the test resource libraries of this folder and of
// the resource tests, and the programs that the subprocess tests start. The paths come from
// the test targets' compile definitions, so this header is for test files only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "support/test_resources.h"

#if !defined(VLX_GUI_TEST_DATA_DIR) || !defined(VLX_RESOURCES_TEST_DATA_DIR)
#error "test_paths.h needs the data folders of the GUI test targets"
#endif

namespace vlx::gui_test {

inline std::string GuiTestDataPath(std::string_view name) {
  return std::string(VLX_GUI_TEST_DATA_DIR) + "/" + std::string(name);
}
inline std::string AppTestDataPath(std::string_view name) {
  return std::string(VLX_RESOURCES_TEST_DATA_DIR) + "/" + std::string(name);
}

inline std::unique_ptr<ResourceModule> LoadGuiTestLibrary(std::string_view name) {
  return LoadLibraryFile(GuiTestDataPath(name));
}
inline std::unique_ptr<ResourceModule> LoadAppTestLibrary(std::string_view name) {
  return LoadLibraryFile(AppTestDataPath(name));
}

}  // namespace vlx::gui_test
