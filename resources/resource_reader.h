// Readers of the two resource containers the program meets: the compiled resource file
// (.res) that is built into the program, and the optional resource library, a resource-only
// DLL (PE32 or PE32+) that replaces all texts, dialogs and the icon. A library is read as
// data and never loaded or run: only its resource directory is looked at.
//
// Every offset, length and count in a file is checked against the file. A file that is not
// of the expected form, or whose structure is damaged anywhere, yields nullptr ("no
// resource library"); a single damaged resource inside a sound structure only makes its own
// lookups come back empty. Resources named by text (rather than by number) are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "resources/resource_module.h"

namespace vlx {

// File name of the resource library in the program folder.
inline constexpr std::u16string_view kResourceLibraryFileName = u"VLX880GW_Ostrevin.dll";
// A resource library larger than this is refused before it is read: texts, two dialogs and an
// icon come nowhere near it.
inline constexpr std::uint64_t kMaxResourceLibrarySize = 16u * 1024u * 1024u;

// The program's own resources, from the .res built into it. Never nullptr.
std::unique_ptr<ResourceModule> LoadBuiltInResources();

// A resource library read from the bytes of its file; nullptr when the bytes are not a
// sound PE32/PE32+ image with a sound resource directory. A sound image without any
// resources gives a module in which every lookup is empty. The bytes are copied.
std::unique_ptr<ResourceModule> ParseResourceLibrary(std::span<const std::uint8_t> file_bytes);

// A compiled resource file (.res); nullptr when the bytes are not one or it is damaged.
// The bytes are copied.
std::unique_ptr<ResourceModule> ParseResFile(std::span<const std::uint8_t> file_bytes);

}  // namespace vlx
