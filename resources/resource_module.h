// The resource module in use: the program's built-in resources or the optional resource
// library. Lookups answer from this one module, with no fallback to another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "resources/dialog_template.h"

namespace vlx {

// One image of an icon group: the raw image data as a resource holds it (a DIB with the
// doubled height of its XOR and AND masks, or a PNG), and the entry of its group.
struct IconImage {
  std::uint8_t width = 0;    // 0 means 256
  std::uint8_t height = 0;
  std::uint8_t color_count = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::vector<std::uint8_t> data;
};

// The images of one icon group together: a group larger than this is no icon of a program
// and is refused before any of its images is copied.
inline constexpr std::uint64_t kMaxIconGroupBytes = 4u * 1024u * 1024u;

struct IconGroup {
  std::vector<IconImage> images;
  // The group written out as a complete .ico file, for toolkits that read that form.
  std::vector<std::uint8_t> ToIcoFile() const;
};

// Resource types by number, as resource files and libraries number them.
inline constexpr std::uint16_t kResourceTypeIcon = 3;
inline constexpr std::uint16_t kResourceTypeDialog = 5;
inline constexpr std::uint16_t kResourceTypeString = 6;
inline constexpr std::uint16_t kResourceTypeGroupIcon = 14;
inline constexpr std::uint16_t kResourceTypeVersion = 16;
inline constexpr std::uint16_t kResourceTypeManifest = 24;

class ResourceModule {
 public:
  virtual ~ResourceModule() = default;
  // String `id`, or nothing when the module has none (callers then use the empty text).
  virtual std::optional<std::u16string> FindString(std::uint32_t id) const = 0;
  virtual std::optional<DialogTemplate> FindDialog(std::uint32_t id) const = 0;
  virtual std::optional<IconGroup> FindIcon(std::uint32_t id) const = 0;
  // The bytes of resource `id` of `type` as the module stores them (first language found),
  // for resources without a reader of their own (version, manifest). Modules that keep no
  // raw bytes answer nothing.
  virtual std::optional<std::vector<std::uint8_t>> FindRawResource(std::uint16_t type,
                                                                   std::uint16_t id) const {
    (void)type;
    (void)id;
    return std::nullopt;
  }
};

}  // namespace vlx
