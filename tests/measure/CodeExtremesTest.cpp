// Every version of the code reductions gives the scalar rule's spans, on any bytes, lengths and
// lane counts.
#include "measure/CodeExtremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(CodeExtremes, EveryVersionGivesTheScalarRulesSpan) {
  std::mt19937 random(7);
  const std::vector<TCodeExtremesFold> folds = AvailableCodeExtremesFolds();
  ASSERT_FALSE(folds.empty());
  ASSERT_EQ(folds.front(), &FoldCodeExtremesScalar);
  std::vector<uint8_t> bytes(300);
  for (int trial = 0; trial < 400; ++trial) {
    // Narrow spans of codes, so that the extremes sit at one place of a block and no other.
    const int lo = int(random() % 256), width = int(random() % 5);
    for (uint8_t& b : bytes) b = uint8_t(std::min(255, lo + int(random() % (width + 1))));
    const size_t at = random() % 40, n = random() % 260;
    // A single extreme planted anywhere, the start, the end and every lane included.
    if (n > 0 && trial % 2) bytes[at + random() % n] = trial % 4 == 1 ? 0 : 255;
    for (const TCodeSpan start : {TCodeSpan{}, TCodeSpan{100, 150}}) {
      TCodeSpan want = start;
      FoldCodeExtremesScalar(bytes.data() + at, n, want);
      for (size_t v = 0; v < folds.size(); ++v) {
        TCodeSpan got = start;
        folds[v](bytes.data() + at, n, got);
        ASSERT_EQ(got, want) << "version " << v << ", " << n << " bytes at " << at;
      }
      TCodeSpan used = start;
      FoldCodeExtremes(bytes.data() + at, n, used);
      ASSERT_EQ(used, want);
    }
  }
  // No bytes: the span as it was.
  TCodeSpan none;
  for (const TCodeExtremesFold fold : folds) fold(bytes.data(), 0, none);
  EXPECT_TRUE(none.Empty());
}

// Bytes of Lanes interleaved lanes, each lane its own narrow band of codes so that a byte folded
// into the wrong lane moves that lane's span; one extreme planted anywhere, in any lane.
TEST(CodeExtremes, EveryLaneVersionGivesTheScalarRulesSpans) {
  std::mt19937 random(11);
  const std::vector<TLaneExtremesFold> folds = AvailableLaneExtremesFolds();
  ASSERT_FALSE(folds.empty());
  ASSERT_EQ(folds.front(), &FoldLaneExtremesScalar);
  std::vector<uint8_t> bytes(400);
  for (int trial = 0; trial < 2000; ++trial) {
    const uint32_t lanes = 1 + uint32_t(trial % 16);
    const size_t at = random() % 40, n = random() % 340;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int band = 20 + 13 * int((i + lanes * 64 - at) % lanes);  // the lane's band, counted from at
      bytes[i] = uint8_t(band + int(random() % 3));
    }
    if (n > 0 && trial % 3) bytes[at + random() % n] = trial % 2 ? 0 : 255;
    for (const TCodeSpan start : {TCodeSpan{}, TCodeSpan{30, 60}}) {
      std::vector<TCodeSpan> want(lanes, start);
      FoldLaneExtremesScalar(bytes.data() + at, n, lanes, want.data());
      // The definition itself, against a plain loop per lane.
      for (uint32_t l = 0; l < lanes; ++l) {
        TCodeSpan plain = start;
        for (size_t i = l; i < n; i += lanes) FoldCodeExtremesScalar(bytes.data() + at + i, 1, plain);
        ASSERT_EQ(want[l], plain) << "lane " << l << " of " << lanes;
      }
      for (size_t v = 0; v < folds.size(); ++v) {
        std::vector<TCodeSpan> got(lanes, start);
        folds[v](bytes.data() + at, n, lanes, got.data());
        ASSERT_EQ(got, want) << "version " << v << ", " << lanes << " lanes, " << n << " bytes at " << at;
      }
      std::vector<TCodeSpan> used(lanes, start);
      FoldLaneExtremes(bytes.data() + at, n, lanes, used.data());
      ASSERT_EQ(used, want);
    }
  }
}

// Both code widths through one test: lengths from 0 past four registers' worth (every tail a wide
// version leaves), every start within a register (misaligned), every lane count, and codes from the
// whole range with the extreme values 0 and the largest planted anywhere, in any lane.
template <class T>
class TypedCodeExtremes : public ::testing::Test {};
using TCodeTypes = ::testing::Types<uint8_t, uint16_t>;
TYPED_TEST_SUITE(TypedCodeExtremes, TCodeTypes);

template <class T>
std::vector<T> RandomCodes(std::mt19937& random, size_t n, bool narrow) {
  std::vector<T> codes(n);
  const uint32_t top = std::numeric_limits<T>::max();
  const uint32_t lo = random() % (top + 1), width = narrow ? random() % 5 : top;
  for (T& c : codes) c = T(std::min<uint32_t>(top, lo + random() % (width + 1)));
  return codes;
}

TYPED_TEST(TypedCodeExtremes, EveryVersionGivesThePlainSpan) {
  using T = TypeParam;
  constexpr T kTop = std::numeric_limits<T>::max();
  std::mt19937 random(17);
  const auto folds = AvailableCodeExtremesFoldsOf<T>();
  ASSERT_GE(folds.size(), 1u);
  constexpr size_t kRegister = 16 / sizeof(T);
  for (size_t n = 0; n <= 5 * kRegister + 3; ++n)
    for (size_t at = 0; at < kRegister; ++at)
      for (int trial = 0; trial < 6; ++trial) {
        std::vector<T> codes = RandomCodes<T>(random, at + n + 8, trial % 2 == 0);
        if (n > 0 && trial >= 2) codes[at + random() % n] = trial % 2 ? 0 : kTop;
        if (n > 0 && trial == 5) codes[at + random() % n] = 0;
        for (const TCodeSpanOf<T> start : {TCodeSpanOf<T>{}, TCodeSpanOf<T>{T(kTop / 3), T(kTop / 2)}}) {
          // The rule itself, by hand.
          TCodeSpanOf<T> want = start;
          for (size_t i = 0; i < n; ++i) {
            want.Lo = std::min(want.Lo, codes[at + i]);
            want.Hi = std::max(want.Hi, codes[at + i]);
          }
          for (size_t v = 0; v < folds.size(); ++v) {
            TCodeSpanOf<T> got = start;
            folds[v](codes.data() + at, n, got);
            ASSERT_EQ(got, want) << "version " << v << ", " << n << " codes at " << at;
          }
          TCodeSpanOf<T> used = start;
          FoldCodeExtremes(codes.data() + at, n, used);
          ASSERT_EQ(used, want) << n << " codes at " << at;
        }
      }
  // Every value of the 8-bit codes, and the two ends of the 16-bit ones, as the only codes.
  for (const uint32_t value : {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x7FFFu, 0x8000u, 0xFFFFu}) {
    if (value > kTop) continue;
    const std::vector<T> codes(3 * kRegister + 1, T(value));
    for (size_t v = 0; v < folds.size(); ++v) {
      TCodeSpanOf<T> got;
      folds[v](codes.data(), codes.size(), got);
      ASSERT_EQ(got, (TCodeSpanOf<T>{T(value), T(value)})) << "version " << v << " value " << value;
    }
  }
}

TYPED_TEST(TypedCodeExtremes, EveryLaneVersionGivesThePlainSpans) {
  using T = TypeParam;
  constexpr T kTop = std::numeric_limits<T>::max();
  std::mt19937 random(23);
  const auto folds = AvailableLaneExtremesFoldsOf<T>();
  ASSERT_GE(folds.size(), 1u);
  constexpr size_t kRegister = 16 / sizeof(T);
  for (uint32_t lanes = 1; lanes <= 16; ++lanes)
    for (int trial = 0; trial < 150; ++trial) {
      const size_t at = random() % (2 * kRegister);
      // Around the widths of one, four and eight registers of either version, and longer.
      const size_t n = trial < 100 ? size_t(trial) * 3 % (18 * kRegister) : random() % (40 * kRegister);
      // Each lane its own narrow band, counted from at, so a code folded into the wrong lane shows.
      std::vector<T> codes(at + n + 8);
      const uint32_t band = kTop / 20;
      for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = T(band * (1 + (i + lanes * 64 - at) % lanes) + random() % 3);
      if (n > 0 && trial % 3) codes[at + random() % n] = trial % 2 ? 0 : kTop;
      for (const TCodeSpanOf<T> start : {TCodeSpanOf<T>{}, TCodeSpanOf<T>{T(band), T(2 * band)}}) {
        std::vector<TCodeSpanOf<T>> want(lanes, start);
        for (size_t i = 0; i < n; ++i) {
          want[i % lanes].Lo = std::min(want[i % lanes].Lo, codes[at + i]);
          want[i % lanes].Hi = std::max(want[i % lanes].Hi, codes[at + i]);
        }
        for (size_t v = 0; v < folds.size(); ++v) {
          std::vector<TCodeSpanOf<T>> got(lanes, start);
          folds[v](codes.data() + at, n, lanes, got.data());
          ASSERT_EQ(got, want) << "version " << v << ", " << lanes << " lanes, " << n << " codes at " << at;
        }
        std::vector<TCodeSpanOf<T>> used(lanes, start);
        FoldLaneExtremes(codes.data() + at, n, lanes, used.data());
        ASSERT_EQ(used, want) << lanes << " lanes, " << n << " codes at " << at;
      }
    }
}

}  // namespace
