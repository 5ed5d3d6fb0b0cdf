// The codes of channels taken where they lie, lanes and all: their spans against a plain loop over
// the samples one by one, their gathering and their pieces; and the errors of a record the file does
// not hold whole, as VisitCodes raises them.
#include "measure/ChannelCodes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Ds1000zFile.h"

namespace {

// The plain rule: every sample's byte, one at a time.
TCodeSpan PlainSpan(const TRecording& recording, TChannel ch, TSampleRange r) {
  const TCodeLayout at = recording.CodeLayout(ch);
  TCodeSpan s;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    const uint8_t c = recording.Bytes().GetAsByte(at.Offset + j * at.Stride);
    s.Lo = std::min(s.Lo, c);
    s.Hi = std::max(s.Hi, c);
  }
  return s;
}

struct TSpanCase {
  const char* name;
  unsigned channels;  // bit i: channel i + 1 recorded
  uint32_t depth;
  TSampleRange range;
};

// Strides 1, 2 and 4 (three channels take four lanes); ranges at odd offsets and of odd lengths, a
// single sample, the first and the last sample, the whole record, nothing.
const TSpanCase kSpanCases[] = {
    {"one_lane_odd_range", 0b0001, 1001, {3, 998}},
    {"one_lane_whole", 0b0100, 777, {0, 777}},
    {"two_lanes_odd_range", 0b0101, 1003, {5, 990}},
    {"two_lanes_one_sample", 0b1010, 300, {17, 18}},
    {"two_lanes_last_sample", 0b0011, 301, {300, 301}},
    {"three_channels_in_four_lanes", 0b1011, 999, {1, 998}},
    {"four_lanes_whole", 0b1111, 1025, {0, 1025}},
    {"four_lanes_odd_range", 0b1111, 1025, {7, 1020}},
    {"four_lanes_first_sample", 0b1111, 64, {0, 1}},
    {"four_lanes_short", 0b1111, 64, {13, 29}},
    {"four_lanes_empty", 0b1111, 64, {20, 20}},
};

void PrintTo(const TSpanCase& c, std::ostream* os) {
  *os << c.name;
}

class ChannelCodeSpansTest : public ::testing::TestWithParam<TSpanCase> {};

// Each channel's codes in a band of their own, with its extremes planted at the range's ends and
// beyond them on both sides, so that a sample too many or too few, or another lane's byte, shows.
TEST_P(ChannelCodeSpansTest, EqualThePlainLoop) {
  const TSpanCase& c = GetParam();
  std::mt19937 random(c.depth);
  TDs1000zFields f;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int i = 0; i < 4; ++i) {
    f.ch[i].enabled = (c.channels >> i) & 1;
    codes[i].resize(c.depth);
    for (uint8_t& b : codes[i]) b = uint8_t(60 + 30 * i + random() % 20);
    auto plant = [&](int64_t j, uint8_t v) {
      if (j >= 0 && j < int64_t(c.depth)) codes[i][size_t(j)] = v;
    };
    plant(int64_t(c.range.First) - 1, 0);
    plant(int64_t(c.range.Last), 255);
    plant(int64_t(c.range.First), uint8_t(50 + 30 * i));
    plant(int64_t(c.range.Last) - 1, uint8_t(90 + 30 * i));
  }
  TTestDir dir;
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("spans.wfm"), BuildDs1000z(f, codes, c.depth)));
  std::vector<TChannel> recorded;
  for (int i = 1; i <= 4; ++i)
    if (z.Recorded(i)) recorded.push_back(i);
  ASSERT_FALSE(recorded.empty());

  std::vector<TCodeSpan> together(recorded.size());
  ChannelCodeSpans(z, recorded.data(), recorded.size(), c.range, together.data());
  // In reverse order too: which channel comes first must not matter.
  std::vector<TChannel> reversed(recorded.rbegin(), recorded.rend());
  std::vector<TCodeSpan> backwards(reversed.size());
  ChannelCodeSpans(z, reversed.data(), reversed.size(), c.range, backwards.data());
  for (size_t k = 0; k < recorded.size(); ++k) {
    SCOPED_TRACE(::testing::Message()
                 << "channel " << int(recorded[k]) << ", stride " << z.CodeLayout(recorded[k]).Stride);
    const TCodeSpan want = PlainSpan(z, recorded[k], c.range);
    EXPECT_EQ(want.Empty(), c.range.Empty());
    EXPECT_EQ(together[k], want);
    EXPECT_EQ(backwards[recorded.size() - 1 - k], want);
    EXPECT_EQ(ChannelCodeSpan(z, recorded[k], c.range), want);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelCodeSpansTest, ::testing::ValuesIn(kSpanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Gathering codes that lie a stride apart: the same codes as a plain loop, from bytes that end at
// the last code, right before a page that cannot be read (a read beyond the last code faults).
TEST(GatherCodes, EqualsThePlainLoopAndReadsNoFurther) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* const mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  uint8_t* const guard = static_cast<uint8_t*>(mapped) + page;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
  std::mt19937 random(3);
  for (uint32_t stride = 1; stride <= 8; ++stride)
    for (uint32_t n = 0; n <= 200; ++n) {
      const size_t bytes = n == 0 ? 0 : (n - 1) * stride + 1;
      uint8_t* const from = guard - bytes;
      for (size_t i = 0; i < bytes; ++i) from[i] = uint8_t(random());
      std::vector<uint8_t> got(n + 1, 0xAB), want(n + 1, 0xAB);
      for (uint32_t k = 0; k < n; ++k) want[k] = from[k * stride];
      GatherCodes(from, n, stride, got.data());
      ASSERT_EQ(got, want) << "stride " << stride << ", " << n << " codes";
    }
  munmap(mapped, 2 * page);
}

// The pieces the channels' walks get: every channel's codes in order, whole, with the code before
// each piece at codes[-1], over ranges of several pieces, for channels asked for in any order or
// only some of them, interleaved or not.
TEST(VisitLaneCodes, HandsEveryChannelItsOwnCodesInOrder) {
  struct {
    const char* name;
    unsigned set;
    std::vector<int> channels;
    TSampleRange range;
  } const cases[] = {
      {"four lanes", 0b1111, {1, 2, 3, 4}, {3, 9001}},
      {"four lanes, some, backwards", 0b1111, {4, 2}, {0, 10000}},
      {"three channels in four lanes", 0b0111, {1, 2, 3}, {4095, 8193}},
      {"two lanes", 0b1001, {1, 4}, {1, 4097}},
      {"one lane", 0b0100, {3}, {17, 9999}},
      {"one sample", 0b1111, {2, 3}, {5000, 5001}},
  };
  const uint32_t depth = 10000;
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDs1000zFields f;
    std::array<std::vector<uint8_t>, 4> codes;
    std::mt19937 random(depth);
    for (int i = 0; i < 4; ++i) {
      f.ch[i].enabled = (c.set >> i) & 1;
      codes[i].resize(depth);
      for (uint8_t& b : codes[i]) b = uint8_t(random());
    }
    TDs1000zFile z;
    z.Open(dir.Write(QString::fromLatin1(c.name) + QStringLiteral(".wfm"), BuildDs1000z(f, codes, depth)));
    std::vector<TChannel> channels(c.channels.begin(), c.channels.end());
    std::vector<std::vector<uint8_t>> seen(channels.size());
    VisitLaneCodes(z, channels.data(), channels.size(), c.range,
                   [&](size_t k, const uint8_t* piece, uint32_t n, uint32_t first) {
                     std::vector<uint8_t>& s = seen[k];
                     ASSERT_EQ(first, c.range.First + s.size()) << "channel " << int(channels[k]);
                     if (!s.empty()) {
                       ASSERT_EQ(piece[-1], s.back()) << "channel " << int(channels[k]);
                     }
                     s.insert(s.end(), piece, piece + n);
                   });
    for (size_t k = 0; k < channels.size(); ++k) {
      const std::vector<uint8_t>& all = codes[size_t(channels[k]) - 1];
      EXPECT_EQ(seen[k], std::vector<uint8_t>(all.begin() + c.range.First, all.begin() + c.range.Last))
          << "channel " << int(channels[k]);
    }
  }
}

// A reader whose channel 2 lies `Shift` lanes' worth of samples further on, so that its last
// samples fall beyond the end of the file.
class TShiftedChannel2 : public TDs1000zFile {
 public:
  TCodeLayout CodeLayout(TChannel Ch) const override {
    TCodeLayout at = TDs1000zFile::CodeLayout(Ch);
    if (int(Ch) == 2) at.Offset += 600 * at.Stride;
    return at;
  }
};

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "no error";
}

// A record the file does not hold whole: the error VisitCodes raises for that channel, before any
// code is read, whether the channel is asked for alone or beside others.
TEST(ChannelCodeSpans, AMissingRecordRaisesVisitCodesError) {
  TDs1000zFields f;
  for (auto& ch : f.ch) ch.enabled = true;
  TTestDir dir;
  TShiftedChannel2 z;
  z.Open(dir.Write(QStringLiteral("cut.wfm"), BuildDs1000z(f, {}, 1000)));
  const TSampleRange all{0, 1000};
  const std::string want = ErrorOf([&] { VisitCodes(z, 2, all, [](const uint8_t*, uint32_t, uint32_t) {}); });
  ASSERT_NE(want, "no error");
  const std::array<TChannel, 4> channels{1, 2, 3, 4};
  std::array<TCodeSpan, 4> spans;
  EXPECT_EQ(ErrorOf([&] { ChannelCodeSpans(z, channels.data(), 4, all, spans.data()); }), want);
  EXPECT_EQ(ErrorOf([&] { (void)ChannelCodeSpan(z, 2, all); }), want);
  EXPECT_EQ(ErrorOf([&] {
              VisitLaneCodes(z, channels.data(), 4, all, [](size_t, const uint8_t*, uint32_t, uint32_t) {});
            }),
            want);
  // The samples the file holds are read as usual.
  EXPECT_EQ(ChannelCodeSpan(z, 2, {0, 100}), (TCodeSpan{116, 116}));
}

}  // namespace
