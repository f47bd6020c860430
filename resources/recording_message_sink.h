// A message box sink for tests of every layer: it records each box (caption, text, type)
// and answers with a chosen button instead of showing anything. Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "resources/message_sink.h"
#include "update/message_box_types.h"

namespace vlx {

struct RecordedMessageBox {
  std::u16string caption;
  std::u16string text;
  std::uint32_t type = 0;
  friend bool operator==(const RecordedMessageBox&, const RecordedMessageBox&) = default;
};

class RecordingMessageSink final : public MessageBoxSink {
 public:
  // `answer` is the button every box returns unless QueueAnswer gave one for it.
  explicit RecordingMessageSink(std::int32_t answer = IDOK);

  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override;

  void SetDefaultAnswer(std::int32_t answer);
  // Button for the next box not yet answered; answers are used in the order queued.
  void QueueAnswer(std::int32_t answer);

  std::vector<RecordedMessageBox> Boxes() const;
  std::size_t Count() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::int32_t default_answer_;
  std::deque<std::int32_t> queued_answers_;
  std::vector<RecordedMessageBox> boxes_;
};

}  // namespace vlx
