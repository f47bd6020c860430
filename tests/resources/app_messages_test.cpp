// The message box routine and LoadResString: caption from string 500 of the module in use,
// the default icon rule, missing strings, and two threads in the routine at once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "resources/app_messages.h"
#include "resources/recording_message_sink.h"
#include "resources/resource_reader.h"
#include "resources/string_table.h"
#include "support/resource_test_files.h"
#include "update/string_ids.h"

namespace vlx {
namespace {

using test::Bytes;

// The caption that string 500 of the built-in module holds; every test that uses the built-in
// resources compares each recorded caption with it, so a box shown with no caption or with another
// module's caption fails.
constexpr char16_t kProgramCaption[] = u"RFモジュール ファームウェアアップデート";

// A module with strings 500 and 1006 only (or none when `caption` is empty).
std::unique_ptr<ResourceModule> ModuleWithCaption(const std::u16string& caption) {
  // Strings are stored in blocks of 16: StringBlockId picks an id's block and id % 16 its slot, so
  // the caption and the open error each sit in their own block beside 15 empty slots.
  std::vector<std::u16string> block(16);
  // An empty caption leaves string 500 with no text at all, which MissingStringsAreEmptyTexts
  // uses; LoadResString gives "" for it either way.
  block[kStrCaption % 16] = caption;
  std::vector<std::u16string> errors(16);
  errors[kStrOpenError % 16] = u"open error";
  const Bytes captions = test::StringBlock(block);
  const Bytes open_errors = test::StringBlock(errors);
  test::ResFileBuilder res;
  // Block numbers become the 16-bit ordinal names of the two string resources.
  res.Add(kResourceTypeString, static_cast<std::uint16_t>(StringBlockId(kStrCaption)), captions)
      .Add(kResourceTypeString, static_cast<std::uint16_t>(StringBlockId(kStrOpenError)), open_errors);
  // A failed parse is reported here, inside the helper, as well as where the caller uses the
  // module.
  auto module = ParseResFile(res.bytes());
  EXPECT_NE(module, nullptr);
  return module;
}

// WithDefaultIcon adds an icon only when the icon bits are zero: exclamation for OK and OK/Cancel,
// question for yes/no and yes/no/cancel, and nothing for abort/retry/ignore, retry/cancel and
// cancel/try/continue. An icon the caller already gave is kept.
TEST(DefaultIcon, AddedOnlyWhenTheTypeNamesNone) {
  const struct {
    std::uint32_t type;
    std::uint32_t effective;
  } cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
      {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},
      {0x06, 0x06},  // cancel/try/continue
      {MB_ICONINFORMATION, MB_ICONINFORMATION},
      {MB_OK | MB_ICONHAND, MB_OK | MB_ICONHAND},
      {MB_YESNO | MB_ICONEXCLAMATION, MB_YESNO | MB_ICONEXCLAMATION},
      {MB_OKCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONQUESTION},
      // Bits above the icon (modality, default button) are kept as they are.
      {MB_OK | 0x1000u, MB_OK | 0x1000u | MB_ICONEXCLAMATION},
      {MB_YESNO | 0x100u, MB_YESNO | 0x100u | MB_ICONQUESTION},
  };
  // The failure message shows the type in hex, e.g. "type 0x1000" for MB_OK | 0x1000, since MB_OK
  // is 0.
  for (const auto& c : cases) {
    EXPECT_EQ(WithDefaultIcon(c.type), c.effective) << "type 0x" << std::hex << c.type;
  }
}

// The sink answers IDCANCEL unless an answer is queued, so only the second box gets the queued
// IDYES and the third falls back to IDCANCEL. Each box is recorded with its type after
// WithDefaultIcon and with string 500 of the built-in module as its caption.
TEST(AppMessages, BuiltInCaptionTextAndEffectiveTypeReachTheSink) {
  const auto built_in = LoadBuiltInResources();
  RecordingMessageSink sink(IDCANCEL);
  AppMessages messages(*built_in, sink);
  EXPECT_EQ(messages.MessageBox(messages.LoadResString(kStrOpenError), MB_OK), IDCANCEL);
  sink.QueueAnswer(IDYES);
  EXPECT_EQ(messages.MessageBox(u"", MB_YESNO), IDYES);
  EXPECT_EQ(messages.MessageBox(u"%s%n", MB_ICONINFORMATION), IDCANCEL);
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], (RecordedMessageBox{kProgramCaption, u"USBオープンエラー",
                                          MB_OK | MB_ICONEXCLAMATION}));
  EXPECT_EQ(boxes[1], (RecordedMessageBox{kProgramCaption, u"", MB_YESNO | MB_ICONQUESTION}));
  // The text is shown as given, never used as a format.
  EXPECT_EQ(boxes[2], (RecordedMessageBox{kProgramCaption, u"%s%n", MB_ICONINFORMATION}));
}

// The module holds only string 1006. Its empty string 500, an id in a block it lacks, and
// 0xFFFFFFFF, which fits no 16-bit block number, all come back as empty text instead of an error,
// and a box then gets an empty caption.
TEST(AppMessages, MissingStringsAreEmptyTexts) {
  const auto module = ModuleWithCaption(u"");
  RecordingMessageSink sink;
  AppMessages messages(*module, sink);
  EXPECT_EQ(messages.LoadResString(kStrCaption), u"");
  EXPECT_EQ(messages.LoadResString(kStrSuccess), u"");
  EXPECT_EQ(messages.LoadResString(0xFFFFFFFFu), u"");
  EXPECT_EQ(messages.LoadResString(kStrOpenError), u"open error");
  messages.MessageBox(u"text", MB_ICONINFORMATION);
  ASSERT_EQ(sink.Count(), 1u);
  EXPECT_EQ(sink.Boxes()[0].caption, u"");
}

// UseResourceModule swaps the module that later boxes take their caption from. The second box
// shows "second", so the caption is looked up for each box, not kept from the constructor.
TEST(AppMessages, CaptionIsReadAtEachCall) {
  const auto first = ModuleWithCaption(u"first");
  const auto second = ModuleWithCaption(u"second");
  RecordingMessageSink sink;
  AppMessages messages(*first, sink);
  messages.MessageBox(u"1", MB_OK);
  messages.UseResourceModule(*second);
  messages.MessageBox(u"2", MB_OK);
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"first");
  EXPECT_EQ(boxes[1].caption, u"second");
}

// Holds the first box open until the test says so, while a second box comes and goes.
class HoldingSink final : public MessageBoxSink {
 public:
  // The first box records itself, wakes WaitForFirstBox and blocks until ReleaseFirstBox. Each
  // later box records itself and returns IDCANCEL at once, and because the two answers differ the
  // test can tell which caller got which box.
  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override {
    std::unique_lock lock(mutex_);
    boxes_.push_back({std::u16string(caption), std::u16string(text), type});
    if (boxes_.size() == 1) {
      changed_.notify_all();
      // wait releases mutex_ while it blocks, so the second box and Boxes can take the lock; if it
      // held the lock, the second thread would wait forever.
      changed_.wait(lock, [&] { return released_; });
      return IDOK;
    }
    return IDCANCEL;
  }

  void WaitForFirstBox() {
    std::unique_lock lock(mutex_);
    // The predicate covers a spurious wakeup, and also the case where the worker recorded its box
    // before this wait began.
    changed_.wait(lock, [&] { return !boxes_.empty(); });
  }

  void ReleaseFirstBox() {
    std::lock_guard lock(mutex_);
    // released_ is set under the lock before notifying, so the first box's predicate cannot miss
    // the release.
    released_ = true;
    changed_.notify_all();
  }

  std::vector<RecordedMessageBox> Boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  // Guards boxes_ and released_; changed_ signals both the first box's arrival and its release.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<RecordedMessageBox> boxes_;
};

// The worker's box is held open inside the sink while the test thread shows and closes its own, so
// two MessageBox calls run through AppMessages at once. Both must still get string 500 as caption
// and their own effective types.
TEST(AppMessages, OverlappingBoxesOfTwoThreadsBothGetString500) {
  const auto built_in = LoadBuiltInResources();
  HoldingSink sink;
  AppMessages messages(*built_in, sink);

  // Only the worker writes this, and join makes the write visible before the test thread reads it.
  std::int32_t worker_button = 0;
  std::thread worker([&] { worker_button = messages.MessageBox(u"worker", MB_OK); });
  // After this wait the held box is boxes_[0], so the order checked below does not depend on
  // timing.
  sink.WaitForFirstBox();
  // The worker's box is open: the dialog's thread shows and closes its own meanwhile.
  const std::int32_t gui_button = messages.MessageBox(u"version", MB_ICONINFORMATION);
  // The release comes only after the test thread's own box has returned; join would wait forever
  // without it.
  sink.ReleaseFirstBox();
  worker.join();

  EXPECT_EQ(worker_button, IDOK);
  EXPECT_EQ(gui_button, IDCANCEL);
  const auto boxes = sink.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], (RecordedMessageBox{kProgramCaption, u"worker", MB_OK | MB_ICONEXCLAMATION}));
  EXPECT_EQ(boxes[1], (RecordedMessageBox{kProgramCaption, u"version", MB_ICONINFORMATION}));
  // And afterwards, too.
  messages.MessageBox(u"after", MB_OK);
  EXPECT_EQ(sink.Boxes().back().caption, kProgramCaption);
}

// Queued answers are used first, in order, and then the default. SetDefaultAnswer changes the
// answer for later boxes, and Clear empties the record, so Count drops to 0.
TEST(RecordingMessageSink, AnswersQueuedThenDefaultAndClears) {
  RecordingMessageSink sink(IDNO);
  sink.QueueAnswer(IDYES);
  EXPECT_EQ(sink.ShowMessageBox(u"c", u"1", MB_YESNO), IDYES);
  EXPECT_EQ(sink.ShowMessageBox(u"c", u"2", MB_YESNO), IDNO);
  sink.SetDefaultAnswer(IDOK);
  EXPECT_EQ(sink.ShowMessageBox(u"c", u"3", MB_OK), IDOK);
  EXPECT_EQ(sink.Count(), 3u);
  sink.Clear();
  EXPECT_EQ(sink.Count(), 0u);
}

}  // namespace
}  // namespace vlx
