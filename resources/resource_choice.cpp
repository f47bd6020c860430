#include "resources/resource_choice.h"

#include "resources/resource_language.h"
#include "resources/resource_reader.h"

namespace vlx {

std::vector<ResourceCandidate> ResourceLibraryCandidates(const ProgramFiles& files,
                                                         std::string_view user_language) {
  const std::u16string folder = files.GetProgramFolder();
  std::vector<ResourceCandidate> candidates{
      {ResourceSource::kLibraryBesideProgram, ProgramFilePath(folder, kResourceLibraryFileName)}};
  if (!IsJapaneseLanguage(user_language)) {
    candidates.push_back({ResourceSource::kEnglishLibrary, EnglishLibraryPath(folder)});
  }
  return candidates;
}

ResourceChoice ChooseResourceModule(ProgramFiles& files, std::string_view user_language) {
  std::vector<OversizedLibrary> oversized;
  for (ResourceCandidate& candidate : ResourceLibraryCandidates(files, user_language)) {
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
