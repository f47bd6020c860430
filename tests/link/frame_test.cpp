#include "link/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace vlx {
namespace {

struct SumCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::int32_t count;
  std::uint16_t expected;
};

class FrameSumTest : public testing::TestWithParam<SumCase> {};

TEST_P(FrameSumTest, AddsBytesModulo65536) {
  const SumCase& c = GetParam();
  EXPECT_EQ(FrameSum(c.bytes, c.count), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameSumTest,
    testing::Values(SumCase{"empty", {}, 0, 0x0000},
                    SumCase{"negative_count", {0x10, 0x20}, -1, 0x0000},
                    SumCase{"zero_count_ignores_bytes", {0x10, 0x20}, 0, 0x0000},
                    SumCase{"abc", {0x61, 0x62, 0x63}, 3, 0x0126},
                    SumCase{"ff_257_times", std::vector<std::uint8_t>(257, 0xFF), 257, 0xFFFF},
                    SumCase{"ff_258_times_wraps", std::vector<std::uint8_t>(258, 0xFF), 258, 0x00FE},
                    SumCase{"count_limits_the_range", {0x01, 0x02, 0x40}, 2, 0x0003},
                    SumCase{"count_beyond_range_is_clipped", {0x01, 0x02}, 9, 0x0003}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(FrameBuildTest, SerialNumberRequestOnTheLine) {
  std::vector<std::uint8_t> frame = BuildRequest(0xEF, 0x00, {});
  EXPECT_EQ(frame, (std::vector<std::uint8_t>{0x01, 0xEF, 0x00, 0x00, 0x00}));
  AppendSum(frame);
  EXPECT_EQ(frame, (std::vector<std::uint8_t>{0x01, 0xEF, 0x00, 0x00, 0x00, 0xF0, 0x00}));
}

TEST(FrameBuildTest, LengthAndSumAreLittleEndian) {
  const std::vector<std::uint8_t> data(1024, 0x00);
  std::vector<std::uint8_t> frame = BuildRequest(0xDA, 0x08, data);
  ASSERT_EQ(frame.size(), 5u + 1024u);
  EXPECT_EQ(frame[3], 0x00);
  EXPECT_EQ(frame[4], 0x04);
  EXPECT_EQ(HeaderDataLength(frame), 1024);

  // 0x01 + 0xFF + 0xFF + 0x64 = 0x0263 goes out as 63 02.
  std::vector<std::uint8_t> small{0x01, 0xFF, 0xFF, 0x64};
  AppendSum(small);
  EXPECT_EQ(small[4], 0x63);
  EXPECT_EQ(small[5], 0x02);
}

}  // namespace
}  // namespace vlx
