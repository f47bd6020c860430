#include "station/unit_order.h"

#include <algorithm>

namespace vlx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t a_end = i;
      std::size_t b_end = j;
      while (a_end < a.size() && IsDigit(a[a_end])) ++a_end;
      while (b_end < b.size() && IsDigit(b[b_end])) ++b_end;
      // Compared as numbers of any length: without leading zeros, the longer is the larger.
      std::size_t a_start = i;
      std::size_t b_start = j;
      while (a_start + 1 < a_end && a[a_start] == '0') ++a_start;
      while (b_start + 1 < b_end && b[b_start] == '0') ++b_start;
      const std::string_view a_digits = a.substr(a_start, a_end - a_start);
      const std::string_view b_digits = b.substr(b_start, b_end - b_start);
      if (a_digits.size() != b_digits.size()) return a_digits.size() < b_digits.size();
      if (a_digits != b_digits) return a_digits < b_digits;
      if (a_end - i != b_end - j) return a_end - i < b_end - j;
      i = a_end;
      j = b_end;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

std::size_t UnitOrder::Rank(const std::string& device) const {
  return static_cast<std::size_t>(std::find(named_.begin(), named_.end(), device) - named_.begin());
}

bool UnitOrder::operator()(const std::string& a, const std::string& b) const {
  const std::size_t rank_a = Rank(a);
  const std::size_t rank_b = Rank(b);
  if (rank_a != rank_b) return rank_a < rank_b;
  return NaturalLess(a, b);
}

}  // namespace vlx
