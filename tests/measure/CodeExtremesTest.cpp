// Every version of the code reductions gives the scalar rule's spans, on any bytes, lengths and
// lane counts.
#include "measure/CodeExtremes.h"

#include <gtest/gtest.h>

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

}  // namespace
