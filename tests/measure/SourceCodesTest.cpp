// The code reductions read through the recording's source: 16-bit channels through the typed
// VisitCodes, and a recording whose codes are not stored plainly (decoded source) through every one
// of them, equal to the codes written.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "measure/ChannelCodes.h"
#include "platform/Errors.h"
#include "support/TestFiles.h"
#include "testkit/Codes16Recording.h"
#include "testkit/DeltaRecording.h"

namespace {

// The 32-bit product wraps on purpose. The shift binds tighter than the mask, so the result is the
// top 12 bits of the sum, a code from 0 to 4095.
uint16_t Code16(int ch, uint32_t j) {
  return uint16_t((j * 2654435761u + uint32_t(ch) * 977u) >> 20 & 0xFFF);
}

struct TCodes16Case {
  int Channels;
  bool BigEndian;
};

class Codes16Test : public ::testing::TestWithParam<TCodes16Case> {};

// The visit starts at sample 3, not 0, so an index counted from the start of the range would
// differ from one counted from the start of the record.
TEST_P(Codes16Test, TheTypedVisitHandsTheWrittenCodes) {
  TTestDir dir;
  TCodes16Setup setup;
  setup.Channels = GetParam().Channels;
  setup.BigEndian = GetParam().BigEndian;
  setup.Samples = 10'007;
  const QString path = dir.Path("codes16.bin");
  WriteCodes16File(path, setup, Code16);
  const TCodes16Recording recording(path, setup);
  for (int ch = 1; ch <= setup.Channels; ++ch) {
    SCOPED_TRACE(testing::Message() << "channel " << ch);
    EXPECT_EQ(recording.Source().Format(ch).Bits, 16);
    std::vector<uint16_t> got;
    VisitCodes<uint16_t>(recording, ch, {3, setup.Samples}, [&](const uint16_t* c, uint32_t n, uint32_t j0) {
      // Chunks may have any length, but each must begin where the last one ended: the first at 3,
      // and after 1000 codes the next at 1003.
      EXPECT_EQ(j0, 3 + got.size());
      got.insert(got.end(), c, c + n);
    });
    // The size must be right before the loop below indexes got; a short visit ends the test here.
    ASSERT_EQ(got.size(), setup.Samples - 3);
    for (uint32_t j = 3; j < setup.Samples; ++j) ASSERT_EQ(got[j - 3], Code16(ch, j)) << "sample " << j;
    // Code 2048 stands for zero and 512 codes for one unit, so code 2560 would read as 1.0.
    EXPECT_DOUBLE_EQ(recording.SampleData(ch, 77), (Code16(ch, 77) - 2048.0) / 512);
    // Its codes are not bytes: the 8-bit visit refuses them instead of handing half-words.
    EXPECT_THROW(VisitCodes(recording, ch, {0, 10}, [](const uint8_t*, uint32_t, uint32_t) {}), EReadError);
  }
  // The end of a range is exclusive: Samples itself was accepted above, one more raises.
  EXPECT_THROW(
      VisitCodes<uint16_t>(recording, 1, {0, setup.Samples + 1}, [](const uint16_t*, uint32_t, uint32_t) {}),
      EReadError);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Codes16Test,
                         ::testing::Values(TCodes16Case{1, false}, TCodes16Case{1, true},
                                           TCodes16Case{2, false}, TCodes16Case{3, true},
                                           TCodes16Case{4, false}, TCodes16Case{4, true}));

TEST(SourceCodes, ADecodedRecordingReadsAsItsCodesInEveryReduction) {
  TTestDir dir;
  TDeltaSetup setup;
  setup.Channels = 4;
  setup.Samples = 20'000;
  // Neither the record nor the ends of the range, 123 and 19000, are multiples of 777, and the
  // cache limit is far below the 20000 codes of one channel.
  setup.BlockSamples = 777;
  setup.CacheBytes = 3000;
  // The fixed seed gives the same codes on every run.
  std::mt19937 rng(9);
  std::vector<std::vector<uint8_t>> codes(4);
  for (auto& v : codes)
    for (uint32_t j = 0; j < setup.Samples; ++j) v.push_back(uint8_t(rng()));
  const QString path = dir.Path("codes.delta");
  WriteDeltaFile(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
  const TDeltaRecording recording(path, setup);
  const TSampleRange r{123, 19'000};
  const std::array<TChannel, 4> all{1, 2, 3, 4};
  std::array<TCodeSpan, 4> spans{};
  ChannelCodeSpans(recording, all.data(), all.size(), r, spans.data());
  // The block scan declines this recording by returning false; the lanes are read through
  // VisitLaneCodes instead.
  EXPECT_FALSE(ScanLaneBlock(recording, all.data(), all.size(), r,
                             [](const uint8_t*, uint32_t, uint32_t, const uint32_t*) {}));
  std::array<std::vector<uint8_t>, 4> laneCodes;
  VisitLaneCodes(recording, all.data(), all.size(), r, [&](size_t k, const uint8_t* c, uint32_t n, uint32_t) {
    // k is the position in the channel list, not the channel number. Appending per lane works
    // however the chunks of different lanes alternate.
    laneCodes[k].insert(laneCodes[k].end(), c, c + n);
  });
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "channel " << k + 1);
    const auto first = codes[k].begin() + r.First, last = codes[k].begin() + r.Last;
    EXPECT_EQ(spans[k].Lo, *std::min_element(first, last));
    EXPECT_EQ(spans[k].Hi, *std::max_element(first, last));
    // With both ends given, std::equal also compares the lengths, so a lost or surplus code fails.
    EXPECT_TRUE(std::equal(laneCodes[k].begin(), laneCodes[k].end(), first, last));
    EXPECT_EQ(CodeAt(recording, all[k], 4321), codes[k][4321]);
  }
  // Checked after all the reductions, so the peak covers every read above.
  EXPECT_LE(recording.Decoded().MostCachedBytes(), setup.CacheBytes);
  EXPECT_THROW(CodeAt(recording, 1, setup.Samples), EReadError);
}

}  // namespace
