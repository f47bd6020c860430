#include "resources/string_table.h"

#include "resources/byte_reader.h"

namespace vlx {

std::optional<std::u16string> ReadStringFromBlock(std::span<const std::uint8_t> block,
                                                  std::uint32_t index) {
  if (index >= 16) return std::nullopt;
  ByteReader reader(block);
  for (std::uint32_t i = 0; i < index; ++i) {
    const std::uint16_t length = reader.U16();
    reader.Skip(std::size_t{length} * 2u);
  }
  const std::uint16_t length = reader.U16();
  const auto units = reader.Bytes(std::size_t{length} * 2u);
  if (!reader.ok() || length == 0) return std::nullopt;
  std::u16string text;
  text.reserve(length);
  for (std::size_t i = 0; i < units.size(); i += 2) {
    text.push_back(static_cast<char16_t>(units[i] | (units[i + 1] << 8)));
  }
  return text;
}

}  // namespace vlx
