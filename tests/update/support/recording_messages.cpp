/*
 * Provides operator messages for the tests, with the program's texts keyed by string id and every
 * message box recorded. The strings map is public, so a test can replace texts after construction,
 * and a lookup returns empty for an unknown id. Boxes are appended under a mutex and read back as
 * a copy, because the worker and the test thread may both show them.
 */
#include "support/recording_messages.h"

#include "update/string_ids.h"

namespace vlx::test {

// Only the ids the engine and controller load are listed, so any other id reads as empty.
std::map<std::uint32_t, std::u16string> ProgramStrings() {
  return {
    {kStrCaption, u"RFモジュール ファームウェアアップデート"},
    {kStrIdlePrompt, u"VLX880GWを１台だけUSB接続して[アップデート]ボタンを押して下さい。"},
    {kStrNoUnit, u"VLX880GWが見つかりませんでした。\nVLX880GWをUSB接続して下さい。"},
    {kStrSeveralUnits, u"複数のVLX880GWが見つかりました。\nVLX880GWを１台だけUSB接続して下さい。"},
    {kStrBadControlFile, u"制御ファイルが異常です。"},
    {kStrFailureFormat, u"アップデート失敗(code=%d)"},
    {kStrSuccess, u"アップデート成功"},
    {kStrImageNotLoaded, u"ファームウェアが読み込めません。"},
    {kStrOpenError, u"USBオープンエラー"},
    {kStrUpdating, u"アップデート中"},
    {kStrWrongRegion,
     u"別の地域向けのVLX880GWが接続されています。正しいアップデータを使ってアップデートしてください。"},
    {kStrNoSerialNumber, u"シリアル番号の取得に失敗しました。"},
    {kStrImageInUse, u"ファームウェアは別のプログラムが使用中です。そのプログラムが終わってからやり直して下さい。"},
  };
}

RecordingMessages::RecordingMessages() : strings(ProgramStrings()) {}

std::u16string RecordingMessages::LoadResString(std::uint32_t id) const {
  const auto it = strings.find(id);
  return it == strings.end() ? std::u16string() : it->second;
}

// Records each box under the lock, then answers with whatever `button` the test has set.
std::int32_t RecordingMessages::MessageBox(std::u16string_view text, std::uint32_t type) {
  const std::lock_guard lock(mutex_);
  boxes_.push_back({std::u16string(text), type});
  return button;
}

// Returns a copy made under the lock, so callers can inspect it while boxes are still being shown.
std::vector<RecordingMessages::Box> RecordingMessages::Boxes() const {
  const std::lock_guard lock(mutex_);
  return boxes_;
}

}  // namespace vlx::test
