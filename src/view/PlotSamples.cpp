/*
 * Converts sample positions to plot columns and back, N samples spread linearly over Width
 * columns, and finds which samples a span of columns draws.
 */
#include "PlotSamples.h"

#include <algorithm>
#include <cmath>

#include "RectUtils.h"
#include "platform/Checked.h"

int32_t XOfSample(long double j, int32_t Width, uint32_t N) {
  return MapVal2Range(static_cast<double>(j), FloatRange(0, N), IntRange(0, Width));
}

long double SampleAtX(long double x, int32_t Width, uint32_t N) {
  return FDiv(x * static_cast<long double>(N), Width);
}

TSampleRange SamplesInColumns(int32_t Width, uint32_t N, int32_t FromX, int32_t ToX) {
  if (Width <= 0 || N == 0 || ToX <= FromX) return {};
  // Sample j is drawn in column x when x - 1/2 <= W j / N < x + 1/2.
  auto firstAt = [&](int32_t x) {
    // With Width 100 and N 1000, column 3 starts at sample 25; column 0 gives -5, clamped to 0.
    const long double j = std::ceil((static_cast<long double>(x) - 0.5L) * N / Width);
    return static_cast<uint32_t>(std::clamp(j, 0.0L, static_cast<long double>(N)));
  };
  // ToX is exclusive, so adjoining spans share no sample and skip none.
  const uint32_t first = firstAt(FromX), last = firstAt(ToX);
  if (last <= first) return {first, first};
  return {first, last};
}
