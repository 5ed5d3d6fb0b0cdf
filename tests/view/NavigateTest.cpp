#include "view/Navigate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/Zoom.h"

namespace {

// The plot's column of sample j of n in a plot w wide, as the plot maps it.
int64_t ColumnOf(int64_t j, int64_t n, int64_t w) {
  return static_cast<int64_t>(std::nearbyint(static_cast<long double>(w) * j / n));
}

// The sample whose exact place lies nearest the centre of column c.
int64_t SampleNearest(int64_t c, int64_t n, int64_t w) {
  const int64_t j = static_cast<int64_t>(std::llround(static_cast<long double>(c) * n / w));
  return std::clamp<int64_t>(j, 0, n - 1);
}

struct TKeepCase {
  int32_t oldWidth, newWidth, oldPosition, pointer, clientWidth;
  int64_t samples;
  // -1: the place under the pointer stays there; otherwise the position the scroll box is held at.
  int32_t clampedTo;
};

TEST(NavigateTest, ZoomKeepsThePlaceAndTheSampleUnderThePointer) {
  const TKeepCase cases[] = {
      // Wheel steps in and out (a tenth) over a long recording, pointer left, middle, right.
      {43690, 48059, 21345, 0, 1000, 1048576, -1},
      {43690, 48059, 21345, 500, 1000, 1048576, -1},
      {43690, 48059, 21345, 999, 1000, 1048576, -1},
      {48059, 43690, 21345, 317, 1000, 1048576, -1},
      {4369, 3932, 1800, 640, 1000, 1048576, -1},
      // Deep zoom: many pixels per sample (a short recording at 4000).
      {327680, 360448, 150000, 250, 1000, 8192, -1},
      {360448, 327680, 150000, 751, 1000, 8192, -1},
      // Near the left end: keeping the place would need a negative position.
      {43690, 39321, 10, 600, 1000, 1048576, 0},
      {2000, 1800, 0, 50, 1000, 16384, 0},
      // Near the right end: the view cannot go past the plot's end.
      {43690, 39321, 42690, 200, 1000, 1048576, 38321},
      {2000, 1800, 1000, 990, 1000, 16384, 800},
      // Zooming out to the smallest width: the whole plot shows, position 0 or 1.
      {1200, 1001, 200, 999, 1000, 16384, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oldWidth << " -> " << c.newWidth << " from " << c.oldPosition
                                    << ", pointer " << c.pointer);
    const int32_t pos = ScrollToKeepColumn(c.oldWidth, c.newWidth, c.oldPosition, c.pointer, c.clientWidth);
    ASSERT_GE(pos, 0);
    ASSERT_LE(pos, std::max(0, c.newWidth - c.clientWidth));
    if (c.clampedTo >= 0) {
      EXPECT_EQ(pos, c.clampedTo);
      continue;
    }
    const int64_t column = int64_t(c.oldPosition) + c.pointer;
    // The place at the pointer's column centre is still inside the pointer's column.
    const long double place = static_cast<long double>(column) * c.newWidth / c.oldWidth;
    EXPECT_LE(std::fabs(place - (pos + c.pointer)), 0.5L);
    // The sample nearest the pointer was in its column and is in it again, to the pixel.
    const int64_t j = SampleNearest(column, c.samples, c.oldWidth);
    if (ColumnOf(j, c.samples, c.oldWidth) == column) {
      EXPECT_LE(std::llabs(ColumnOf(j, c.samples, c.newWidth) - (pos + c.pointer)), 1);
    }
  }
}

TEST(NavigateTest, PointerOutsideTheViewCountsAtItsEdgeAndNoWidthGivesZero) {
  EXPECT_EQ(ScrollToKeepColumn(2000, 4000, 500, -40, 1000), ScrollToKeepColumn(2000, 4000, 500, 0, 1000));
  EXPECT_EQ(ScrollToKeepColumn(2000, 4000, 500, 5000, 1000), ScrollToKeepColumn(2000, 4000, 500, 999, 1000));
  EXPECT_EQ(ScrollToKeepColumn(0, 4000, 500, 10, 1000), 0);
  // Same width: the position stays.
  EXPECT_EQ(ScrollToKeepColumn(43690, 43690, 12345, 321, 1000), 12345);
}

struct TFitCase {
  int32_t tag, clientWidth, expected;
};

TEST(NavigateTest, FitIsTheLargestZoomWhoseWidthFitsTheView) {
  const TFitCase cases[] = {
      {1000, 1000, 100},                   // already fits exactly
      {2500, 1000, 40},                    // 2500 * 0.40 = 1000
      {3000, 1000, 33},                    // 990; 34 would give 1020
      {43690, 1000, 10},                   // longer than the view even at the smallest zoom
      {10000, 1000, 10},                   // exactly at the smallest zoom
      {500, 1000, 200},                    // shorter than the view: zoomed in
      {300, 1000, 333},                    // 999; 334 gives 1002
      {20, 1000, 4000},                    // short: stops at the largest zoom
      {2000, 16059, 803},                  // 8.03 is rounded first: 16059, where 8.04 gives 16080
      {2000, 16058, 802}, {0, 1000, 100},  // no width known yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "UnzoomedWidth " << c.tag << " in " << c.clientWidth);
    const int32_t fit = FitZoomPosition(c.tag, c.clientWidth);
    EXPECT_EQ(fit, c.expected);
    if (c.tag <= 0) continue;
    // The rule itself: the fit fits (unless at the smallest zoom), the next position does not.
    if (fit > kZoomMin) {
      EXPECT_LE(ZoomedWidth(c.tag, fit, 0), c.clientWidth);
    }
    if (fit < kZoomMax) {
      EXPECT_GT(ZoomedWidth(c.tag, fit + 1, 0), c.clientWidth);
    }
  }
}

struct TKeyCase {
  TScrollKey key;
  int32_t position, clientWidth, range, expected;
};

TEST(NavigateTest, ScrollKeysMoveByATenthAWholeViewOrToTheEnds) {
  const TKeyCase cases[] = {
      {TScrollKey::LineRight, 5000, 1000, 43690, 5100},
      {TScrollKey::LineLeft, 5000, 1000, 43690, 4900},
      {TScrollKey::LineRight, 5000, 937, 43690, 5093},  // a tenth, truncated
      {TScrollKey::PageRight, 5000, 1000, 43690, 6000},
      {TScrollKey::PageLeft, 5000, 1000, 43690, 4000},
      {TScrollKey::Home, 5000, 1000, 43690, 0},
      {TScrollKey::End, 5000, 1000, 43690, 42690},
      {TScrollKey::LineLeft, 40, 1000, 43690, 0},          // clamped at the start
      {TScrollKey::PageRight, 42000, 1000, 43690, 42690},  // clamped at the end
      {TScrollKey::LineRight, 0, 1000, 1001, 1},           // the smallest plot has one column to go
      {TScrollKey::End, 0, 1000, 800, 0},                  // narrower than the view: nowhere to go
      {TScrollKey::LineRight, 0, 5, 100, 1},               // a tenth of a tiny view is one pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " from " << c.position);
    EXPECT_EQ(ScrollKeyPosition(c.key, c.position, c.clientWidth, c.range), c.expected);
  }
}

}  // namespace

namespace {

TEST(NavigateTest, ASidewaysWheelScrollsATenthOfTheViewPerNotchCarryingParts) {
  const struct {
    const char* Name;
    std::vector<int> Angles;
    int32_t ClientWidth;
    std::vector<int32_t> Pixels;
  } cases[] = {
      {"a notch right, a notch left", {-120, 120}, 1000, {100, -100}},
      {"half notches make a whole one's pixels", {-60, -60}, 1000, {50, 50}},
      {"fine steps carry their parts", {-15, -15, -15, -15}, 1000, {12, 13, 12, 13}},
      {"turning back drops the part carried", {-15, 15}, 1000, {12, -12}},
      {"a narrow view still moves a pixel a notch", {-120, -120}, 7, {1, 1}},
      {"three notches in one event", {-360}, 937, {279}},
      {"no sideways turn", {0}, 1000, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    double remainder = 0;
    for (size_t k = 0; k < c.Angles.size(); ++k)
      EXPECT_EQ(WheelScrollPixels(c.Angles[k], c.ClientWidth, remainder), c.Pixels[k]) << "turn " << k;
  }
}

}  // namespace
