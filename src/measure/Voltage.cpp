#include "Voltage.h"

#include "CodeExtremes.h"

#include <algorithm>

#include "platform/Checked.h"
#include "platform/SysUtils.h"

TChannelVoltage::TChannelVoltage(const TRecording& rf, TChannel ch) {
  const long double att = rf.ProbeFactor(ch);
  const double chScale = rf.Scale(ch);
  const double chScaleOrig = rf.ScaleOrig(ch);
  // The same ratio the extremes scan and the plot use: 1 when the scales agree (zero included).
  const long double ratio = chScaleOrig != chScale ? FDiv(chScaleOrig, chScale) : 1.0L;
  FFactor = CheckFloat(att * ratio);
  if (rf.Inverted(ch)) FFactor = -FFactor;
  FPosOrig = rf.PosOrig(ch);
  const TCodeTable data = rf.CodeData(ch);
  for (int code = 0; code < 256; ++code) FCodeVoltages[code] = Of(data[code]);
}

double TChannelVoltage::Of(double channelData) const {
  return ToDouble((static_cast<long double>(channelData) - FPosOrig) * FFactor);
}

double SampleVoltage(const TRecording& rf, TChannel ch, uint32_t j) {
  const double data = rf.SampleData(ch, j);
  return TChannelVoltage(rf, ch).Of(data);
}

TSampleRange SignalRange(const TRecording& rf, TSampleRange r) {
  const uint32_t n = rf.SampleCount();
  const uint32_t first = std::max(r.First, rf.FirstSignalSample());
  const uint32_t last = std::min(r.Last, n);
  if (last <= first) return {first, first};
  return {first, last};
}

uint64_t FirstMissingSample(const TRecording& rf, TCodeLayout layout) {
  const TMappedSource* mapped = rf.Source().Mapped();
  const uint64_t size = mapped ? mapped->Length() : 0;
  const uint64_t stride = std::max<uint32_t>(layout.Stride, 1);
  if (size <= layout.Offset) return 0;
  return (size - layout.Offset + stride - 1) / stride;
}

void RaiseMissingSamples(const TRecording& rf, TChannel ch, uint64_t firstMissing) {
  // The reader raises its own error for the sample; the text below only follows if it did not.
  (void)rf.SampleData(ch, static_cast<uint32_t>(firstMissing));
  throw EReadError(QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.")
                       .arg(firstMissing)
                       .arg(int(ch)));
}

uint8_t CodeAt(const TRecording& rf, TChannel ch, uint32_t j) {
  uint8_t code = 0;
  Visit<uint8_t>(rf.Source(), ch, j, 1, [&](std::span<const uint8_t> c, uint64_t) { code = c[0]; });
  return code;
}

TVoltageSpan VoltageSpan(const TRecording& rf, TChannel ch, TSampleRange r, const TCodeSummary* summary) {
  TVoltageSpan span;
  if (r.Empty()) return span;
  const TCodeSpan codes = SummarisedCodeSpan(rf, summary, ch, r);
  const TChannelVoltage volts(rf, ch);
  const double a = volts.CodeVoltages()[codes.Lo], b = volts.CodeVoltages()[codes.Hi];
  span.Valid = true;
  span.Low = std::min(a, b);
  span.High = std::max(a, b);
  return span;
}
