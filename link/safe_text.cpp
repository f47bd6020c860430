#include "link/safe_text.h"

namespace vlx {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// The bidirectional controls reorder what follows them on the terminal, so that a line can
// show something other than what it says: they are treated as control characters too.
bool IsBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::u16string SafeText(std::u16string_view text, bool keep_line_feeds) {
  std::u16string clean(text);
  for (std::size_t i = 0; i < clean.size(); ++i) {
    const char16_t c = clean[i];
    if (IsHighSurrogate(c) && i + 1 < clean.size() && IsLowSurrogate(clean[i + 1])) {
      ++i;  // a pair: one character beyond the basic plane
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || (IsControl(c) && !(keep_line_feeds && c == u'\n'))) {
      // An unpaired surrogate would come out as a raw byte, which some terminals read as
      // a control character.
      clean[i] = kReplacement;
    }
  }
  return clean;
}

}  // namespace vlx
