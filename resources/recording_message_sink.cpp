#include "resources/recording_message_sink.h"

namespace vlx {

RecordingMessageSink::RecordingMessageSink(std::int32_t answer) : default_answer_(answer) {}

std::int32_t RecordingMessageSink::ShowMessageBox(std::u16string_view caption,
                                                  std::u16string_view text,
                                                  std::uint32_t type) {
  std::lock_guard lock(mutex_);
  boxes_.push_back({std::u16string(caption), std::u16string(text), type});
  if (queued_answers_.empty()) return default_answer_;
  const std::int32_t answer = queued_answers_.front();
  queued_answers_.pop_front();
  return answer;
}

void RecordingMessageSink::SetDefaultAnswer(std::int32_t answer) {
  std::lock_guard lock(mutex_);
  default_answer_ = answer;
}

void RecordingMessageSink::QueueAnswer(std::int32_t answer) {
  std::lock_guard lock(mutex_);
  queued_answers_.push_back(answer);
}

std::vector<RecordedMessageBox> RecordingMessageSink::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::size_t RecordingMessageSink::Count() const {
  std::lock_guard lock(mutex_);
  return boxes_.size();
}

void RecordingMessageSink::Clear() {
  std::lock_guard lock(mutex_);
  boxes_.clear();
  queued_answers_.clear();
}

}  // namespace vlx
