#include "history/table_text.h"

#include "history/utf8_text.h"
#include "update/text_format.h"

namespace vlx {

std::string TableText(const ResourceModule& texts, std::uint32_t id, std::initializer_list<std::string_view> values) {
  return FillPlaceholders(Utf8(texts.FindString(id).value_or(u"")), values);
}

}  // namespace vlx
