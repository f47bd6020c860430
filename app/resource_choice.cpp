#include "app/resource_choice.h"

#include "app/resource_reader.h"

#ifndef VLX_ENGLISH_LIBRARY_FROM_PROGRAM
#error "VLX_ENGLISH_LIBRARY_FROM_PROGRAM must be defined by the build"
#endif

namespace vlx {
namespace {

std::unique_ptr<ResourceModule> ReadLibrary(ProgramFiles& files, const std::u16string& path) {
  if (path.size() >= kMaxPathUnits) return nullptr;
  const FileContents contents = files.ReadFileExclusive(path);
  if (contents.status != FileReadStatus::kOk) return nullptr;
  return ParseResourceLibrary(contents.bytes);
}

}  // namespace

bool IsJapaneseLanguage(std::string_view language) {
  const std::string_view first = language.substr(0, language.find(':'));
  if (!first.starts_with("ja")) return false;
  // "ja" alone, or followed by the territory, codeset or modifier part of a locale name.
  return first.size() == 2 || first[2] == '_' || first[2] == '.' || first[2] == '@' ||
         first[2] == '-';
}

std::u16string EnglishLibraryPath(std::u16string_view program_folder) {
  std::u16string relative;
  for (const char c : std::string_view(VLX_ENGLISH_LIBRARY_FROM_PROGRAM)) {
    relative.push_back(c == '/' ? kPathSeparator : static_cast<char16_t>(c));
  }
  return ProgramFilePath(program_folder, relative);
}

ChosenResources ChooseResources(ProgramFiles& files, std::string_view user_language) {
  const std::u16string folder = files.GetProgramFolder();
  if (std::unique_ptr<ResourceModule> beside =
          ReadLibrary(files, ProgramFilePath(folder, kResourceLibraryFileName))) {
    return {std::move(beside), ResourceSource::kBesideProgram};
  }
  if (!IsJapaneseLanguage(user_language)) {
    if (std::unique_ptr<ResourceModule> english = ReadLibrary(files, EnglishLibraryPath(folder))) {
      return {std::move(english), ResourceSource::kEnglish};
    }
  }
  return {LoadBuiltInResources(), ResourceSource::kBuiltIn};
}

}  // namespace vlx
