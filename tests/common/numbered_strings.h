// Operator messages whose every text is its own string id ("#1555"), so that a test can tell
// which string a window or a row shows without depending on either language's wording.
// Message boxes answer OK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "update/message_box_types.h"
#include "update/operator_messages.h"
#include "update/text_format.h"

namespace vlx::test {

// The text NumberedStrings gives for `id`.
inline std::u16string NumberedText(std::uint32_t id) { return u"#" + DecimalText(static_cast<std::int32_t>(id)); }

class NumberedStrings final : public OperatorMessages {
 public:
  std::u16string LoadResString(std::uint32_t id) const override { return NumberedText(id); }
  std::int32_t MessageBox(std::u16string_view, std::uint32_t) override { return IDOK; }
};

}  // namespace vlx::test
