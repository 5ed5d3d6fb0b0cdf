#pragma once
// The voltage of a sample, one definition for the measurements, the cursors, the pointer read-out
// and the command line: the signal measured from the channel's zero line, probe factor included,
//   probe factor x (GetChannelData - GetChPosOrig) x GetChScaleOrig / GetChScale,
// negated for an inverted channel. For a channel that is not inverted (or sits at position 0) this
// is the value the voltage strip's extremes labels show: the strip's level less its zero level.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "SampleTime.h"
#include "wfm/RigolWFMFile.h"

// The first samples of a record hold header bytes, not signal; the extremes scan skips them, and so
// does every measurement, so the measured extremes of a whole recording are the strip's.
constexpr uint32_t kFirstSignalSample = 15;

// A channel's constants, read from the header once. Raises what the reader raises ("Unknown
// attenuation used." for an unknown probe code) and "Floating point division by zero" for a scale
// of zero against a non-zero original scale.
class TChannelVoltage {
 public:
  TChannelVoltage(const TRigolWFMFile& RigolFile, TRigolChNum ChNum);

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
double SampleVoltage(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, uint32_t j);

// The part of Range that can be measured: without the header samples, clipped to the record.
TSampleRange SignalRange(const TRigolWFMFile& RigolFile, TSampleRange Range);

// The sample codes of a channel over Range (already clipped to the record), read through the
// reader's checked loads in eight-byte words: Visit(const uint8_t* codes, uint32_t count, uint32_t
// firstIndex) gets them in order, in pieces, and codes[-1] is the code before each piece but the
// first; a Visit that returns bool stops the walk by returning
// false. A record the file does not hold whole raises the
// reader's error for the first missing sample before any code is visited.
template <class TVisit>
void VisitCodes(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, TSampleRange Range, TVisit&& Visit);

// Smallest and largest voltage over Range of a channel (the pointer read-out of a column holding
// many samples); both 0 and Valid false for an empty range.
struct TVoltageSpan {
  bool Valid = false;
  double Low = 0;
  double High = 0;
};
TVoltageSpan VoltageSpan(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, TSampleRange Range);

// ---- implementation of the template ----
void RaiseMissingSamples(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, uint64_t firstMissing);

template <class TVisit>
void VisitCodes(const TRigolWFMFile& rf, TRigolChNum ch, TSampleRange r, TVisit&& Visit) {
  if (r.Empty()) return;
  const uint64_t start = rf.ChannelDataOffset(ch);
  if (start + r.Last > rf.Size())
    RaiseMissingSamples(rf, ch, rf.Size() > start + r.First ? rf.Size() - start : r.First);
  constexpr uint32_t kChunk = 4096;      // bytes per visit: on the stack, in the first-level cache
  alignas(8) uint8_t store[8 + kChunk];  // store[7]: the last code of the previous piece
  uint8_t* const buf = store + 8;
  uint32_t j = r.First;
  while (j < r.Last) {
    const uint32_t n = std::min<uint32_t>(kChunk, r.Last - j);
    const uint32_t at = static_cast<uint32_t>(start + j);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
      const uint64_t w = rf.GetAsUINT64(at + k);
      std::memcpy(buf + k, &w, 8);
    }
    for (; k < n; ++k) buf[k] = rf.GetAsByte(at + k);
    using TResult = decltype(Visit(static_cast<const uint8_t*>(buf), n, j));
    if constexpr (std::is_same_v<TResult, bool>) {
      if (!Visit(static_cast<const uint8_t*>(buf), n, j)) return;
    } else {
      Visit(static_cast<const uint8_t*>(buf), n, j);
    }
    store[7] = buf[n - 1];
    j += n;
  }
}
