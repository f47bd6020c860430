#include "resources/built_in_resources.h"

#include <memory>

#include "resources/resource_reader.h"
#include "resources/resource_table.h"

namespace vlx {

std::unique_ptr<ResourceModule> LoadBuiltInResources() {
  auto module = ParseResFile(BuiltInResBytes());
  // The build compiles and embeds the file, and the tests read it back, so this holds; an
  // empty module keeps the promise of never answering nullptr all the same.
  if (!module) return std::make_unique<TableResourceModule>(std::vector<std::uint8_t>{}, ResourceTable{});
  return module;
}

}  // namespace vlx
