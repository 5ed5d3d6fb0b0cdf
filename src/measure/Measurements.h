#pragma once
// The automatic measurements of one channel over a range of samples, a pure function of the reader,
// the channel and the range; the panel, the command line and the tests all call it.
//
// Over the samples of the range that hold signal (never samples 0..14, see Voltage.h):
// - minimum, maximum, peak-to-peak, mean, RMS and AC RMS (the standard deviation about the mean),
//   from a histogram of the 256 sample codes, so they are exact sums over the codes present;
// - frequency and period from the rising crossings of the middle level M = (max + min) / 2 with a
//   hysteresis of 10 % of peak-to-peak: a crossing is counted when the signal goes from below
//   M - 10 % to above M + 10 %, at the instant it last rose through M before that (interpolated
//   between the two samples around it); frequency = (crossings - 1) / (last - first);
// - duty cycle: the share of the samples above M;
// - rise time: 10 % to 90 % of peak-to-peak on the first full rising edge (from its last rise
//   through the 10 % level to its first rise through the 90 % level, both interpolated).
// Each sample is read twice. A value that cannot be had is left empty: everything for an empty
// range, frequency and period with fewer than two crossings, the rise time without a full edge.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "SampleTime.h"
#include "wfm/Recording.h"

struct TMeasurements {
  int Channel = 1;
  // The samples measured: the requested range less the header samples, clipped to the record.
  TSampleRange Range;
  std::optional<double> Minimum, Maximum, PeakToPeak, Mean, Rms, AcRms;  // volts
  std::optional<double> Frequency;                                       // hertz
  std::optional<double> Period;                                          // seconds
  std::optional<double> DutyCycle;                                       // a fraction, 0 .. 1
  std::optional<double> RiseTime;                                        // seconds
};

// The codes of one channel over a range, handed over in pieces in the order of the samples: Pieces(
// Range, Piece) calls Piece(codes, count, first sample's index) for each, and is called once per
// pass over the codes.
template <class T>
using TCodePieces = std::function<void(
    TSampleRange Range, const std::function<void(const T* Codes, uint32_t Count, uint32_t First)>& Piece)>;

// The measurements of one channel of 8- or 16-bit codes over Range (already the samples that hold
// signal, clipped to the record), its volts on the line volts = (code - Zero) * VoltsPerCode, its
// times on Clock: the core MeasureChannel runs, fed code pieces. The histogram is exact for 16-bit
// codes too: tables of 65,536 bins, the values taken over the span of codes seen only.
template <class T>
TMeasurements MeasureCodes(const TCodePieces<T>& Pieces, TSampleRange Range, double Zero, double VoltsPerCode,
                           const TSampleClock& Clock, int Channel = 1);

// Errors of the reader (an unknown probe code, samples the file does not hold) and of the checked
// arithmetic (a zero sampling frequency once a time is needed) pass through.
TMeasurements MeasureChannel(const TRecording& Recording, TChannel ChNum, TSampleRange Range);

// The measurements of every recorded channel, channel 1 first.
std::vector<TMeasurements> MeasureRecording(const TRecording& Recording, TSampleRange Range);

// The rising crossings of the middle level by their definition, one sample at a time, over the codes
// of samples r (codes[j] is sample j's code, volts its voltage): their count and the first and last
// in fractional sample indices. Slow on purpose: the reference that the walk inside
// MeasureChannel, which takes many samples per step, is checked against.
struct TRisingCrossings {
  uint64_t Count = 0;
  long double First = 0, Last = 0;
};
TRisingCrossings RisingCrossingsByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                             TSampleRange r);
// The same for 16-bit codes, volts[code] the voltage of a code.
TRisingCrossings RisingCrossingsByDefinition(const uint16_t* codes, const std::vector<double>& volts,
                                             TSampleRange r);

// The first full rising edge by its definition, one sample at a time, over the codes of samples r
// (as above): from the last rise through the 10 % level to the first rise through the 90 % level
// after it, both interpolated, in fractional sample indices. The reference for the walk's edge.
struct TRisingEdge {
  bool Found = false;
  long double From = 0, To = 0;
};
TRisingEdge FirstRisingEdgeByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                        TSampleRange r);
TRisingEdge FirstRisingEdgeByDefinition(const uint16_t* codes, const std::vector<double>& volts,
                                        TSampleRange r);
