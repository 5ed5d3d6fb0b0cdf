/*
 * Computes the plot's unzoomed width and centring scroll position in extended precision; both
 * truncate toward zero, so a Range of 101 in a W of 200 gives -49.
 */
#include "Extent.h"

#include "platform/Checked.h"

int32_t HorzExtentRange(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t W) {
  const long double span = static_cast<long double>(TimeScale) * 12.0L;
  const long double ratio =
      FDiv(static_cast<long double>(W), static_cast<long double>(SamplingFrequency) * span);
  return TruncTo<int32_t>(CheckFloat(static_cast<long double>(NoDatapoints) * ratio));
}

int32_t HorzExtentPosition(int32_t Range, int32_t W) {
  return TruncTo<int32_t>(static_cast<long double>(Range) / 2.0L - static_cast<long double>(W) / 2.0L);
}
