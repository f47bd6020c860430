// Operator messages for the engine's tests: strings by id from a map (the program's own texts
// of the strings the engine uses, unless a test replaces them), and every box recorded as
// (text, type). Boxes may be shown from the worker and the test's thread at once.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "update/operator_messages.h"

namespace vlx::test {

// The program's own texts of the strings that the engine and the controller use.
std::map<std::uint32_t, std::u16string> ProgramStrings();

class RecordingMessages final : public OperatorMessages {
 public:
  struct Box {
    std::u16string text;
    std::uint32_t type = 0;
    friend bool operator==(const Box&, const Box&) = default;
  };

  RecordingMessages();

  std::map<std::uint32_t, std::u16string> strings;
  std::int32_t button = IDOK;  // what every box returns

  std::u16string LoadResString(std::uint32_t id) const override;
  std::int32_t MessageBox(std::u16string_view text, std::uint32_t type) override;

  std::vector<Box> Boxes() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Box> boxes_;
};

}  // namespace vlx::test
