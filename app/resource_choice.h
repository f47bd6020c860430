// Which resources a program uses: the resource library beside the program when there is one
// that reads; otherwise the installed English library when the user's language is not
// Japanese; otherwise the built-in Japanese resources. Both programs follow this one rule.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/resource_module.h"
#include "update/program_files.h"

namespace vlx {

// True when `language` names Japanese: "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP@x" and the
// like. A list in the form of LANGUAGE ("ja:en") is judged by its first entry. Empty, "C",
// "POSIX" and every other language are not Japanese.
bool IsJapaneseLanguage(std::string_view language);

// Path of the installed English resource library for a program in `program_folder`
// (share/vlx880gw/en/VLX880GW_Ostrevin.dll, reached from the program's bin/ folder).
std::u16string EnglishLibraryPath(std::u16string_view program_folder);

enum class ResourceSource {
  kBesideProgram,  // VLX880GW_Ostrevin.dll in the program's folder
  kEnglish,        // the installed English library
  kBuiltIn,        // the program's own Japanese resources
};

struct ChosenResources {
  std::unique_ptr<ResourceModule> module;  // never nullptr
  ResourceSource source = ResourceSource::kBuiltIn;
};

// Applies the rule above. `user_language` is the user's language as the platform reports it
// (see platform/posix/user_language.h). A library that is missing, unreadable or not a sound
// resource library counts as absent, and the next choice is taken.
ChosenResources ChooseResources(ProgramFiles& files, std::string_view user_language);

}  // namespace vlx
