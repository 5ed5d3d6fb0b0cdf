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
  TChannelVoltage(const TRecording& Recording, TChannel ChNum);
  // The same constants from a channel's line (TVoltsLine), for codes of any width.
  explicit TChannelVoltage(const TVoltsLine& Line);

  // The voltage of a value GetChannelData delivered.
  double Of(double channelData) const;
  // The voltage of a code of any width on the line (the table's entry for an 8-bit code of a family
  // without a per-code exception).
  double OfCode(uint32_t Code) const { return Of(LineData(FLine, Code)); }
  // The voltage of every 8-bit sample code; a sample's voltage depends on nothing else. The 8-bit
  // fast paths' cache: built from the channel's data table, itself the line's (or the exception's).
  const TCodeTable& CodeVoltages() const { return FCodeVoltages; }

 private:
  long double FFactor;  // probe factor x scale ratio, negative for an inverted channel
  long double FPosOrig;
  TCodeLine FLine;
  TCodeTable FCodeVoltages{};
};

// The voltage of a code of any width on a channel's line: the 16-bit paths' conversion, and for an
// 8-bit code of a linear family bit for bit the entry of TChannelVoltage's table. Raises what
// TChannelVoltage raises. For many codes, TChannelVoltage(Line) once and OfCode spare the factor.
double CodeVolts(const TVoltsLine& Line, uint32_t Code);

// The voltage of sample j of a channel, by way of GetChannelData (and its checks).
double SampleVoltage(const TRecording& Recording, TChannel ChNum, uint32_t j);

// The part of Range that can be measured: without the samples before the recording's first signal
// sample (DS1000E/D files keep header bytes in their first fifteen; the extremes scan skips them too,
// so the measured extremes of a whole recording are the strip's), clipped to the record.
TSampleRange SignalRange(const TRecording& Recording, TSampleRange Range);

// Smallest and largest voltage over Range of a channel (the pointer read-out of a column holding
// many samples); both 0 and Valid false for an empty range. A summary of the recording's codes, when
// given, spares the reading of the whole blocks inside Range (the span is the same).
struct TVoltageSpan {
  bool Valid = false;
  double Low = 0;
  double High = 0;
};
TVoltageSpan VoltageSpan(const TRecording& Recording, TChannel ChNum, TSampleRange Range,
                         const TCodeSummary* Summary = nullptr);
