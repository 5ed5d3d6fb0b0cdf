// The decoded source against the plain decoding: the same codes over any range, its cache never
// over its cap whatever is visited, the least recently used block the one that makes way, and a
// range the file does not hold raising before any visit. Also the decoded test recording of testkit.
#include "source/DecodedSource.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/Errors.h"
#include "support/TestFiles.h"
#include "testkit/DeltaRecording.h"

namespace {

// Channel 1 of 8-bit codes, channel 2 of 16-bit codes, each "decoded" from the plain codes kept
// here (a block a copy), so that the cache is what is under test.
class TPlainDecoded final : public TDecodedSource {
 public:
  // The fixed seed gives the same codes on every run. Both channels draw from one generator in
  // turn; masking with 0xFFF keeps the channel 2 codes within 0 to 4095.
  TPlainDecoded(size_t cap, uint64_t block, uint64_t held) : TDecodedSource(cap), FBlock(block) {
    std::mt19937 rng(3);
    for (uint64_t j = 0; j < held; ++j) {
      F8.push_back(uint8_t(rng()));
      F16.push_back(uint16_t(rng() & 0xFFF));
    }
  }
  TCodeFormat Format(int ch) const override { return {uint8_t(ch == 1 ? 8 : 16), false, false}; }
  // Both channels are filled together and have equal lengths, so the size of F8 serves for either.
  uint64_t Held(int) const override { return F8.size(); }
  bool Changed() const override { return false; }
  std::vector<uint8_t> F8;
  std::vector<uint16_t> F16;

 protected:
  uint64_t BlockSamples(int) const override { return FBlock; }
  // Block k starts at sample k * FBlock, and the span's size says how many codes to copy. The last
  // block must therefore be asked for with just the codes that remain: of 25013 samples in blocks
  // of 1000, block 25 has 13.
  void DecodeBlock(int, uint64_t k, std::span<uint8_t> codes) const override {
    EXPECT_LE(codes.size(), FBlock);
    std::copy_n(F8.begin() + long(k * FBlock), codes.size(), codes.begin());
  }
  void DecodeBlock(int, uint64_t k, std::span<uint16_t> codes) const override {
    std::copy_n(F16.begin() + long(k * FBlock), codes.size(), codes.begin());
  }

 private:
  uint64_t FBlock;
};

// Joins the spans of one visit into a vector, checking on the way that each span starts at the
// sample where the one before it ended.
template <class T>
std::vector<T> Collect(const TSampleSource& s, int ch, uint64_t first, uint64_t count) {
  std::vector<T> got;
  Visit<T>(s, ch, first, count, [&](std::span<const T> c, uint64_t at) {
    EXPECT_EQ(at, first + got.size());
    // Reads one element before the span. From the second span on, that element must be readable
    // and hold the previous code, even where the two spans come from different blocks.
    if (!got.empty()) EXPECT_EQ(c.data()[-1], got.back());
    got.insert(got.end(), c.begin(), c.end());
  });
  return got;
}

struct TCacheCase {
  const char* Name;
  // In bytes, not samples: a block of 1000 samples takes 1000 bytes on channel 1 and 2000 on
  // channel 2.
  size_t Cap;
  uint64_t Block;
};
// With 25013 samples, blocks of 37 leave a last block of one code (676 * 37 = 25012). A cap of
// 1500 has room for a block of 1000 codes on channel 1 but not on channel 2, whose block needs
// 2000 bytes.
const TCacheCase kCacheCases[] = {
    {"NoCache", 0, 1000},      {"OneBlock", 2000, 1000},   {"ThreeBlocks", 6000, 1000},
    {"SmallBlocks", 1000, 37}, {"AllOfIt", 1 << 20, 1000}, {"BlockOverCap", 1500, 1000},
};

class DecodedSourceTest : public ::testing::TestWithParam<TCacheCase> {};

TEST_P(DecodedSourceTest, EqualsThePlainDecodingAndNeverHoldsMoreThanItsCap) {
  const TCacheCase& c = GetParam();
  const uint64_t held = 25'013;
  TPlainDecoded source(c.Cap, c.Block, held);
  std::mt19937 rng(11);
  for (int k = 0; k < 200; ++k) {
    const uint64_t a = rng() % held, b = rng() % held;
    // Every third range takes in the larger index too, so it can reach the last sample but not
    // pass it. The others stop before it and are empty when a equals b.
    const uint64_t first = std::min(a, b), count = std::max(a, b) - first + (k % 3 == 0 ? 1 : 0);
    // Alternating the channels brings blocks of both widths under the same cap.
    const int ch = 1 + k % 2;
    SCOPED_TRACE(testing::Message() << "channel " << ch << ", samples " << first << " + " << count);
    if (ch == 1) {
      const std::vector<uint8_t> got = Collect<uint8_t>(source, 1, first, count);
      // The form of std::equal with four iterators also compares the lengths, so a visit that
      // hands over too few codes fails.
      ASSERT_TRUE(std::equal(got.begin(), got.end(), source.F8.begin() + long(first),
                             source.F8.begin() + long(first + count)));
    } else {
      const std::vector<uint16_t> got = Collect<uint16_t>(source, 2, first, count);
      ASSERT_TRUE(std::equal(got.begin(), got.end(), source.F16.begin() + long(first),
                             source.F16.begin() + long(first + count)));
    }
    ASSERT_LE(source.CachedBytes(), c.Cap);
  }
  // The check in the loop sees the cache only between visits; this one covers its peak during
  // them.
  EXPECT_LE(source.MostCachedBytes(), c.Cap);
  EXPECT_EQ(source.CodeAt(2, held - 1), source.F16.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodedSourceTest, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DecodedSource, TheLeastRecentlyUsedBlockMakesWay) {
  TPlainDecoded source(2 * 100, 100, 1000);  // two blocks of channel 1
  // Ten codes from the sixth of block k stay inside that block, so one call uses one block.
  auto block = [&](uint64_t k) { Collect<uint8_t>(source, 1, k * 100 + 5, 10); };
  block(0);
  block(1);
  // Makes block 1 the older of the two. If the oldest decoded block were dropped instead, block 2
  // would push out block 0, and the next read of block 0 would raise the count to 4.
  block(0);
  EXPECT_EQ(source.Decodings(), 2u);
  block(2);  // block 1 was used least recently
  EXPECT_EQ(source.Decodings(), 3u);
  block(0);
  EXPECT_EQ(source.Decodings(), 3u);
  block(1);
  EXPECT_EQ(source.Decodings(), 4u);
  EXPECT_EQ(source.CachedBytes(), 200u);
}

TEST(DecodedSource, ARangeItDoesNotHoldRaisesBeforeAnyVisit) {
  TPlainDecoded source(1 << 16, 100, 1000);
  bool visited = false;
  // 950 + 51 is 1001, one sample more than is held. The 50 samples that do exist must not be
  // handed over first.
  EXPECT_THROW(Visit<uint8_t>(source, 1, 950, 51, [&](auto, uint64_t) { visited = true; }), EReadError);
  EXPECT_THROW(Visit<uint16_t>(source, 2, 1000, 1, [&](auto, uint64_t) { visited = true; }), EReadError);
  // The range is held, but channel 1 has 8-bit codes: asking for the wrong width raises as well.
  EXPECT_THROW(Visit<uint16_t>(source, 1, 0, 1, [&](auto, uint64_t) { visited = true; }), EReadError);
  EXPECT_FALSE(visited);
  EXPECT_EQ(source.Decodings(), 0u);
}

TEST(DeltaRecording, OpensAsARecordingAndItsSourceDecodesTheWrittenCodes) {
  TTestDir dir;
  TDeltaSetup setup;
  setup.Channels = 3;
  setup.Samples = 50'000;
  setup.BlockSamples = 3000;
  // Far less than the 150000 codes of the three channels, so reading them all cannot leave
  // everything cached.
  setup.CacheBytes = 10'000;
  // The channel number enters the code, so mixed-up channels show, and the cast wraps the sum to 8
  // bits.
  auto code = [](int ch, uint32_t j) { return uint8_t((j * 7 + ch * 31 + (j >> 9)) ^ (j % 13)); };
  const QString path = dir.Path("codes.delta");
  WriteDeltaFile(path, setup, code);
  const TDeltaRecording recording(path, setup);
  ASSERT_TRUE(recording.Valid());
  EXPECT_EQ(recording.SampleCount(), setup.Samples);
  EXPECT_EQ(recording.Source().Mapped(), nullptr);
  EXPECT_FALSE(recording.Source().Changed());
  for (int ch = 1; ch <= 3; ++ch) {
    ASSERT_EQ(recording.Source().Held(ch), setup.Samples);
    const std::vector<uint8_t> got = Collect<uint8_t>(recording.Source(), ch, 0, setup.Samples);
    for (uint32_t j = 0; j < setup.Samples; ++j)
      ASSERT_EQ(got[j], code(ch, j)) << "channel " << ch << ", sample " << j;
  }
  EXPECT_LE(recording.Decoded().MostCachedBytes(), setup.CacheBytes);
  // A sample's value is the entry of its channel's CodeData table at the sample's code.
  EXPECT_DOUBLE_EQ(recording.SampleData(2, 777), recording.CodeData(2)[code(2, 777)]);
  EXPECT_THROW(recording.SampleData(1, setup.Samples), EReadError);
}

}  // namespace
