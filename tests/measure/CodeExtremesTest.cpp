// Every version of the code reduction gives the scalar rule's span, on any bytes and lengths.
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

}  // namespace
