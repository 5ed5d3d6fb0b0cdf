#pragma once
// Value-to-pixel mapping by linear interpolation between two intervals. Nothing here draws,
// allocates or keeps state; the records are small values passed by copy.
//
// Neither range is ordered: MinVal is the end that maps to the target's MinVal, so a reversed range
// (MinVal > MaxVal) reverses the mapping. The voltage axis relies on this (+4 divisions at the top).
#include <cstdint>

#include "canvas/Canvas.h"  // TRect

struct TIntRange {
  int32_t MinVal = 0;
  int32_t MaxVal = 0;
  bool operator==(const TIntRange&) const = default;
};

struct TFloatRange {
  double MinVal = 0.0;
  double MaxVal = 0.0;
  bool operator==(const TFloatRange&) const = default;
};

inline TIntRange IntRange(int32_t AMinVal, int32_t AMaxVal) {
  return TIntRange{AMinVal, AMaxVal};
}
inline TFloatRange FloatRange(double AMinVal, double AMaxVal) {
  return TFloatRange{AMinVal, AMaxVal};
}

// The vertical and horizontal extents of a rectangle.
inline TIntRange RVRange(const TRect& rcRect) {
  return IntRange(rcRect.Top, rcRect.Bottom);
}
inline TIntRange RHRange(const TRect& rcRect) {
  return IntRange(rcRect.Left, rcRect.Right);
}

// MaxVal - MinVal, keeping the sign. The integer form raises EIntOverflow when the width does not
// fit in 32 bits; the real form raises EOverflow when it does not fit in a double.
int32_t RangeValue(TIntRange ARange);
double RangeValue(TFloatRange ARange);

// (Value - MinVal) / RangeValue(ARange), not clamped. The width and the quotient are each rounded to
// a double. An empty range raises EZeroDivide, or EInvalidOp when Value equals MinVal (0 / 0).
double Normalize(double Value, TFloatRange ARange);

// Value's place in FromRange carried over to ToRange: w * f + ToRange.MinVal in extended precision,
// rounded once to the nearest integer with ties to even (2.5 -> 2, -1.5 -> -2). Not clamped to
// ToRange. A result outside 32 bits raises ERangeError (beyond 64 bits EInvalidOp).
int32_t MapVal2Range(double Value, TFloatRange FromRange, TIntRange ToRange);
