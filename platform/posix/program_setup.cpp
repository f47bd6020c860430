#include "platform/posix/program_setup.h"

#include "app/resource_reader.h"

namespace vlx {

std::vector<ResourceCandidate> ResourceLibraryCandidates(const ProgramFiles& files) {
  return {{ResourceSource::kLibraryBesideProgram,
           ProgramFilePath(files.GetProgramFolder(), kResourceLibraryFileName)}};
}

ResourceChoice ChooseResourceModule(ProgramFiles& files) {
  std::vector<OversizedLibrary> oversized;
  for (ResourceCandidate& candidate : ResourceLibraryCandidates(files)) {
    const FileContents contents = files.ReadFileStart(
        candidate.path, static_cast<std::size_t>(kMaxResourceLibrarySize), kMaxResourceLibrarySize);
    if (contents.status == FileReadStatus::kTooLarge) oversized.push_back({candidate.path, contents.file_size});
    if (contents.status != FileReadStatus::kOk) continue;
    if (std::unique_ptr<ResourceModule> library = ParseResourceLibrary(contents.bytes)) {
      return {std::move(library), candidate.source, std::move(candidate.path), std::move(oversized)};
    }
  }
  return {LoadBuiltInResources(), ResourceSource::kBuiltIn, {}, std::move(oversized)};
}

}  // namespace vlx
