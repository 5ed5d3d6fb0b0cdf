/*
 * Works out how many pixels wide the whole recording is at the current time scale, sets that on
 * the scroll box and paint box, and centres the view on it.
 */
#include "Extent.h"

#include "RefHolder.h"
#include "platform/Checked.h"

int32_t HorzExtentRange(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t W) {
  const long double span = static_cast<long double>(TimeScale) * 12.0L;
  // With TimeScale 0.001, SamplingFrequency 1,000,000 and W 1200, a view holds 12,000 samples, so
  // 24,000 datapoints give 2400 pixels.
  const long double ratio =
      FDiv(static_cast<long double>(W), static_cast<long double>(SamplingFrequency) * span);
  return TruncTo<int32_t>(CheckFloat(static_cast<long double>(NoDatapoints) * ratio));
}

int32_t HorzExtentPosition(int32_t Range, int32_t W) {
  return TruncTo<int32_t>(static_cast<long double>(Range) / 2.0L - static_cast<long double>(W) / 2.0L);
}

void SetHorzExtent(TRefHolder& ARef) {
  const int32_t W = ARef.Scrollbox->Width();
  const double timeScale = ARef.RigolFile->TimeScale();
  const double samplingFrequency = ARef.RigolFile->SamplingFrequency();
  const uint32_t noDatapoints = ARef.RigolFile->NoDatapoints();
  ARef.Scrollbox->SetHorzRange(HorzExtentRange(timeScale, samplingFrequency, noDatapoints, W));
  ARef.PaintBox->SetWidth(ARef.Scrollbox->HorzRange());
  // The range has to be set first, as the position comes from it: range 2400 with W 1200 gives
  // 600.
  ARef.Scrollbox->SetHorzPosition(HorzExtentPosition(ARef.Scrollbox->HorzRange(), W));
  ARef.PaintBox->SetTag(ARef.Scrollbox->HorzRange());
}
