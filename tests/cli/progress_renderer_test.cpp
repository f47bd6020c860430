// The progress bar: redrawn in place on a terminal, a few plain lines anywhere else.
#include "cli/progress_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vlx::cli {
namespace {

TEST(ProgressRendererTest, BarHasAFixedWidthAndClampsItsValue) {
  EXPECT_EQ(ProgressRenderer::Bar(0), "[" + std::string(40, '-') + "]   0%");
  EXPECT_EQ(ProgressRenderer::Bar(50), "[" + std::string(20, '#') + std::string(20, '-') + "]  50%");
  EXPECT_EQ(ProgressRenderer::Bar(100), "[" + std::string(40, '#') + "] 100%");
  EXPECT_EQ(ProgressRenderer::Bar(117), ProgressRenderer::Bar(100));
  EXPECT_EQ(ProgressRenderer::Bar(-3), ProgressRenderer::Bar(0));
}

TEST(ProgressRendererTest, PlainModeWritesOneLinePerTenthAndNoCarriageReturn) {
  ProgressRenderer r(ProgressRenderer::Mode::kPlain);
  std::string log;
  for (int p = 0; p <= 100; ++p) {
    log += r.Update(p);
    log += r.Update(p);  // a repeated tick adds nothing
  }
  log += r.Finish();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 11);
  EXPECT_EQ(log.find('\r'), std::string::npos);
  EXPECT_EQ(log.substr(0, log.find('\n')), ProgressRenderer::Bar(0));
  EXPECT_NE(log.find(ProgressRenderer::Bar(100) + "\n"), std::string::npos);
}

TEST(ProgressRendererTest, PlainModeSkipsToTheTenthReached) {
  // Ticks a second apart jump by several percent; each line shows where the bar stands.
  ProgressRenderer r(ProgressRenderer::Mode::kPlain);
  EXPECT_EQ(r.Update(0), ProgressRenderer::Bar(0) + "\n");
  EXPECT_EQ(r.Update(7), "");
  EXPECT_EQ(r.Update(13), ProgressRenderer::Bar(13) + "\n");
  EXPECT_EQ(r.Update(19), "");
  EXPECT_EQ(r.Update(57), ProgressRenderer::Bar(57) + "\n");
  EXPECT_EQ(r.Update(50), "") << "never goes back";
  EXPECT_EQ(r.Update(100), ProgressRenderer::Bar(100) + "\n");
  EXPECT_EQ(r.Finish(), "");
  EXPECT_EQ(r.Suspend(), "");
  EXPECT_EQ(r.Resume(), "");
}

TEST(ProgressRendererTest, TerminalModeRedrawsOneLineAndEndsIt) {
  ProgressRenderer r(ProgressRenderer::Mode::kTerminal);
  EXPECT_EQ(r.Suspend(), "") << "no bar yet";
  EXPECT_EQ(r.Update(0), "\r" + ProgressRenderer::Bar(0));
  EXPECT_EQ(r.Update(0), "");
  EXPECT_EQ(r.Update(1), "\r" + ProgressRenderer::Bar(1));
  // Another line is written over the bar's place, then the bar comes back.
  EXPECT_EQ(r.Suspend(), "\r" + std::string(ProgressRenderer::Bar(0).size(), ' ') + "\r");
  EXPECT_EQ(r.Resume(), ProgressRenderer::Bar(1));
  EXPECT_EQ(r.Finish(), "\n");
  EXPECT_EQ(r.Finish(), "") << "ended once";
  EXPECT_EQ(r.Update(5), "\r" + ProgressRenderer::Bar(5)) << "a new bar starts";
}

}  // namespace
}  // namespace vlx::cli
