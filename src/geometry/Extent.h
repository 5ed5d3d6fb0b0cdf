#pragma once
// The horizontal extent of a newly opened file's plot: at zoom 100 the visible width of the scroll
// box spans twelve divisions of the time axis, and the whole record is as many pixels wide as that
// scale gives it.
#include <cstdint>

// The plot's width in pixels at zoom 100 for a scroll box W pixels wide, in extended precision:
// span := TimeScale * 12; ratio := W / (SamplingFrequency * span); trunc(NoDatapoints * ratio).
// A zero divisor raises "Floating point division by zero" ("Invalid floating point operation" when
// W is 0 too); a result beyond 32 bits raises "Range check error".
int32_t HorzExtentRange(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t W);

// The scroll position that centres the record: trunc(Range / 2 - W / 2) in floating point. It may
// be negative; the scroll box keeps it within its limits.
int32_t HorzExtentPosition(int32_t Range, int32_t W);
