#pragma once
// The texts of measurements: engineering notation for people, name=value lines for programs.
#include <QString>
#include <optional>

#include "Measurements.h"

// A value with an engineering prefix and its unit, four significant digits through the program's
// formatter (its decimal separator, trailing zeros dropped): "1.234 kHz", "−3.04 V", "200 ns",
// "0 V". Prefixes run from p to G; beyond them the formatter's exponent shows. Negative values
// take the minus sign U+2212. An empty value is "—".
QString EngValue(std::optional<double> value, const QString& unit);

// The lines the panel shows for one channel: caption and text pairs in a fixed order ("Min",
// "Max", "Pk-Pk", "Mean", "RMS", "AC RMS", "Freq", "Period", "Duty", "Rise").
struct TMeasureLine {
  QString Caption;
  QString Text;
};
std::vector<TMeasureLine> MeasureLines(const TMeasurements& m);

// Optional bounds in seconds from the trigger; an absent bound is the record's end.
struct TTimeBounds {
  std::optional<double> From;
  std::optional<double> To;
};

// The samples that bounds select: the whole record without bounds, else the samples whose time
// lies in [From, To] (either order).
TSampleRange RangeOfBounds(const TRecording& Recording, TTimeBounds Bounds);

// Raises an error when bounds are given and no sample that can be measured lies between them,
// naming the span the recording's samples cover.
void RequireSamplesWithin(const TRecording& Recording, TTimeBounds Bounds);

// Whether the recording holds a sample to show: a recorded channel and a signal sample (a DS1000Z
// file whose data is only its tail, a DS1000E/D file of no more samples than its header bytes, or
// one with no channel recorded hold none).
bool HoldsSamples(const TRecording& Recording);
// Raises "The recording holds no samples." when it holds none: the command line's measurements and
// exports say so in one line instead of printing NAN or writing an empty file.
void RequireSamples(const TRecording& Recording);

// The measurement report of one recording: for the measured range
//   samples=<count>  from_s=<time of its first sample>  to_s=<time of its last>
// then for each recorded channel n, chn.<name>=<value> with names minimum_v, maximum_v,
// peak_to_peak_v, mean_v, rms_v, ac_rms_v, frequency_hz, period_s, duty_cycle (a fraction) and
// rise_time_s, one per line ending in "\n". Values are in plain SI units as FloatToStrPlain writes
// them (at most 15 significant digits, always '.' as the decimal separator: scripts parse this, and
// a comma from the user's locale would split or break their numbers); volts below a thousandth of
// the channel's code step are 0. A value that cannot be had (no samples, fewer than two crossings,
// no full rising edge) is "NAN", which every float parser reads.
QString MeasureReport(const TRecording& Recording, TTimeBounds Bounds = {});
