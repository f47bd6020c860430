#include "platform/win32/resource_icon.h"

#include <cstdlib>
#include <optional>

#include <windows.h>

namespace vlx {
namespace {

void DestroyIconHandle(HICON icon) {
  if (icon != nullptr) DestroyIcon(icon);
}

int PixelsOf(std::uint8_t size) { return size == 0 ? 256 : size; }

}  // namespace

IconHandle::IconHandle(HICON__* large, HICON__* small) {
  if (large != nullptr) large_ = std::shared_ptr<HICON__>(large, DestroyIconHandle);
  if (small != nullptr) small_ = std::shared_ptr<HICON__>(small, DestroyIconHandle);
}

HICON__* CreateIconFromGroup(const IconGroup& group, int pixels) {
  // The image nearest in size, the one with more colours among equals; the system scales it.
  const IconImage* best = nullptr;
  for (const IconImage& image : group.images) {
    if (image.data.empty()) continue;
    if (best == nullptr) {
      best = &image;
      continue;
    }
    const int distance = std::abs(PixelsOf(image.width) - pixels);
    const int best_distance = std::abs(PixelsOf(best->width) - pixels);
    if (distance < best_distance || (distance == best_distance && image.bit_count > best->bit_count)) best = &image;
  }
  if (best == nullptr) return nullptr;
  // The image bytes are read by the system as an icon image, and by nothing else.
  std::vector<std::uint8_t> data = best->data;
  return CreateIconFromResourceEx(data.data(), static_cast<DWORD>(data.size()), TRUE, 0x00030000, pixels, pixels,
                                  LR_DEFAULTCOLOR);
}

IconHandle LoadResourceIcon(const ResourceModule& resources, std::uint32_t id) {
  const std::optional<IconGroup> group = resources.FindIcon(id);
  if (!group) return {};
  return IconHandle(CreateIconFromGroup(*group, kLargeIconSize), CreateIconFromGroup(*group, kSmallIconSize));
}

}  // namespace vlx
