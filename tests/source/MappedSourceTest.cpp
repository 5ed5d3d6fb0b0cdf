// The mapped source against the plain rule (each sample's bytes at Offset + j * Stride, put together
// in the stored byte order, the top bit flipped when signed), over ranges at the ends and within, for
// both widths, both byte orders and the strides of lone and interleaved channels; and its errors,
// its changed file and its 64-bit counts.
#include "source/MappedSource.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/Errors.h"
#include "support/TestFiles.h"

namespace {

struct TMappedCase {
  const char* Name;
  TMappedLayout Layout;
  uint32_t FileBytes;
  bool InPlace;  // handed straight from the mapping: one span for any range
};

const TMappedCase kCases[] = {
    {"U8Alone", {3, 1, {8, false, false}}, 20011, true},
    {"U8TwoLanes", {1, 2, {8, false, false}}, 20011, false},
    {"U8FourLanes", {2, 4, {8, false, false}}, 20011, false},
    {"U8ThreeLanes", {0, 3, {8, false, false}}, 20011, false},
    {"S8Alone", {5, 1, {8, true, false}}, 20011, false},
    {"S8FourLanes", {3, 4, {8, true, false}}, 20011, false},
    {"U16LittleAlone", {0, 2, {16, false, false}}, 20011, true},
    {"U16LittleOdd", {1, 2, {16, false, false}}, 20011, false},
    {"U16BigAlone", {4, 2, {16, false, true}}, 20011, false},
    {"U16LittleFourLanes", {6, 8, {16, false, false}}, 20011, false},
    {"S16BigTwoLanes", {2, 4, {16, true, true}}, 20011, false},
    {"S16LittleThreeBytes", {1, 3, {16, true, false}}, 20011, false},
};

// The plain rule for sample j.
uint16_t PlainCode(const QByteArray& file, const TMappedLayout& l, uint64_t j) {
  const auto* p = reinterpret_cast<const uint8_t*>(file.constData()) + l.Offset + j * l.Stride;
  if (l.Format.Bits == 8) return uint8_t(p[0] ^ (l.Format.Signed ? 0x80 : 0));
  const uint16_t c = l.Format.BigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  return uint16_t(c ^ (l.Format.Signed ? 0x8000 : 0));
}

// Every code a visit hands over, checking the spans' order and their codes before each.
template <class T>
std::vector<uint16_t> Collect(const TSampleSource& s, uint64_t first, uint64_t count,
                              size_t* spans = nullptr) {
  std::vector<uint16_t> got;
  uint64_t next = first;
  size_t n = 0;
  Visit<T>(s, 1, first, count, [&](std::span<const T> codes, uint64_t at) {
    EXPECT_EQ(at, next);
    EXPECT_FALSE(codes.empty());
    if (n > 0 && !got.empty()) EXPECT_EQ(codes.data()[-1], got.back()) << "the code before span " << n;
    got.insert(got.end(), codes.begin(), codes.end());
    next += codes.size();
    ++n;
  });
  if (spans) *spans = n;
  return got;
}

std::vector<uint16_t> CollectAny(const TSampleSource& s, uint64_t first, uint64_t count,
                                 size_t* spans = nullptr) {
  return s.Format(1).Bits > 8 ? Collect<uint16_t>(s, first, count, spans)
                              : Collect<uint8_t>(s, first, count, spans);
}

class MappedSourceTest : public ::testing::TestWithParam<TMappedCase> {};

TEST_P(MappedSourceTest, EqualsThePlainRuleOverRangesAtTheEndsAndWithin) {
  const TMappedCase& c = GetParam();
  std::mt19937 rng(7);
  QByteArray bytes(int(c.FileBytes), 0);
  for (auto& b : bytes) b = char(rng());
  TTestDir dir;
  const TFileMappedSource source(dir.Write("codes.bin", bytes), {c.Layout});
  const uint64_t width = c.Layout.Format.Bits / 8;
  const uint64_t held = (c.FileBytes - width - c.Layout.Offset) / c.Layout.Stride + 1;
  ASSERT_EQ(source.Held(1), held);
  EXPECT_EQ(source.Format(1), c.Layout.Format);
  EXPECT_FALSE(source.Changed());

  std::vector<std::pair<uint64_t, uint64_t>> ranges = {
      {0, held}, {0, 1},       {held - 1, 1}, {held - std::min<uint64_t>(held, 5000), 5000},
      {0, 4097}, {4095, 4098}, {17, 0}};
  for (int k = 0; k < 40; ++k) {
    const uint64_t a = rng() % held, b = rng() % held;
    ranges.push_back({std::min(a, b), std::max(a, b) - std::min(a, b) + 1});
  }
  for (auto [first, count] : ranges) {
    first = std::min(first, held);  // a short channel's ranges end at its end
    count = std::min(count, held - first);
    SCOPED_TRACE(testing::Message() << "samples " << first << " + " << count);
    size_t spans = 0;
    const std::vector<uint16_t> got = CollectAny(source, first, count, &spans);
    ASSERT_EQ(got.size(), count);
    for (uint64_t j = 0; j < count; ++j)
      ASSERT_EQ(got[j], PlainCode(bytes, c.Layout, first + j)) << "sample " << first + j;
    if (count > 0 && c.InPlace) EXPECT_EQ(spans, 1u);
    if (count > 0) EXPECT_EQ(source.CodeAt(1, first), PlainCode(bytes, c.Layout, first));
  }
}

TEST_P(MappedSourceTest, ARangeTheFileDoesNotHoldRaisesBeforeAnyVisit) {
  const TMappedCase& c = GetParam();
  TTestDir dir;
  const TFileMappedSource source(dir.Write("codes.bin", QByteArray(int(c.FileBytes), 'x')), {c.Layout});
  const uint64_t held = source.Held(1);
  for (const auto& [first, count] :
       std::vector<std::pair<uint64_t, uint64_t>>{{0, held + 1},
                                                  {held - 3, 4},
                                                  {held, 1},
                                                  {held + 10, 1},
                                                  {std::numeric_limits<uint64_t>::max(), 2}}) {
    SCOPED_TRACE(testing::Message() << "samples " << first << " + " << count);
    bool visited = false;
    auto mark = [&](auto, uint64_t) { visited = true; };
    try {
      if (c.Layout.Format.Bits > 8)
        Visit<uint16_t>(source, 1, first, count, mark);
      else
        Visit<uint8_t>(source, 1, first, count, mark);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("Sample %1 ").arg(std::max(held, first))),
                -1)
          << e.what();
    }
    EXPECT_FALSE(visited);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MappedSourceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Gathering 16-bit codes that lie a stride apart, in every format: the codes of the plain rule, from
// bytes that end at the last code's second byte, right before a page that cannot be read (a read
// beyond the last code faults); the wide paths (strides 2, 4 and 8) and the others alike.
TEST(GatherCodes16, EqualsThePlainRuleAndReadsNoFurther) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* const mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  uint8_t* const guard = static_cast<uint8_t*>(mapped) + page;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
  std::mt19937 random(5);
  for (const TCodeFormat format : {TCodeFormat{16, false, false}, TCodeFormat{16, true, false},
                                   TCodeFormat{16, false, true}, TCodeFormat{16, true, true}})
    for (uint32_t stride = 2; stride <= 10; ++stride)
      for (uint32_t n = 0; n <= 120; ++n) {
        const size_t bytes = n == 0 ? 0 : (n - 1) * stride + 2;
        uint8_t* const from = guard - bytes;
        for (size_t i = 0; i < bytes; ++i) from[i] = uint8_t(random());
        std::vector<uint16_t> got(n + 1, 0xABCD), want(n + 1, 0xABCD);
        for (uint32_t k = 0; k < n; ++k) {
          const uint8_t* c = from + size_t(k) * stride;
          const uint16_t stored = format.BigEndian ? uint16_t(c[0] << 8 | c[1]) : uint16_t(c[1] << 8 | c[0]);
          want[k] = format.Signed ? uint16_t(stored ^ 0x8000) : stored;
        }
        GatherCodes16(from, n, stride, format, got.data());
        ASSERT_EQ(got, want) << "stride " << stride << ", " << n << " codes, signed " << format.Signed
                             << ", big-endian " << format.BigEndian;
      }
  munmap(mapped, 2 * page);
}

TEST(MappedSource, AVisitOfTheOtherWidthRaises) {
  TTestDir dir;
  const QString path = dir.Write("codes.bin", QByteArray(64, 'x'));
  const TFileMappedSource source(path, {{0, 1, {8, false, false}}, {0, 2, {16, false, false}}});
  auto none = [](auto, uint64_t) { ADD_FAILURE() << "visited"; };
  EXPECT_THROW(Visit<uint16_t>(source, 1, 0, 4, none), EReadError);
  EXPECT_THROW(Visit<uint8_t>(source, 2, 0, 4, none), EReadError);
}

TEST(MappedSource, AVisitStopsWhenTheCallbackSaysSo) {
  TTestDir dir;
  const TFileMappedSource source(dir.Write("codes.bin", QByteArray(100000, 'x')),
                                 {{0, 4, {8, false, false}}});
  int spans = 0;
  Visit<uint8_t>(source, 1, 0, source.Held(1),
                 [&](std::span<const uint8_t>, uint64_t) { return ++spans < 2; });
  EXPECT_EQ(spans, 2);
}

TEST(MappedSource, IsChangedWhenTheFileIsShortenedOrLengthened) {
  TTestDir dir;
  const QString path = dir.Write("codes.bin", QByteArray(8192, 'x'));
  const TFileMappedSource source(path, {{0, 1, {8, false, false}}});
  EXPECT_FALSE(source.Changed());
  QFile f(path);
  ASSERT_TRUE(f.resize(4096));
  EXPECT_TRUE(source.Changed());
  ASSERT_TRUE(f.resize(8192));
  EXPECT_FALSE(source.Changed());
  ASSERT_TRUE(f.resize(9000));
  EXPECT_TRUE(source.Changed());
}

// A stride of 0 puts every sample at the offset: a channel of any length on a file of a few bytes,
// so counts and indices beyond 32 bits are visited without 4 G samples of file.
TEST(MappedSource, CountsAndIndicesBeyondThirtyTwoBits) {
  TTestDir dir;
  const TFileMappedSource source(
      dir.Write("codes.bin", QByteArray("\x11\x22\x33", 3)),
      {{1, 0, {8, false, false}}, {1, 0, {16, false, true}}, {2, 0, {16, false, false}}});
  EXPECT_EQ(source.Held(1), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(source.Held(2), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(source.Held(3), 0u);  // its word would end beyond the file
  const uint64_t first = 5'000'000'000ull;
  uint64_t seen = 0, at = 0;
  Visit<uint8_t>(source, 1, first, 10000, [&](std::span<const uint8_t> c, uint64_t j) {
    if (seen == 0) at = j;
    for (uint8_t v : c) EXPECT_EQ(v, 0x22);
    seen += c.size();
  });
  EXPECT_EQ(at, first);
  EXPECT_EQ(seen, 10000u);
  EXPECT_EQ(source.CodeAt(2, first + 123), 0x2233);
  EXPECT_THROW(source.CodeAt(3, first), EReadError);
}

}  // namespace
