// Numbers of the strings of the string table that the engine and the windows use. The
// resource script's id header (app/resource.h) carries the same numbers for the compiler of
// the resource script; app/ checks at compile time that the two agree.
#pragma once

#include <cstdint>

namespace vlx {

inline constexpr std::uint32_t kStrAboutCommand = 101;    // text of the About command
inline constexpr std::uint32_t kStrCaption = 500;         // caption of every box; title suffix
inline constexpr std::uint32_t kStrIdlePrompt = 501;      // status line after start-up
inline constexpr std::uint32_t kStrNoUnit = 1000;
inline constexpr std::uint32_t kStrSeveralUnits = 1001;
inline constexpr std::uint32_t kStrBadControlFile = 1002;
inline constexpr std::uint32_t kStrFailureFormat = 1003;  // holds the placeholder %d
inline constexpr std::uint32_t kStrSuccess = 1004;
inline constexpr std::uint32_t kStrImageNotLoaded = 1005;
inline constexpr std::uint32_t kStrOpenError = 1006;
inline constexpr std::uint32_t kStrUpdating = 1007;
inline constexpr std::uint32_t kStrWrongRegion = 1010;
inline constexpr std::uint32_t kStrNoSerialNumber = 1011;
// Caption of the folder chooser of a desktop program that has no update files beside it.
inline constexpr std::uint32_t kStrChooseFolder = 1020;

}  // namespace vlx
