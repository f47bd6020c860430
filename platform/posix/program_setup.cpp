#include "platform/posix/program_setup.h"

#include "app/resource_reader.h"
#include "platform/posix/posix_port_library.h"

namespace vlx {

std::vector<ResourceCandidate> ResourceLibraryCandidates(const ProgramFiles& files) {
  return {{ResourceSource::kLibraryBesideProgram,
           ProgramFilePath(files.GetProgramFolder(), kResourceLibraryFileName)}};
}

ResourceChoice ChooseResourceModule(ProgramFiles& files) {
  for (ResourceCandidate& candidate : ResourceLibraryCandidates(files)) {
    const FileContents contents = files.ReadFileExclusive(candidate.path);
    if (contents.status != FileReadStatus::kOk) continue;
    if (std::unique_ptr<ResourceModule> library = ParseResourceLibrary(contents.bytes)) {
      return {std::move(library), candidate.source, std::move(candidate.path)};
    }
  }
  return {LoadBuiltInResources(), ResourceSource::kBuiltIn, {}};
}

std::unique_ptr<PortLibrary> MakePortLibrary() { return std::make_unique<PosixPortLibrary>(); }

}  // namespace vlx
