#pragma once
// Time along a recording, one definition for the window, the exports and the command line.
//
// Sample j lies at t(j) = (j - centre) / sampling rate + delay seconds from the trigger. A DS1000E/D
// record (the reader's j, counted from byte 272) is centred on its trigger, shifted by the delay the
// instrument measured: the centre is N/2 and the delay TimeDelayOrig; its own CSV exports start their
// time column at the same byte. Other families say where their trigger lies (TRecording::TimeCentre).
#include <cstdint>

class TRecording;

// How close, in sample periods, a time must be to a sample's to be that sample's time.
constexpr long double kSameSampleTolerance = 1e-6L;

// A half-open range of sample indices [First, Last): cursors, the visible part of the plot and the
// command line's --from/--to all come down to one.
struct TSampleRange {
  uint32_t First = 0;
  uint32_t Last = 0;

  bool Empty() const { return Last <= First; }
  uint32_t Count() const { return Empty() ? 0 : Last - First; }
  friend bool operator==(const TSampleRange&, const TSampleRange&) = default;
};

// Raises an error naming the rate unless it is a positive finite number: for the command line, whose
// times and measurements would otherwise be negative or meaningless without an error.
void RequireUsableSamplingRate(double SamplingFrequency);

// The time base of one recording, read from its header once. A sampling frequency of zero raises
// "Floating point division by zero" when a time is asked of it, and a not-a-number field "Invalid
// floating point operation", as every checked division does.
class TSampleClock {
 public:
  // Sample j at (j - NoDatapoints / 2) / SamplingFrequency + TimeDelayOrig: a DS1000E/D record is
  // centred on its trigger.
  TSampleClock(uint32_t NoDatapoints, double SamplingFrequency, double TimeDelayOrig);
  // Sample j at (j - Centre) / SamplingFrequency + Delay.
  TSampleClock(uint32_t NoDatapoints, double SamplingFrequency, long double Centre, double Delay);
  // The recording's: SampleCount, SampleRate, TimeCentre and TimeDelay of the model.
  explicit TSampleClock(const TRecording& Recording);

  // Seconds from the trigger of sample j; j may be fractional (a pixel between two samples) and
  // outside the record. A time within a thousandth of a sample period of zero is 0.
  double TimeOf(long double j) const;
  // The (fractional) sample index at time t: the inverse of TimeOf.
  long double IndexAt(double t) const;
  // The samples whose time lies in [t1, t2] (either order), clipped to the record; empty when the
  // interval misses it. A bound within kSameSampleTolerance sample periods of a sample's time counts
  // as that time, so the times this program prints select their samples.
  TSampleRange RangeBetween(double t1, double t2) const;
  // Seconds spanned by a number of sample intervals (fractional, of either sign).
  double Duration(long double samples) const;

  uint32_t NoDatapoints() const { return FNoDatapoints; }
  double SamplingFrequency() const { return FSamplingFrequency; }
  double Delay() const { return FDelay; }

 private:
  uint32_t FNoDatapoints;
  double FSamplingFrequency;
  long double FCentre;
  double FDelay;
};
