// A sentence of the string table for the history's problems: in the language of the module
// given, in UTF-8 as the history reports its problems, with its %1..%9 filled.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "resources/resource_module.h"

namespace vlx {

// String `id` of `texts` with "%1".."%9" replaced by `values` (FillPlaceholders: the values
// are inserted as they stand, the text is never a format). The empty text when `texts` has
// no such string.
std::string TableText(const ResourceModule& texts, std::uint32_t id, std::initializer_list<std::string_view> values = {});

}  // namespace vlx
