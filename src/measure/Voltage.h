#pragma once
// The voltage of a sample, one definition for the measurements, the cursors, the pointer read-out
// and the command line: the signal measured from the channel's zero line, probe factor included,
//   probe factor x (GetChannelData - GetChPosOrig) x GetChScaleOrig / GetChScale,
// negated for an inverted channel. For a channel that is not inverted (or sits at position 0) this
// is the value the voltage strip's extremes labels show: the strip's level less its zero level.
#include <array>
#include <cstdint>

#include "ChannelCodes.h"
#include "CodeSummary.h"
#include "SampleTime.h"
#include "wfm/Recording.h"

// A channel's constants, read from the header once. Raises what the reader raises ("Unknown
// attenuation used." for an unknown probe code) and "Floating point division by zero" for a scale
// of zero against a non-zero original scale.
class TChannelVoltage {
 public:
  TChannelVoltage(const TRecording& RigolFile, TChannel ChNum);

  // The voltage of a value GetChannelData delivered.
  double Of(double channelData) const;
  // The voltage of every sample code; a sample's voltage depends on nothing else.
  const std::array<double, 256>& CodeVoltages() const { return FCodeVoltages; }

 private:
  long double FFactor;  // probe factor x scale ratio, negative for an inverted channel
  long double FPosOrig;
  std::array<double, 256> FCodeVoltages{};
};

// The voltage of sample j of a channel, by way of GetChannelData (and its checks).
double SampleVoltage(const TRecording& RigolFile, TChannel ChNum, uint32_t j);

// The part of Range that can be measured: without the samples before the recording's first signal
// sample (DS1000E/D files keep header bytes in their first fifteen; the extremes scan skips them too,
// so the measured extremes of a whole recording are the strip's), clipped to the record.
TSampleRange SignalRange(const TRecording& RigolFile, TSampleRange Range);

// Smallest and largest voltage over Range of a channel (the pointer read-out of a column holding
// many samples); both 0 and Valid false for an empty range. A summary of the recording's codes, when
// given, spares the reading of the whole blocks inside Range (the span is the same).
struct TVoltageSpan {
  bool Valid = false;
  double Low = 0;
  double High = 0;
};
TVoltageSpan VoltageSpan(const TRecording& RigolFile, TChannel ChNum, TSampleRange Range,
                         const TCodeSummary* Summary = nullptr);
