// The resource reader on arbitrary bytes: as a resource library and as a .res file, followed
// by every lookup the program makes. Any crash, over-read or undefined behaviour is a find.
#include <cstddef>
#include <cstdint>
#include <span>

#include "resources/resource_reader.h"

namespace {

void LookUpEverything(const vlx::ResourceModule& module) {
  for (std::uint32_t id : {100u, 101u, 102u, 128u}) {
    (void)module.FindString(id);
    (void)module.FindDialog(id);
    if (const auto icon = module.FindIcon(id)) (void)icon->ToIcoFile();
  }
  for (std::uint32_t id = 500; id <= 1011; ++id) (void)module.FindString(id);
  (void)module.FindRawResource(vlx::kResourceTypeVersion, 1);
  (void)module.FindRawResource(vlx::kResourceTypeManifest, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto library = vlx::ParseResourceLibrary(bytes)) LookUpEverything(*library);
  if (const auto res = vlx::ParseResFile(bytes)) LookUpEverything(*res);
  return 0;
}
