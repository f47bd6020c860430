#include "platform/win32/utf.h"

#include <windows.h>

#include <climits>

namespace vlx::win32 {
namespace {

// The Windows calls count in int; longer text is converted in pieces that end on a code
// point boundary.
constexpr std::size_t kPiece = 1u << 24;

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  while (!text.empty()) {
    std::size_t n = text.size() < kPiece ? text.size() : kPiece;
    // Never cut a sequence: back up over continuation bytes.
    if (n < text.size()) {
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
      if (n == 0) n = kPiece;
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(n), nullptr, 0);
    if (count > 0) {
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(count));
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(n),
                          reinterpret_cast<wchar_t*>(out.data() + at), count);
    }
    text.remove_prefix(n);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t n = text.size() < kPiece ? text.size() : kPiece;
    // Never part a surrogate pair.
    if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (count > 0) {
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(count));
      WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data() + at, count, nullptr, nullptr);
    }
    text.remove_prefix(n);
  }
  return out;
}

std::wstring ToWide(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string FromWide(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const wchar_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

}  // namespace vlx::win32
