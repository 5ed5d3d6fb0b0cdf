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
  FromX = std::max(FromX, 0);
  ToX = std::min(ToX, Width);
  if (Width <= 0 || N == 0 || ToX <= FromX) return {};
  // The first sample whose column is x or further right: columns never fall as j rises, so the
  // inverse of the mapping gives a guess within a sample or two, and the mapping itself settles it.
  auto firstAt = [&](int32_t x) -> uint32_t {
    const long double guess = std::floor((static_cast<long double>(x) - 0.5L) * N / Width);
    int64_t j = static_cast<int64_t>(std::clamp(guess, 0.0L, static_cast<long double>(N)));
    while (j > 0 && XOfSample(j - 1, Width, N) >= x) --j;
    while (j < int64_t(N) && XOfSample(j, Width, N) < x) ++j;
    return static_cast<uint32_t>(j);
  };
  const uint32_t first = firstAt(FromX);
  const uint32_t last = ToX == Width ? N : firstAt(ToX);
  if (last <= first) return {first, first};
  return {first, last};
}
