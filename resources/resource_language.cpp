#include "resources/resource_language.h"

#include "update/program_files.h"

#ifndef VLX_ENGLISH_LIBRARY_FROM_PROGRAM
#error "VLX_ENGLISH_LIBRARY_FROM_PROGRAM must be defined by the build"
#endif

namespace vlx {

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

}  // namespace vlx
