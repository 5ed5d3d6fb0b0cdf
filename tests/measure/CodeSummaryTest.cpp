// The min/max summary against a plain scan of the codes one by one: every block of every level, and
// the span of ranges at and around block edges, of every lane layout the families have; its size;
// its progress and its stop; and that a summary is only taken for the codes it was made of.
#include "measure/CodeSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <vector>

#include "measure/ChannelCodes.h"
#include "support/TestFiles.h"
#include "testkit/Codes16Recording.h"
#include "testkit/DeltaRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/Ds1000zFile.h"
#include "wfm/RigolWFMFile.h"

namespace {

// The plain rule: every sample's byte, one at a time.
TCodeSpan PlainSpan(const TRecording& recording, TChannel ch, TSampleRange r) {
  const TCodeLayout at = recording.CodeLayout(ch);
  TCodeSpan s;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    const uint8_t c = recording.Bytes().GetAsByte(at.Offset + j * std::max<uint32_t>(at.Stride, 1));
    s.Lo = std::min(s.Lo, c);
    s.Hi = std::max(s.Hi, c);
  }
  return s;
}

// Codes whose extremes move from block to block: a random walk with rare spikes to 0 and 255, so a
// block's extremes are seldom the record's.
std::vector<uint8_t> Codes(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  int c = 128;
  for (auto& s : v) {
    c = std::clamp(c + int(rng() % 9) - 4, 20, 235);
    s = uint8_t(rng() % 5000 == 0 ? (rng() % 2 ? 0 : 255) : c);
  }
  return v;
}

// Every level's blocks against the plain rule, and the summary's size.
void ExpectLevelsArePlain(const TRecording& recording, const TCodeSummary& summary) {
  for (int i = 1; i <= recording.ChannelCount(); ++i) {
    const TChannelSummary* s = summary.Channel(recording, i);
    const uint32_t n = recording.SampleCount();
    ASSERT_EQ(s != nullptr, recording.Recorded(i) && n >= kSummaryBlock) << "channel " << i;
    if (!s) continue;
    EXPECT_LE(s->Bytes() * 8, n) << "channel " << i;
    for (size_t l = 0; l < s->Levels().size(); ++l) {
      const TChannelSummary::TLevel& level = s->Levels()[l];
      const uint32_t size = level.BlockSamples;
      ASSERT_EQ(level.Lo.size(), (uint64_t(n) + size - 1) / size);
      for (size_t b = 0; b < level.Lo.size(); ++b) {
        const TCodeSpan plain =
            PlainSpan(recording, i, {uint32_t(b * size), uint32_t(std::min<uint64_t>(n, (b + 1) * size))});
        ASSERT_EQ((TCodeSpan{level.Lo[b], level.Hi[b]}), plain)
            << "channel " << i << " level " << l << " block " << b;
      }
    }
  }
}

// Ranges at and beside block edges of every level, the whole record, its ends, single samples,
// nothing, and random ones.
std::vector<TSampleRange> RangesOf(uint32_t n, uint32_t seed) {
  std::vector<TSampleRange> ranges{{0, n}, {0, 0}, {n / 2, n / 2}};
  const uint32_t edges[] = {0, 1, 63, 64, 65, 127, 128, 511, 512, 513, 4095, 4096, 4097, 32767, 32768, 32769};
  for (uint32_t a : edges)
    for (uint32_t b : edges) {
      for (uint32_t from : {a, n > a ? n - a : 0u})
        for (uint32_t to : {b, n > b ? n - b : 0u})
          if (from < to && to <= n) ranges.push_back({from, to});
    }
  std::mt19937 rng(seed);
  for (int k = 0; k < 400 && n > 0; ++k) {
    const uint32_t a = rng() % n, b = a + 1 + rng() % (n - a);
    ranges.push_back({a, b});
  }
  if (n > 0) ranges.push_back({n - 1, n});
  return ranges;
}

void ExpectSpansArePlain(const TRecording& recording, const TCodeSummary& summary, uint32_t seed) {
  for (int i = 1; i <= recording.ChannelCount(); ++i) {
    if (!recording.Recorded(i)) continue;
    for (const TSampleRange r : RangesOf(recording.SampleCount(), seed + uint32_t(i)))
      ASSERT_EQ(SummarisedCodeSpan(recording, &summary, i, r), PlainSpan(recording, i, r))
          << "channel " << i << " samples " << r.First << " .. " << r.Last;
  }
}

struct TZCase {
  const char* name;
  unsigned channels;  // bit i: channel i + 1 recorded
  uint32_t depth;
};

// One, two and four lanes, three channels in four lanes; records shorter than a block, of whole
// blocks, ending in a short block, and deep enough for four levels.
const TZCase kZCases[] = {
    {"one_lane_short", 0b0001, 50},        {"one_lane_whole_blocks", 0b0001, 64 * 70},
    {"one_lane_levels", 0b0100, 300001},   {"two_lanes", 0b0011, 64 * 8 * 8 + 5},
    {"two_lanes_levels", 0b1010, 270000},  {"three_in_four_lanes", 0b1101, 40001},
    {"four_lanes_levels", 0b1111, 262144}, {"four_lanes_one_block", 0b1111, 64},
    {"four_lanes_one_sample", 0b1111, 1},
};

void PrintTo(const TZCase& c, std::ostream* os) {
  *os << c.name;
}

class CodeSummaryDs1000z : public ::testing::TestWithParam<TZCase> {};

TEST_P(CodeSummaryDs1000z, EqualsThePlainScan) {
  const TZCase& zc = GetParam();
  TDs1000zFields f;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int i = 0; i < 4; ++i) {
    f.ch[i].enabled = (zc.channels >> i) & 1;
    codes[size_t(i)] = Codes(zc.depth, 7 + uint32_t(i));
  }
  TTestDir dir;
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("z.wfm"), BuildDs1000z(f, codes, zc.depth)));
  const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(z);
  ASSERT_TRUE(summary);
  ExpectLevelsArePlain(z, *summary);
  ExpectSpansArePlain(z, *summary, zc.depth);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CodeSummaryDs1000z, ::testing::ValuesIn(kZCases),
                         [](const auto& info) { return std::string(info.param.name); });

// DS1000E/D: two channels each in a run of its own, the header bytes in the first samples included.
TEST(CodeSummary, TwoChannelsApartEqualThePlainScan) {
  for (const uint32_t n : {16u, 100000u}) {
    TWfmFields f;
    f.noDatapoints = n;
    f.ch1.written = 1;
    f.ch2.written = 1;
    TTestDir dir;
    TRigolWFMFile w;
    w.Open(dir.Write(QStringLiteral("w.wfm"), BuildWfm(f, Codes(n, 1), Codes(n, 2))));
    const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(w);
    ASSERT_TRUE(summary);
    ExpectLevelsArePlain(w, *summary);
    ExpectSpansArePlain(w, *summary, n);
  }
}

// Channels whose codes are not plain bytes in the mapping are summarised through the source's visits:
// 16-bit codes (one or four interleaved channels, either byte order) and decoded 8-bit codes. Every
// level and every span equals a plain scan of the codes written.
struct TSourceCase {
  const char* name;
  bool wide;  // 16-bit codes; decoded 8-bit ones otherwise
  int channels;
  bool bigEndian;
  uint32_t depth;
};

const TSourceCase kSourceCases[] = {
    {"codes16_one_little", true, 1, false, 300001},  {"codes16_four_big", true, 4, true, 70001},
    {"codes16_four_little", true, 4, false, 64 * 8}, {"codes16_short", true, 2, true, 50},
    {"decoded_one", false, 1, false, 100003},        {"decoded_four", false, 4, false, 40000},
};

void PrintTo(const TSourceCase& c, std::ostream* os) {
  *os << c.name;
}

class CodeSummaryThroughSource : public ::testing::TestWithParam<TSourceCase> {};

template <class T>
void ExpectPlain(const TRecording& recording, const TCodeSummary& summary,
                 const std::vector<std::vector<T>>& codes, uint32_t seed) {
  auto plain = [&](int ch, TSampleRange r) {
    TCodeSpanOf<T> s;
    for (uint32_t j = r.First; j < r.Last; ++j) {
      s.Lo = std::min(s.Lo, codes[size_t(ch - 1)][j]);
      s.Hi = std::max(s.Hi, codes[size_t(ch - 1)][j]);
    }
    return s;
  };
  const uint32_t n = recording.SampleCount();
  for (int ch = 1; ch <= recording.ChannelCount(); ++ch) {
    const TChannelSummaryOf<T>* s = summary.ChannelOf<T>(recording, ch);
    ASSERT_EQ(s != nullptr, n >= kSummaryBlock) << "channel " << ch;
    if (!s) continue;
    for (size_t l = 0; l < s->Levels().size(); ++l) {
      const auto& level = s->Levels()[l];
      const uint32_t size = level.BlockSamples;
      ASSERT_EQ(level.Lo.size(), (uint64_t(n) + size - 1) / size);
      for (size_t b = 0; b < level.Lo.size(); ++b)
        ASSERT_EQ((TCodeSpanOf<T>{level.Lo[b], level.Hi[b]}),
                  plain(ch, {uint32_t(b * size), uint32_t(std::min<uint64_t>(n, (b + 1) * size))}))
            << "channel " << ch << " level " << l << " block " << b;
    }
    for (const TSampleRange r : RangesOf(n, seed + uint32_t(ch))) {
      if constexpr (sizeof(T) == 1)
        ASSERT_EQ(SummarisedCodeSpan(recording, &summary, ch, r), plain(ch, r))
            << "channel " << ch << " samples " << r.First << " .. " << r.Last;
      else
        ASSERT_EQ(SummarisedCodeSpan16(recording, &summary, ch, r), plain(ch, r))
            << "channel " << ch << " samples " << r.First << " .. " << r.Last;
    }
  }
}

TEST_P(CodeSummaryThroughSource, EqualsThePlainScan) {
  const TSourceCase& c = GetParam();
  TTestDir dir;
  std::mt19937 rng(c.depth);
  if (c.wide) {
    std::vector<std::vector<uint16_t>> codes(size_t(c.channels));
    for (auto& v : codes) {
      int level = 2048;
      for (uint32_t j = 0; j < c.depth; ++j) {
        level = std::clamp(level + int(rng() % 41) - 20, 100, 4000);
        v.push_back(uint16_t(rng() % 5000 == 0 ? (rng() % 2 ? 0 : 65535) : level));
      }
    }
    TCodes16Setup setup;
    setup.Channels = c.channels;
    setup.Samples = c.depth;
    setup.BigEndian = c.bigEndian;
    const QString path = dir.Path("c.w16");
    WriteCodes16File(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
    const TCodes16Recording rec(path, setup);
    const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
    ASSERT_TRUE(summary);
    ExpectPlain(rec, *summary, codes, c.depth);
  } else {
    std::vector<std::vector<uint8_t>> codes;
    for (int ch = 0; ch < c.channels; ++ch) codes.push_back(Codes(c.depth, 30 + uint32_t(ch)));
    TDeltaSetup setup;
    setup.Channels = c.channels;
    setup.Samples = c.depth;
    setup.BlockSamples = 1000;
    setup.CacheBytes = 8000;
    const QString path = dir.Path("c.delta");
    WriteDeltaFile(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
    const TDeltaRecording rec(path, setup);
    const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
    ASSERT_TRUE(summary);
    ExpectPlain(rec, *summary, codes, c.depth);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CodeSummaryThroughSource, ::testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every version of the whole-block fold gives the scalar rule's extremes for every lane count.
TEST(CodeSummary, EveryBlockFoldGivesTheScalarRule) {
  std::mt19937 rng(5);
  std::vector<uint8_t> bytes(kSummaryBlock * 16);
  for (int round = 0; round < 200; ++round) {
    for (auto& b : bytes) b = uint8_t(64 + rng() % 128);
    bytes[rng() % bytes.size()] = uint8_t(rng() % 2 ? 0 : 255);
    for (const uint32_t lanes : {1u, 2u, 4u, 8u, 16u}) {
      std::array<TCodeSpan, 16> want{};
      SummaryBlockScalar(bytes.data(), kSummaryBlock, lanes, want.data());
      for (const TSummaryBlockFold fold : AvailableSummaryBlockFolds()) {
        std::array<TCodeSpan, 16> got{};
        fold(bytes.data(), lanes, got.data());
        for (uint32_t l = 0; l < lanes; ++l) ASSERT_EQ(got[l], want[l]) << "lanes " << lanes << " lane " << l;
      }
    }
  }
}

class TFourLanes {
 public:
  explicit TFourLanes(uint32_t depth) {
    TDs1000zFields f;
    std::array<std::vector<uint8_t>, 4> codes;
    for (int i = 0; i < 4; ++i) {
      f.ch[i].enabled = true;
      codes[size_t(i)] = Codes(depth, 30 + uint32_t(i));
    }
    FFile.Open(FDir.Write(QStringLiteral("four.wfm"), BuildDs1000z(f, codes, depth)));
  }
  const TDs1000zFile& File() const { return FFile; }

 private:
  TTestDir FDir;
  TDs1000zFile FFile;
};

// Progress rises to 1, told every four million bytes read; a false answer stops the build without a
// summary.
TEST(CodeSummary, ProgressRisesToOneAndAFalseAnswerStops) {
  const TFourLanes four(3000000);
  std::vector<double> told;
  ASSERT_TRUE(BuildCodeSummary(four.File(), [&](double f) {
    told.push_back(f);
    return true;
  }));
  ASSERT_GE(told.size(), 3u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_GT(told.front(), 0.0);
  EXPECT_EQ(told.back(), 1.0);

  int calls = 0;
  EXPECT_FALSE(BuildCodeSummary(four.File(), [&](double) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

// A summary is the codes it was made of: another recording, even of the same layout and length, or
// a channel of another place, gets none, and the span is then read sample by sample.
TEST(CodeSummary, IsTakenOnlyForTheCodesItWasMadeOf) {
  const TFourLanes a(5000);
  const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(a.File());
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->Channel(a.File(), 3));

  TDs1000zFields f;
  f.ch[0].enabled = true;
  TTestDir dir;
  TDs1000zFile other;
  other.Open(dir.Write(QStringLiteral("other.wfm"), BuildDs1000z(f, {Codes(5000, 99)}, 5000)));
  EXPECT_FALSE(summary->Channel(other, 1));
  EXPECT_EQ(SummarisedCodeSpan(other, summary.get(), 1, {0, 5000}), PlainSpan(other, 1, {0, 5000}));
}

// A channel whose record the file does not hold whole has no summary (its frames raise the reader's
// error); the others have theirs.
class TShiftedChannel2 : public TDs1000zFile {
 public:
  TCodeLayout CodeLayout(TChannel Ch) const override {
    TCodeLayout at = TDs1000zFile::CodeLayout(Ch);
    if (int(Ch) == 2) at.Offset += 600 * at.Stride;
    return at;
  }
};

TEST(CodeSummary, AChannelTheFileDoesNotHoldWholeHasNone) {
  TDs1000zFields f;
  for (auto& ch : f.ch) ch.enabled = true;
  TTestDir dir;
  TShiftedChannel2 z;
  z.Open(dir.Write(QStringLiteral("cut.wfm"), BuildDs1000z(f, {Codes(1000, 1), Codes(1000, 2)}, 1000)));
  const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(z);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->Channel(z, 2));
  for (const int ch : {1, 3, 4}) {
    ASSERT_TRUE(summary->Channel(z, ch)) << ch;
    EXPECT_EQ(SummarisedCodeSpan(z, summary.get(), ch, {0, 1000}), PlainSpan(z, ch, {0, 1000}));
  }
}

// The summary's core for both code widths, fed codes that lie in memory: lanes interleaved code by
// code, handed over in pieces of random lengths (inside blocks, across them, whole runs of blocks),
// each level's blocks against a plain min/max of every lane's codes, and the span of ranges by the
// summary's rule against a plain min/max over the codes.
template <class T>
class TypedCodeSummary : public ::testing::Test {};
using TCodeTypes = ::testing::Types<uint8_t, uint16_t>;
TYPED_TEST_SUITE(TypedCodeSummary, TCodeTypes);

// A random walk over twelve bits (all eight for 8-bit codes), with rare spikes to 0 and the top code.
template <class T>
std::vector<T> WalkCodes(size_t n, uint32_t seed) {
  constexpr int kTop = std::numeric_limits<T>::max();
  const int hi = sizeof(T) == 1 ? 235 : 4095 - 20;
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  int c = hi / 2;
  for (auto& s : v) {
    c = std::clamp(c + int(rng() % 9) - 4, 20, hi);
    s = T(rng() % 3000 == 0 ? (rng() % 2 ? 0 : kTop) : c);
  }
  return v;
}

template <class T>
TCodeSpanOf<T> PlainOf(const T* codes, uint32_t lanes, uint32_t lane, TSampleRange r) {
  TCodeSpanOf<T> s;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    s.Lo = std::min(s.Lo, codes[size_t(j) * lanes + lane]);
    s.Hi = std::max(s.Hi, codes[size_t(j) * lanes + lane]);
  }
  return s;
}

TYPED_TEST(TypedCodeSummary, LevelsFromPiecesArePlain) {
  using T = TypeParam;
  struct TCase {
    uint32_t lanes, samples;
  };
  const TCase cases[] = {{1, 1},       {1, 63},     {1, 64},        {1, 64 * 9 + 1}, {1, 300001},
                         {2, 64 * 64}, {2, 270000}, {3, 40001},     {4, 262144},     {4, 65},
                         {8, 100000},  {16, 5000},  {8, 64 * 8 * 8}};
  std::mt19937 rng(9);
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lanes << " lanes of " << c.samples << " samples");
    const std::vector<T> codes = WalkCodes<T>(size_t(c.samples) * c.lanes, c.samples + c.lanes);
    TSummaryBuilderOf<T> builder(c.samples, c.lanes);
    for (size_t row = 0; row < c.samples;) {
      const size_t piece = std::min<size_t>(c.samples - row, rng() % 3 ? rng() % 200 : rng() % 5000);
      builder.Add(codes.data() + row * c.lanes, piece);
      row += piece;
    }
    const auto lanes = builder.Finish();
    ASSERT_EQ(lanes.size(), c.lanes);
    for (uint32_t l = 0; l < c.lanes; ++l) {
      const TChannelSummaryOf<T> s(c.samples, {}, lanes[l]);
      for (size_t level = 0; level < s.Levels().size(); ++level) {
        const TSummaryLevelOf<T>& at = s.Levels()[level];
        ASSERT_EQ(at.Lo.size(), (uint64_t(c.samples) + at.BlockSamples - 1) / at.BlockSamples);
        for (size_t b = 0; b < at.Lo.size(); ++b) {
          const TSampleRange r{uint32_t(b * at.BlockSamples),
                               uint32_t(std::min<uint64_t>(c.samples, (b + 1) * at.BlockSamples))};
          ASSERT_EQ((TCodeSpanOf<T>{at.Lo[b], at.Hi[b]}), PlainOf(codes.data(), c.lanes, l, r))
              << "lane " << l << " level " << level << " block " << b;
        }
      }
    }
  }
}

TYPED_TEST(TypedCodeSummary, SpansOfRangesArePlain) {
  using T = TypeParam;
  for (const uint32_t n : {50u, 64u * 70, 64u * 8 * 8 + 5, 300001u}) {
    const std::vector<T> codes = WalkCodes<T>(n, n);
    const TChannelSummaryOf<T> s = SummariseCodes(codes.data(), n);
    EXPECT_LE(s.Bytes() * 8, size_t(n) * sizeof(T)) << n << " samples";
    for (const TSampleRange r : RangesOf(n, n))
      ASSERT_EQ(SummarisedSpanOfCodes(s, codes.data(), r), PlainOf(codes.data(), 1, 0, r))
          << n << " samples, range " << r.First << " .. " << r.Last;
  }
}

TYPED_TEST(TypedCodeSummary, EveryBlockFoldGivesTheScalarRule) {
  using T = TypeParam;
  constexpr T kTop = std::numeric_limits<T>::max();
  std::mt19937 rng(5);
  std::vector<T> codes(kSummaryBlock * 16 + 16);
  for (int round = 0; round < 200; ++round) {
    for (auto& c : codes) c = T(kTop / 4 + rng() % (kTop / 2));
    codes[rng() % codes.size()] = rng() % 2 ? 0 : kTop;
    const size_t at = rng() % 16;  // any start, not only a register's
    for (uint32_t lanes = 1; lanes <= 16; ++lanes) {
      std::array<TCodeSpanOf<T>, 16> want{};
      SummaryBlockScalar(codes.data() + at, kSummaryBlock, lanes, want.data());
      for (const TSummaryBlockFoldOf<T> fold : AvailableSummaryBlockFoldsOf<T>()) {
        std::array<TCodeSpanOf<T>, 16> got{};
        fold(codes.data() + at, lanes, got.data());
        for (uint32_t l = 0; l < lanes; ++l) ASSERT_EQ(got[l], want[l]) << "lanes " << lanes << " lane " << l;
      }
    }
  }
}

}  // namespace
