#include "picture/RectUtils.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/Errors.h"

namespace {

struct TMapCase {
  const char* name;
  TFloatRange from;
  TIntRange to;
  double value;
  int32_t want;
};

class MapVal2RangeTest : public ::testing::TestWithParam<TMapCase> {};

TEST_P(MapVal2RangeTest, MapsAndRoundsHalvesToEven) {
  const TMapCase& c = GetParam();
  EXPECT_EQ(MapVal2Range(c.value, c.from, c.to), c.want);
}

const TMapCase kMapCases[] = {
    // Exact halves go to the even neighbour.
    {"eighths_1", {0, 8}, {0, 20}, 1, 2},
    {"eighths_3", {0, 8}, {0, 20}, 3, 8},
    {"eighths_5", {0, 8}, {0, 20}, 5, 12},
    {"eighths_7", {0, 8}, {0, 20}, 7, 18},
    {"eighths_8", {0, 8}, {0, 20}, 8, 20},
    {"eighths_0", {0, 8}, {0, 20}, 0, 0},
    // 1/400 and 3/400 are not exact doubles: just above and just below the halves.
    {"fourhundredths_1", {0, 400}, {0, 1000}, 1, 3},
    {"fourhundredths_3", {0, 400}, {0, 1000}, 3, 7},
    // A reversed voltage range of +-4 divisions at 0.5 V/div.
    {"volts_top", {2, -2}, {0, 600}, 2, 0},
    {"volts_1", {2, -2}, {0, 600}, 1, 150},
    {"volts_zero", {2, -2}, {0, 600}, 0, 300},
    {"volts_bottom", {2, -2}, {0, 600}, -2, 600},
    {"volts_above_top", {2, -2}, {0, 600}, 3, -150},
    // Negative halves: -0.5 -> 0 and -1.5 -> -2.
    {"negative_half", {0, 4}, {0, -2}, 1, 0},
    {"negative_three_halves", {0, 4}, {0, -2}, 3, -2},
    // Ends map to ends, for reversed ranges too.
    {"samples_end", {0, 16384}, {0, 1001}, 16384, 1001},
    {"reversed_min", {7.5, -7.5}, {0, 605}, 7.5, 0},
    {"reversed_max", {7.5, -7.5}, {0, 605}, -7.5, 605},
    // An empty target takes every value to its MinVal; nothing is clamped.
    {"empty_target", {0, 10}, {5, 5}, 3, 5},
    {"empty_target_far", {0, 10}, {5, 5}, -1e9, 5},
    {"beyond_target", {0, 10}, {100, 200}, 25, 350},
    {"offset_target", {0, 10}, {-100, 100}, 5, 0},
    {"int32_max", {0, 1}, {0, std::numeric_limits<int32_t>::max()}, 1, std::numeric_limits<int32_t>::max()},
};

INSTANTIATE_TEST_SUITE_P(Table, MapVal2RangeTest, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RectUtilsTest, RangeRecordsKeepTheirFieldsInOrder) {
  EXPECT_EQ(IntRange(3, -7).MinVal, 3);
  EXPECT_EQ(IntRange(3, -7).MaxVal, -7);
  EXPECT_EQ(FloatRange(2.5, -1).MinVal, 2.5);
  EXPECT_EQ(FloatRange(2.5, -1).MaxVal, -1);
  const TRect r{0, 0, 300, 200};
  EXPECT_EQ(RVRange(r), IntRange(0, 200));
  EXPECT_EQ(RHRange(r), IntRange(0, 300));
  EXPECT_EQ(RHRange(TRect{-5, 7, 12, 9}), IntRange(-5, 12));
}

TEST(RectUtilsTest, RangeValueKeepsTheSign) {
  EXPECT_EQ(RangeValue(IntRange(10, 4)), -6);
  EXPECT_EQ(RangeValue(IntRange(-4, 10)), 14);
  EXPECT_EQ(RangeValue(FloatRange(2, -2)), -4.0);
  EXPECT_EQ(RangeValue(FloatRange(0.5, 0.75)), 0.25);
}

TEST(RectUtilsTest, NormalizeIsNotClamped) {
  EXPECT_EQ(Normalize(6, FloatRange(0, 4)), 1.5);
  EXPECT_EQ(Normalize(-2, FloatRange(0, 4)), -0.5);
  EXPECT_EQ(Normalize(3, FloatRange(2, -2)), -0.25);
  EXPECT_EQ(Normalize(1, FloatRange(0, 400)), 1.0 / 400.0);
}

TEST(RectUtilsTest, FailuresRaiseThePlatformErrors) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  // The integer width must fit in 32 bits.
  EXPECT_THROW(RangeValue(IntRange(kMin, kMax)), EIntOverflow);
  EXPECT_THROW(MapVal2Range(0.5, FloatRange(0, 1), IntRange(-2, kMax)), EIntOverflow);
  // The real width must fit in a double.
  EXPECT_THROW(RangeValue(FloatRange(-1e308, 1e308)), EOverflow);
  // An empty source range: x / 0 and 0 / 0.
  EXPECT_THROW(Normalize(2, FloatRange(1, 1)), EZeroDivide);
  EXPECT_THROW(Normalize(1, FloatRange(1, 1)), EInvalidOp);
  EXPECT_THROW(MapVal2Range(2, FloatRange(1, 1), IntRange(0, 10)), EZeroDivide);
  EXPECT_THROW(MapVal2Range(1, FloatRange(1, 1), IntRange(0, 10)), EInvalidOp);
  // A result beyond 32 bits is a range error; beyond 64 bits an invalid operation.
  EXPECT_THROW(MapVal2Range(1e4, FloatRange(0, 1), IntRange(0, 1000000)), ERangeError);
  EXPECT_THROW(MapVal2Range(-1e4, FloatRange(0, 1), IntRange(0, 1000000)), ERangeError);
  EXPECT_THROW(MapVal2Range(1e20, FloatRange(0, 1), IntRange(0, 1000000)), EInvalidOp);
  try {
    MapVal2Range(1e4, FloatRange(0, 1), IntRange(0, 1000000));
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Range check error"));
  }
  // Just inside and just outside 32 bits.
  EXPECT_EQ(MapVal2Range(-1, FloatRange(0, 1), IntRange(0, kMax)), -kMax);
  EXPECT_THROW(MapVal2Range(2, FloatRange(0, 1), IntRange(0, kMax)), ERangeError);
}

}  // namespace
