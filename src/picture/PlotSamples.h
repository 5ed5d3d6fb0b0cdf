#pragma once
// Where samples lie on a plot box: sample j of N is drawn at column x = round(Width * j / N), the
// plot's own mapping. The cursors, the ruler, the read-out and the measurements of the visible part
// convert between columns and samples here, so they agree with the picture.
#include <cstdint>

#include "measure/SampleTime.h"

// The column of (fractional) sample j, by the very arithmetic the plot uses (its quotient rounded
// to a double, ties of the product to even); "Range check error" beyond 32 bits. N of 0 raises
// "Invalid floating point operation" or "Floating point division by zero", as the plot's mapping
// does.
int32_t XOfSample(long double j, int32_t Width, uint32_t N);
// The fractional sample index at the middle of column x: the inverse of XOfSample.
long double SampleAtX(long double x, int32_t Width, uint32_t N);
// The samples drawn in the box's columns [FromX, ToX), clipped to the box: those whose XOfSample
// lies there. The plot puts the record's last samples at column Width when Width * j / N rounds up
// to it; that column lies beyond the box, and what the box shows of them is the end of the trace
// reaching into its last column. So the last column Width - 1 draws them as well, and columns that
// reach the right edge hold every sample to the end of the record. Empty when no sample is drawn
// there (zoomed in, between two samples) or for no box or record.
TSampleRange SamplesInColumns(int32_t Width, uint32_t N, int32_t FromX, int32_t ToX);
