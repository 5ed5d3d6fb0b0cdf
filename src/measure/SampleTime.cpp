#include "SampleTime.h"

#include <algorithm>
#include <cmath>

#include "platform/Checked.h"
#include "platform/Format.h"
#include "wfm/Recording.h"

TSampleClock::TSampleClock(uint32_t NoDatapoints, double SamplingFrequency, double TimeDelayOrig)
    : TSampleClock(NoDatapoints, SamplingFrequency, static_cast<long double>(NoDatapoints) / 2.0L,
                   TimeDelayOrig) {}

TSampleClock::TSampleClock(uint32_t NoDatapoints, double SamplingFrequency, long double Centre, double Delay)
    : FNoDatapoints(NoDatapoints), FSamplingFrequency(SamplingFrequency), FCentre(Centre), FDelay(Delay) {}

TSampleClock::TSampleClock(const TRecording& Recording)
    : TSampleClock(Recording.SampleCount(), Recording.SampleRate(), Recording.TimeCentre(),
                   Recording.TimeDelayOf()) {}

double TSampleClock::TimeOf(long double j) const {
  const long double fromCentre = j - FCentre;
  const long double t = FDiv(fromCentre, FSamplingFrequency) + static_cast<long double>(FDelay);
  // Within a thousandth of a sample period of zero is the trigger's own time, less the rounding of
  // the delay (a double) against the quotient (extended): 0, not -4.5e-23, as volts that small are.
  if (std::fabs(t * static_cast<long double>(FSamplingFrequency)) < 1e-3L) return 0.0;
  return ToDouble(t);
}

long double TSampleClock::IndexAt(double t) const {
  if (FSamplingFrequency == 0.0) RaiseZeroDivide();
  return CheckFloat((static_cast<long double>(t) - FDelay) * FSamplingFrequency + FCentre);
}

double TSampleClock::Duration(long double samples) const {
  return ToDouble(FDiv(samples, FSamplingFrequency));
}

TSampleRange TSampleClock::RangeBetween(double t1, double t2) const {
  long double a = IndexAt(std::min(t1, t2));
  long double b = IndexAt(std::max(t1, t2));
  if (FSamplingFrequency < 0) std::swap(a, b);
  // A typed decimal time is not the binary time of the sample it names: its index lands a hair off
  // the whole number, and ceil or floor would drop that sample. A time within kSameSampleTolerance
  // of a sample period from a sample is that sample.
  const auto snap = [](long double x) {
    const long double whole = RoundToNearestEven(x);
    return std::fabs(x - whole) <= kSameSampleTolerance ? whole : x;
  };
  a = snap(a);
  b = snap(b);
  // Sample j is inside when a <= j <= b.
  const long double first = std::max(0.0L, std::ceil(a));
  const long double last = std::min(static_cast<long double>(FNoDatapoints), std::floor(b) + 1.0L);
  if (last <= first) return {};
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

void RequireUsableSamplingRate(double SamplingFrequency) {
  if (std::isfinite(SamplingFrequency) && SamplingFrequency > 0) return;
  throw Exception(QStringLiteral("The sampling rate %1 Sa/s is not a positive finite number.")
                      .arg(FloatToStrPlain(SamplingFrequency)));
}
