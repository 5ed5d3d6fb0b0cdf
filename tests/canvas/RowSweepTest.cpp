#include "canvas/RowSweep.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every sweep the processor offers writes exactly the pixels whose run holds the row, whatever the
// stretch of columns (its start and length against the widths the sweeps work in) and the runs:
// empty ones, single rows, runs ending at or starting on the row, and runs far away.
TEST(RowSweepTest, EverySweepWritesExactlyThePixelsWhoseRunHoldsTheRow) {
  const std::vector<TRowSweep> sweeps = AvailableRowSweeps();
  ASSERT_FALSE(sweeps.empty());
  EXPECT_EQ(FastestRowSweep(), sweeps.back());
  std::mt19937 rng(11);
  constexpr int kColumns = 70;
  constexpr uint32_t kPen = 0xFF00FFFFu;
  for (size_t s = 0; s < sweeps.size(); ++s) {
    for (int first = 0; first < 9; ++first) {
      for (int last : {first - 1, first, first + 2, first + 7, first + 8, first + 16, kColumns - 1}) {
        if (last >= kColumns) continue;
        std::vector<int32_t> lo(kColumns), hi(kColumns);
        for (int c = 0; c < kColumns; ++c) {
          switch (rng() % 5) {
            case 0:  // empty, as gathered runs start
              lo[c] = INT32_MAX;
              hi[c] = INT32_MIN;
              break;
            case 1:  // the row alone
              lo[c] = hi[c] = 10;
              break;
            case 2:  // ending on the row, or starting on it
              lo[c] = rng() % 2 ? 10 : 3;
              hi[c] = lo[c] == 10 ? 15 : 10;
              break;
            case 3:  // just beside it
              lo[c] = rng() % 2 ? 11 : 0;
              hi[c] = lo[c] == 11 ? 40 : 9;
              break;
            default:
              lo[c] = int32_t(rng() % 21);
              hi[c] = lo[c] + int32_t(rng() % 5);
          }
        }
        std::vector<uint32_t> row(kColumns);
        for (auto& px : row) px = rng() | 0xFF000000u;
        std::vector<uint32_t> want = row;
        for (int c = first; c <= last; ++c)
          if (lo[c] <= 10 && 10 <= hi[c]) want[c] = kPen;
        sweeps[s](row.data(), lo.data(), hi.data(), first, last, 10, kPen);
        ASSERT_EQ(row, want) << "sweep " << s << " columns " << first << ".." << last;
      }
    }
  }
}

}  // namespace
