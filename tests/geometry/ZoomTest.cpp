/*
 * Checks the zoom arithmetic with plain numbers and no widget: the plot width a slider position
 * gives, the direction read from a wheel delta, and the position one notch leads to. Direction 1
 * zooms out and -1 zooms in, so the sign from the delta can feed the step directly.
 */
#include "geometry/Zoom.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Errors.h"

namespace {

// The position is a percentage of tag, and expected is never below scrollWidth + 1: 2500 at 250
// gives 6250.
struct TWidthCase {
  int32_t tag, position, scrollWidth, expected;
};

TEST(ZoomTest, ZoomedWidthTable) {
  const TWidthCase cases[] = {
      {2500, 100, 1000, 2500},
      {2500, 250, 1000, 6250},
      {2500, 33, 1000, 1001},  // 825 is below the minimum of the scroll box's width + 1
      {2500, 10, 1000, 1001},
      {2000, 803, 1000, 16059},  // 8.03 is rounded before the product: 16059.99.. truncates
      {2000, 100, 1000, 2000},
      {999, 100, 1000, 1001},  // a UnzoomedWidth below the scroll box width still gives width + 1
      {0, 4000, 1000, 1001},
      {1999, 4000, 1000, 79960},
      {536870911, 400, 0, 2147483644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "UnzoomedWidth " << c.tag << " at " << c.position << " in "
                                    << c.scrollWidth);
    EXPECT_EQ(ZoomedWidth(c.tag, c.position, c.scrollWidth), c.expected);
  }
}

TEST(ZoomTest, ZoomedWidthBeyond32BitsIsARangeError) {
  try {
    ZoomedWidth(2147483647, 4000, 1000);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "Range check error");
  }
  // 600000000 * 4 is 2400000000, past the 32-bit limit of 2147483647; the table's last row stays
  // three below it.
  EXPECT_THROW(ZoomedWidth(600000000, 400, 1000), ERangeError);
}

TEST(ZoomTest, WheelDirectionIsTheSignOfTheDelta) {
  EXPECT_EQ(WheelDirection(120), 1);
  EXPECT_EQ(WheelDirection(1), 1);
  EXPECT_EQ(WheelDirection(-120), -1);
  EXPECT_EQ(WheelDirection(-7), -1);
  EXPECT_EQ(WheelDirection(0), 0);
  // The flag decides only for a zero delta; a nonzero delta keeps its own sign.
  EXPECT_EQ(WheelDirection(0, true), 1);
  EXPECT_EQ(WheelDirection(-120, true), -1);
}

struct TWheelRun {
  int32_t start;
  int direction;
  std::vector<int32_t> expected;  // the positions after each notch
};

TEST(ZoomTest, WheelNotchSequences) {
  const TWheelRun runs[] = {
      {100, +1, {90, 81, 73, 66}},      // away from the user: zoom out
      {100, -1, {110, 121, 133, 146}},  // towards the user: zoom in
      {11, +1, {10, 10}},
      {10, +1, {10}},
      {3990, -1, {4389}},  // the slider clamps this to 4000
      {4000, -1, {4400}},
      {100, 0, {100}},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(testing::Message() << "from " << r.start << " direction " << r.direction);
    int32_t pos = r.start;
    for (int32_t want : r.expected) {
      // Each notch starts from the previous result, so dropped remainders carry on: 81 - 8 = 73,
      // then 73 - 7 = 66.
      pos = WheelZoomPosition(pos, r.direction);
      EXPECT_EQ(pos, want);
    }
  }
}

TEST(ZoomTest, WheelStepIsATenthWithTheRemainderDroppedForEverySliderPosition) {
  for (int32_t pos = kZoomMin; pos <= kZoomMax; ++pos) {
    SCOPED_TRACE(pos);
    EXPECT_EQ(WheelZoomPosition(pos, -1), pos + pos / 10);
    // Only position 10 needs the lower bound, as 10 - 1 would give 9; zooming in has no upper
    // bound here.
    EXPECT_EQ(WheelZoomPosition(pos, +1), std::max(pos - pos / 10, kZoomMin));
  }
}

}  // namespace
