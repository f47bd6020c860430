// Which resource module the programs use: the first candidate resource library that can be
// read and parses as one, else the resources built into the program. A candidate that is
// missing, locked, unreadable or damaged is passed over without a word, as if it were not
// there. The candidates are tried in the order ResourceLibraryCandidates gives; a new rule
// (another library for another language, say) is one more candidate there and one more
// ResourceSource, and every caller follows it. The files are read through ProgramFiles, so
// the rule is the same on every system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/resource_module.h"
#include "update/program_files.h"

namespace vlx {

// Where the resource module in use came from.
enum class ResourceSource {
  kBuiltIn,               // the compiled resources inside the program
  kLibraryBesideProgram,  // VLX880GW_Ostrevin.dll in the program's folder
  kEnglishLibrary,        // the installed English library (resources/resource_language.h)
};

struct ResourceCandidate {
  ResourceSource source = ResourceSource::kLibraryBesideProgram;
  std::u16string path;
};

// A candidate passed over because it is larger than any resource library
// (kMaxResourceLibrarySize): refused before it was read, and worth a word to the operator,
// who would otherwise not learn why its texts are not used.
struct OversizedLibrary {
  std::u16string path;
  std::uint64_t file_size = 0;
};

struct ResourceChoice {
  std::unique_ptr<ResourceModule> module;  // never null
  ResourceSource source = ResourceSource::kBuiltIn;
  std::u16string path;                     // the file it was read from; empty when built in
  std::vector<OversizedLibrary> oversized;
};

// The resource libraries worth trying, most wanted first: the library beside the program,
// then, when `user_language` (the platform layer's UserLanguage()) is not
// Japanese, the installed English library. The built-in resources are not among them: they
// are what remains when none can be used, and they are the Japanese ones.
std::vector<ResourceCandidate> ResourceLibraryCandidates(const ProgramFiles& files,
                                                         std::string_view user_language);

// Reads the candidates through `files` (as data only: nothing in a library is run) and
// returns the first that parses, or the built-in resources.
ResourceChoice ChooseResourceModule(ProgramFiles& files, std::string_view user_language);

}  // namespace vlx
