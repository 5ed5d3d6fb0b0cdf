/*
 * Turns sample codes into volts. A channel's probe factor, scale ratio and inversion are folded
 * into one signed factor, and a voltage is (data - position) x factor, worked out in long double
 * and rounded to double at the end. The constructors tabulate this for the 8-bit codes, while
 * CodeVolts converts one code without a table. VoltageSpan finds the extreme codes first and
 * converts just those two.
 */
#include "Voltage.h"

#include "CodeExtremes.h"

#include <algorithm>

#include "platform/Checked.h"
#include "platform/Errors.h"

namespace {
// Probe factor x scale ratio; the same ratio the extremes scan and the plot use: 1 when the scales
// agree (zero included).
long double FactorOf(long double att, double chScale, double chScaleOrig) {
  // An original scale of 0.5 against a scale of 0.25 gives a ratio of 2, so a probe factor of 10
  // becomes 20.
  const long double ratio = chScaleOrig != chScale ? FDiv(chScaleOrig, chScale) : 1.0L;
  return CheckFloat(att * ratio);
}
}  // namespace

TChannelVoltage::TChannelVoltage(const TRecording& Recording, TChannel ch) {
  const long double att = Recording.ProbeFactor(ch);
  const double chScale = Recording.Scale(ch);
  const double chScaleOrig = Recording.ScaleOrig(ch);
  FFactor = FactorOf(att, chScale, chScaleOrig);
  if (Recording.Inverted(ch)) FFactor = -FFactor;
  FPosOrig = Recording.PosOrig(ch);
  FLine = Recording.CodeLine(ch);
  const TCodeTable data = Recording.CodeData(ch);
  // Has to come last: Of reads FFactor and FPosOrig, so a table filled before the sign flip would
  // have the wrong polarity for an inverted channel.
  FCodeVoltages = CodeTableOf([&](uint32_t code) { return Of(data[code]); });
}

TChannelVoltage::TChannelVoltage(const TVoltsLine& line)
    : FFactor(FactorOf(line.Probe, line.Codes.Scale, line.ScaleOrig)),
      FPosOrig(line.Position),
      FLine(line.Codes) {
  if (line.Inverted) FFactor = -FFactor;
  FCodeVoltages = CodeTableOf([&](uint32_t code) { return OfCode(code); });
}

double CodeVolts(const TVoltsLine& Line, uint32_t Code) {
  long double factor = FactorOf(Line.Probe, Line.Codes.Scale, Line.ScaleOrig);
  if (Line.Inverted) factor = -factor;
  return ToDouble(
      (static_cast<long double>(LineData(Line.Codes, Code)) - static_cast<long double>(Line.Position)) *
      factor);
}

double TChannelVoltage::Of(double channelData) const {
  return ToDouble((static_cast<long double>(channelData) - FPosOrig) * FFactor);
}

// Builds the whole code table for a single value, so a loop over many samples should keep one
// TChannelVoltage instead.
double SampleVoltage(const TRecording& Recording, TChannel ch, uint32_t j) {
  const double data = Recording.SampleData(ch, j);
  return TChannelVoltage(Recording, ch).Of(data);
}

TSampleRange SignalRange(const TRecording& Recording, TSampleRange r) {
  const uint32_t n = Recording.SampleCount();
  const uint32_t first = std::max(r.First, Recording.FirstSignalSample());
  const uint32_t last = std::min(r.Last, n);
  // Keeps Last from lying below First: [0, 10) with a first signal sample of 15 gives {15, 15}.
  if (last <= first) return {first, first};
  return {first, last};
}

uint64_t FirstMissingSample(const TRecording& Recording, TCodeLayout layout) {
  const TMappedSource* mapped = Recording.Source().Mapped();
  const uint64_t size = mapped ? mapped->Length() : 0;
  const uint64_t stride = std::max<uint32_t>(layout.Stride, 1);
  if (size <= layout.Offset) return 0;
  // Rounds up to the first index that starts at or past the end: 1000 bytes, offset 272 and stride
  // 2 give 729 / 2 = 364, while sample 363 still starts at byte 998.
  return (size - layout.Offset + stride - 1) / stride;
}

void RaiseMissingSamples(const TRecording& Recording, TChannel ch, uint64_t firstMissing) {
  // The reader raises its own error for the sample; the text below only follows if it did not.
  (void)Recording.SampleData(ch, static_cast<uint32_t>(firstMissing));
  throw EReadError(QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.")
                       .arg(firstMissing)
                       .arg(int(ch)));
}

uint8_t CodeAt(const TRecording& Recording, TChannel ch, uint32_t j) {
  uint8_t code = 0;
  Visit<uint8_t>(Recording.Source(), ch, j, 1, [&](std::span<const uint8_t> c, uint64_t) { code = c[0]; });
  return code;
}

TVoltageSpan VoltageSpan(const TRecording& Recording, TChannel ch, TSampleRange r,
                         const TCodeSummary* summary) {
  TVoltageSpan span;
  if (r.Empty()) return span;
  double a = 0, b = 0;
  if (Recording.Source().Format(ch).Bits > 8) {
    // 16-bit codes: the volts of the extremes from the line, as a single sample's are.
    const TCodeSpan16 codes = SummarisedCodeSpan16(Recording, summary, ch, r);
    const TChannelVoltage volts(Recording, ch);
    a = volts.OfCode(codes.Lo);
    b = volts.OfCode(codes.Hi);
  } else {
    const TCodeSpan codes = SummarisedCodeSpan(Recording, summary, ch, r);
    const TChannelVoltage volts(Recording, ch);
    a = volts.CodeVoltages()[codes.Lo];
    b = volts.CodeVoltages()[codes.Hi];
  }
  span.Valid = true;
  // A negative factor turns the order round, so the lowest code can give the highest voltage.
  span.Low = std::min(a, b);
  span.High = std::max(a, b);
  return span;
}
