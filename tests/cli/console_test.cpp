// The terminal as the controller's window: status lines, message boxes as lines, the progress
// bar beside them, and the progress timer kept on the clock.
#include "cli/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "link/clock.h"
#include "update/controller_host.h"
#include "update/message_box_types.h"

namespace vlx::cli {
namespace {

constexpr char16_t kCaption[] = u"RFモジュール ファームウェアアップデート";

struct ConsoleFixture : ::testing::Test {
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, ProgressRenderer::Mode::kPlain, true};
};

TEST_F(ConsoleFixture, StatusLinePrintsEachNewTextOnce) {
  console.SetStatus(u"");
  console.SetStatus(u"アップデート中");
  console.SetStatus(u"アップデート中");
  console.SetStatus(u"");
  console.SetStatus(u"アップデート成功");
  EXPECT_EQ(out.str(), "アップデート中\nアップデート成功\n");
  EXPECT_EQ(console.Status(), u"アップデート成功");
}

TEST_F(ConsoleFixture, BoxIsALineWithItsCaptionAndIndentedFollowingLines) {
  console.ShowBox(kCaption, u"VLX880GWが見つかりませんでした。\nVLX880GWをUSB接続して下さい。",
                  MB_ICONINFORMATION);
  EXPECT_EQ(out.str(),
            "[RFモジュール ファームウェアアップデート] VLX880GWが見つかりませんでした。\n"
            "  VLX880GWをUSB接続して下さい。\n");
}

TEST_F(ConsoleFixture, FinalReportBoxDoesNotRepeatTheStatusLine) {
  console.SetStatus(u"アップデート失敗(code=-26)");
  console.ShowBox(kCaption, u"アップデート失敗(code=-26)", MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(out.str(), "アップデート失敗(code=-26)\n");
  ASSERT_EQ(console.Boxes().size(), 1u) << "still recorded for the JSON report";
  EXPECT_EQ(console.Boxes()[0].type, MB_ICONEXCLAMATION);
}

TEST_F(ConsoleFixture, BoxWithAnotherTextThanTheStatusIsPrinted) {
  console.SetStatus(u"アップデート中");
  console.ShowBox(kCaption, u"USBオープンエラー", MB_ICONEXCLAMATION);
  EXPECT_EQ(out.str(), "アップデート中\n[RFモジュール ファームウェアアップデート] USBオープンエラー\n");
}

TEST_F(ConsoleFixture, ControlCharactersNeverReachTheTerminal) {
  // Texts come from files and resource libraries: an escape sequence must not act.
  console.PrintLine(u"Model\x1B[2J A\x07(\x85" u"2.10\tEU)\xD800");
  EXPECT_EQ(out.str(), "Model\uFFFD[2J A\uFFFD(\uFFFD" "2.10\uFFFDEU)\uFFFD\n");
  EXPECT_EQ(Console::TerminalText(u"\U0001F600"), "\U0001F600") << "a surrogate pair is a character";
}

TEST(ConsoleTextTest, BidirectionalControlsNeverReachTheTerminal) {
  // An override would show "exe.txt" as "txt.exe"; every such control is replaced.
  for (const char16_t c : {u'\u061C', u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D',
                           u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069'}) {
    const std::u16string text = std::u16string(u"a") + c + u"b";
    EXPECT_EQ(Console::TerminalText(text), "a\uFFFDb") << static_cast<int>(c);
  }
  // Their neighbours are ordinary characters.
  EXPECT_EQ(Console::TerminalText(u"\u2010\u2065\u206A"), "\u2010\u2065\u206A");
}

TEST(ConsoleJsonTest, WithoutHumanLinesNothingIsPrintedButAllIsRecorded) {
  std::ostringstream out;
  std::ostringstream err;
  Console console(out, err, ProgressRenderer::Mode::kPlain, false);
  console.PrintLine(u"title");
  console.SetStatus(u"アップデート中");
  console.ShowBox(kCaption, u"USBオープンエラー", MB_ICONEXCLAMATION);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(console.Status(), u"アップデート中");
  EXPECT_EQ(console.Boxes().size(), 1u);
}

// Progress is redrawn only on a terminal that moves its cursor; a file, a pipe and a dumb
// terminal get plain lines.
TEST(ConsoleTerminalTest, ProgressIsRedrawnOnlyOnATerminalThatMovesItsCursor) {
  using Mode = ProgressRenderer::Mode;
  const struct {
    bool terminal;
    const char* term;
    Mode mode;
  } cases[] = {
      {true, "xterm-256color", Mode::kTerminal}, {true, nullptr, Mode::kTerminal}, {true, "dumb", Mode::kPlain},
      {false, "xterm-256color", Mode::kPlain},   {false, nullptr, Mode::kPlain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressModeFor(c.terminal, c.term), c.mode) << c.terminal << " " << (c.term ? c.term : "(unset)");
  }
}

TEST(ConsoleTerminalTest, ALineIsWrittenBesideTheBarNotIntoIt) {
  std::ostringstream out;
  std::ostringstream err;
  Console console(out, err, ProgressRenderer::Mode::kTerminal, true);
  console.Progress(40);
  console.PrintLine(u"line");
  const std::string bar = ProgressRenderer::Bar(40);
  const std::string blank = "\r" + std::string(bar.size(), ' ') + "\r";
  EXPECT_EQ(err.str(), "\r" + bar + blank + bar);
  EXPECT_EQ(out.str(), "line\n");
  console.EndProgress();
  EXPECT_EQ(err.str(), "\r" + bar + blank + bar + "\n");
}

// ---------------------------------------------------------------------------------------------

struct CliHostFixture : ::testing::Test {
  CliHostFixture() {
    host.SetTimerHandler([this](std::uint32_t id) {
      ticks.push_back(id);
      host.SetProgressPos(static_cast<int>(ticks.size()) * 10);
    });
  }
  std::ostringstream out;
  std::ostringstream err;
  Console console{out, err, ProgressRenderer::Mode::kPlain, true};
  FakeClock clock;
  CliHost host{console, clock};
  std::vector<std::uint32_t> ticks;
};

TEST_F(CliHostFixture, TicksOncePerPeriodOfTheClock) {
  host.StartTimer(kProgressTimerId, kProgressTimerPeriodMs);
  for (int i = 0; i < 350; ++i) {  // the wait loop: dispatch, pause 10 ms
    host.DispatchPendingMessages();
    clock.PauseMs(10);
  }
  EXPECT_EQ(ticks, (std::vector<std::uint32_t>{kProgressTimerId, kProgressTimerId, kProgressTimerId}));
  host.StopTimer(kProgressTimerId);
  clock.PauseMs(5000);
  host.DispatchPendingMessages();
  EXPECT_EQ(ticks.size(), 3u) << "a stopped timer does not tick";
}

TEST_F(CliHostFixture, BarRunsFromTheTimersStartToTheFinalPosition) {
  host.SetProgressPos(0);  // before a run: no bar
  EXPECT_EQ(err.str(), "");
  host.StartTimer(kProgressTimerId, kProgressTimerPeriodMs);
  EXPECT_EQ(err.str(), ProgressRenderer::Bar(0) + "\n");
  clock.PauseMs(1000);
  host.DispatchPendingMessages();  // tick: 10 %
  host.StopTimer(kProgressTimerId);
  host.SetProgressPos(100);
  EXPECT_EQ(err.str(), ProgressRenderer::Bar(0) + "\n" + ProgressRenderer::Bar(10) + "\n" +
                           ProgressRenderer::Bar(100) + "\n");
  host.SetProgressPos(0);  // the next run's first step: no bar until its timer starts
  EXPECT_EQ(host.position(), 0);
  EXPECT_EQ(err.str().size(), (ProgressRenderer::Bar(0).size() + 1) * 3);
}

TEST_F(CliHostFixture, AFailedRunsBarEndsWhereTheRunStopped) {
  std::optional<int> stopped_at = 15;  // within the tenth already written: still shown
  host.SetStoppedAt([&stopped_at] { return stopped_at; });
  host.StartTimer(kProgressTimerId, kProgressTimerPeriodMs);
  clock.PauseMs(1000);
  host.DispatchPendingMessages();  // tick: 10 %
  host.StopTimer(kProgressTimerId);
  host.SetProgressPos(100);  // the final position, which the window shows as it is
  EXPECT_EQ(host.position(), 100);
  EXPECT_EQ(err.str(), ProgressRenderer::Bar(0) + "\n" + ProgressRenderer::Bar(10) + "\n" +
                           ProgressRenderer::Bar(15) + "\n");

  // A run that did not fail ends at the final position.
  stopped_at.reset();
  err.str("");
  host.SetProgressPos(0);  // the next run's first step
  host.StartTimer(kProgressTimerId, kProgressTimerPeriodMs);
  host.StopTimer(kProgressTimerId);
  host.SetProgressPos(100);
  EXPECT_EQ(err.str(), ProgressRenderer::Bar(0) + "\n" + ProgressRenderer::Bar(100) + "\n");
}

TEST_F(CliHostFixture, StatusTextGoesToStandardOutput) {
  host.SetStatusText(u"アップデート中");
  host.EnableControl(kIdUpdateButton, false);
  EXPECT_EQ(out.str(), "アップデート中\n");
}

}  // namespace
}  // namespace vlx::cli
