// Assembling request frames from a byte stream, whatever pieces it comes in.
#include "sim/frame_decoder.h"

#include <gtest/gtest.h>

#include "support/sim_rig.h"

namespace vlx::simtest {
namespace {

using Kind = sim::DecoderEvent::Kind;

// One decoded event, compared by kind and bytes only.
struct Seen {
  Kind kind;
  Bytes bytes;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Feeds the stream in pieces of piece bytes, where the last piece may be shorter. Noise can arrive
// one piece at a time, so adjacent noise events are joined to make the result independent of piece
// size. At the end, no frame may be left half read.
std::vector<Seen> FeedInPieces(const Bytes& stream, std::size_t piece) {
  sim::FrameDecoder decoder;
  std::vector<Seen> seen;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::size_t n = std::min(piece, stream.size() - at);
    for (auto& e : decoder.Feed(std::span<const std::uint8_t>(stream).subspan(at, n))) {
      if (!seen.empty() && seen.back().kind == Kind::kNoise && e.kind == Kind::kNoise) {
        seen.back().bytes.insert(seen.back().bytes.end(), e.bytes.begin(), e.bytes.end());
      } else {
        seen.push_back({e.kind, e.bytes});
      }
    }
  }
  EXPECT_FALSE(decoder.InFrame());
  return seen;
}

TEST(FrameDecoder, FindsFramesNoiseAndBadSumsInAnyPieces) {
  // A frame is start byte, command, sub, a little-endian length, the data, then a 16-bit
  // little-endian sum of all the earlier bytes. Here 01 + EF = F0 gives the sum F0 00, so F1 00
  // fails.
  const Bytes serial = Hex("01 EF 00 00 00 F0 00");
  const Bytes bad_sum = Hex("01 EF 00 00 00 F1 00");
  const Bytes block = [] {
    // The length bytes 00 04 mean 0x0400, so 1024 data bytes follow the 5-byte header.
    Bytes f = Hex("01 DA 08 00 04");
    f.resize(5 + 1024, 0xAB);
    const std::uint32_t sum = SumOf(f);
    f.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    f.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
    return f;
  }();
  Bytes stream = Hex("FF 00 55");
  stream.insert(stream.end(), serial.begin(), serial.end());
  stream.insert(stream.end(), bad_sum.begin(), bad_sum.end());
  stream.insert(stream.end(), block.begin(), block.end());
  stream.insert(stream.end(), serial.begin(), serial.end());

  const std::vector<Seen> expected{{Kind::kNoise, Hex("FF 00 55")},
                                   {Kind::kFrame, serial},
                                   {Kind::kBadSum, bad_sum},
                                   {Kind::kFrame, block},
                                   {Kind::kFrame, serial}};
  // Piece sizes from one byte to the whole stream split the frames at different places, yet every
  // size must give the same events.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{7},
                                  std::size_t{100}, stream.size()}) {
    EXPECT_EQ(FeedInPieces(stream, piece), expected) << "pieces of " << piece;
  }
}

TEST(FrameDecoder, ReportsWhereInTheFeedEachEventEnds) {
  sim::FrameDecoder decoder;
  const Bytes stream = Hex("AA 01 EF 00 00 00 F0 00 01 9D");
  const auto events = decoder.Feed(stream);
  ASSERT_EQ(events.size(), 2u);
  // end counts the fed bytes up to the end of each event. The noise byte AA ends at 1 and the
  // 7-byte frame at 8, which leaves 01 9D as a started frame.
  EXPECT_EQ(events[0].end, 1u);
  EXPECT_EQ(events[1].end, 8u);
  EXPECT_TRUE(decoder.InFrame());
  EXPECT_EQ(decoder.DropPartial(), Hex("01 9D"));
  EXPECT_FALSE(decoder.InFrame());
  // After the drop the hunt starts afresh.
  const auto next = decoder.Feed(Hex("01 EF 00 00 00 F0 00"));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].kind, Kind::kFrame);
}

TEST(FrameDecoder, WaitsForAllThatTheLengthFieldPromises) {
  sim::FrameDecoder decoder;
  EXPECT_TRUE(decoder.Feed(Hex("01 DA 00 FF FF")).empty());  // 65535 data bytes to come
  EXPECT_TRUE(decoder.Feed(Bytes(65535, 0)).empty());
  const auto events = decoder.Feed(Hex("00 00"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::kBadSum);
  // The frame is 5 + 65535 + 2 = 65542 bytes. Its bytes sum to 0x2D9, not 0, so it comes out as a
  // bad sum.
  EXPECT_EQ(events[0].bytes.size(), 65542u);
}

}  // namespace
}  // namespace vlx::simtest
