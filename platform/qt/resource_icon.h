// Icons of the resource module as Qt icons.
#pragma once

#include <QIcon>

#include <cstdint>

#include "resources/resource_module.h"

namespace vlx {

// Every image of the group that Qt's ICO reader understands; a null icon when none does.
QIcon IconFromGroup(const IconGroup& group);

// Icon `id` of `resources`; a null icon when the module has no such icon.
QIcon LoadResourceIcon(const ResourceModule& resources, std::uint32_t id);

// The pixel size at which dialogs show an icon (the large system icon).
inline constexpr int kLargeIconSize = 32;
inline constexpr int kSmallIconSize = 16;

}  // namespace vlx
