// A little-endian reader over a byte span that never reads outside it. A read past the end
// puts the reader in a failed state in which every later read yields zeros or empty values;
// the caller checks ok() once after a group of reads. Parsers of untrusted files use it for
// every field, so that no length or offset in a file can move a read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/dialog_template.h"

namespace vlx {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
      : bytes_(bytes), offset_(offset), ok_(offset <= bytes.size()) {}

  bool ok() const { return ok_; }
  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - offset_ : 0; }

  // Moves to `offset` from the start of the span; past the end fails.
  void Seek(std::size_t offset) {
    if (!ok_ || offset > bytes_.size()) {
      Fail();
      return;
    }
    offset_ = offset;
  }

  void Skip(std::size_t count) {
    if (!Has(count)) {
      Fail();
      return;
    }
    offset_ += count;
  }

  // Moves up to the next multiple of four from the start of the span. Running out of bytes
  // while aligning is not an error by itself: the next read fails instead.
  void AlignTo4() {
    if (!ok_) return;
    const std::size_t aligned = (offset_ + 3u) & ~std::size_t{3};
    offset_ = aligned <= bytes_.size() ? aligned : bytes_.size();
  }

  std::uint8_t U8() {
    if (!Has(1)) {
      Fail();
      return std::uint8_t{0};
    }
    return bytes_[offset_++];
  }

  std::uint16_t U16() {
    if (!Has(2)) {
      Fail();
      return std::uint16_t{0};
    }
    const auto value = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return value;
  }

  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }

  std::uint32_t U32() {
    if (!Has(4)) {
      Fail();
      return std::uint32_t{0};
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(bytes_[offset_ + i]) << (8 * i);
    }
    offset_ += 4;
    return value;
  }

  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (!Has(count)) {
      Fail();
      return std::span<const std::uint8_t>{};
    }
    const auto out = bytes_.subspan(offset_, count);
    offset_ += count;
    return out;
  }

  // A UTF-16 text that ends at a 0 unit (not part of the text). No terminator before the
  // end of the span fails.
  std::u16string String16() {
    std::u16string text;
    while (ok_) {
      const std::uint16_t unit = U16();
      if (!ok_ || unit == 0) break;
      text.push_back(static_cast<char16_t>(unit));
    }
    return text;
  }

  // The name-or-number field of resource headers and dialog templates: 0xFFFF followed by a
  // number, or a 0-terminated text (a lone 0 unit is the empty name).
  NameOrOrdinal NameOrOrd() {
    NameOrOrdinal out;
    if (Has(2) && bytes_[offset_] == 0xFF && bytes_[offset_ + 1] == 0xFF) {
      offset_ += 2;
      out.ordinal = U16();
    } else {
      out.text = String16();
    }
    return out;
  }

 private:
  bool Has(std::size_t count) const { return ok_ && count <= bytes_.size() - offset_; }
  void Fail() { ok_ = false; }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_;
  bool ok_;
};

}  // namespace vlx
