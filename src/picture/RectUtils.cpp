/*
 * Maps a value in two steps, first to its fraction of the source range, then to that fraction of
 * the target's signed width.
 */
#include "RectUtils.h"

#include "platform/Checked.h"

int32_t RangeValue(TIntRange ARange) {
  return CheckedSub<int32_t>(ARange.MaxVal, ARange.MinVal);
}

double RangeValue(TFloatRange ARange) {
  return ToDouble(static_cast<long double>(ARange.MaxVal) - static_cast<long double>(ARange.MinVal));
}

double Normalize(double Value, TFloatRange ARange) {
  const double width = RangeValue(ARange);
  return ToDouble(FDiv(static_cast<long double>(Value) - static_cast<long double>(ARange.MinVal), width));
}

int32_t MapVal2Range(double Value, TFloatRange FromRange, TIntRange ToRange) {
  // From 4..-4 to 0..400, Value 1 gives f = (1 - 4) / -8 = 0.375 and the result 150.
  const int32_t w = RangeValue(ToRange);
  const double f = Normalize(Value, FromRange);
  // One extended product and sum; the only rounding to an integer happens in RoundEvenToInt64.
  const long double r =
      static_cast<long double>(w) * static_cast<long double>(f) + static_cast<long double>(ToRange.MinVal);
  return RangeCheck<int32_t>(RoundEvenToInt64(r));
}
