// Icons of the resource module as the system's icons, made from the images the resource
// reader gives (nothing of a resource library is loaded by the system).
#pragma once

#include <cstdint>
#include <memory>

#include "resources/resource_module.h"

struct HICON__;

namespace vlx {

// The pixel sizes at which windows show an icon (the large and the small system icon).
inline constexpr int kLargeIconSize = 32;
inline constexpr int kSmallIconSize = 16;

// An icon of the resource module as the window layer shows it, at the large and the small
// size; shared, and destroyed with its last copy. Null when the module has no usable icon.
class IconHandle {
 public:
  IconHandle() = default;
  IconHandle(HICON__* large, HICON__* small);
  HICON__* Large() const { return large_.get(); }
  HICON__* Small() const { return small_.get(); }
  bool IsNull() const { return !large_ && !small_; }

 private:
  std::shared_ptr<HICON__> large_;
  std::shared_ptr<HICON__> small_;
};

// The image of `group` that best fits `pixels` x `pixels`, as a system icon; null when none
// of its images can be read. The caller destroys it (DestroyIcon).
HICON__* CreateIconFromGroup(const IconGroup& group, int pixels);

// Icon `id` of `resources` at both sizes; null when the module has no such icon.
IconHandle LoadResourceIcon(const ResourceModule& resources, std::uint32_t id);

}  // namespace vlx
