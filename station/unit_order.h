// The order of the station's rows: the devices the operator named, in the order named; then
// every other device in natural order, so that "/dev/ttyACM2" comes before "/dev/ttyACM10".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlx {

// True when `a` comes before `b` with every run of digits compared as a number (leading
// zeros aside: a shorter run of equal value first), the rest byte by byte.
bool NaturalLess(std::string_view a, std::string_view b);

class UnitOrder {
 public:
  UnitOrder() = default;
  explicit UnitOrder(std::vector<std::string> named) : named_(std::move(named)) {}
  // True when the row of `a` comes before the row of `b`.
  bool operator()(const std::string& a, const std::string& b) const;

 private:
  std::size_t Rank(const std::string& device) const;
  std::vector<std::string> named_;
};

}  // namespace vlx
