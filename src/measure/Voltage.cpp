#include "Voltage.h"

#include "CodeExtremes.h"

#include "platform/Checked.h"
#include "platform/SysUtils.h"

TChannelVoltage::TChannelVoltage(const TRigolWFMFile& rf, TRigolChNum ch) {
  const long double att = rf.GetChAttenuation(ch);
  const double chScale = rf.GetChScale(ch);
  const double chScaleOrig = rf.GetChScaleOrig(ch);
  // The same ratio the extremes scan and the plot use: 1 when the scales agree (zero included).
  const long double ratio = chScaleOrig != chScale ? FDiv(chScaleOrig, chScale) : 1.0L;
  FFactor = CheckFloat(att * ratio);
  if (rf.GetIsChInverted(ch)) FFactor = -FFactor;
  FPosOrig = rf.GetChPosOrig(ch);
  for (int code = 0; code < 256; ++code) FCodeVoltages[code] = Of(wfm::SampleVolts(uint8_t(code), chScale));
}

double TChannelVoltage::Of(double channelData) const {
  return ToDouble((static_cast<long double>(channelData) - FPosOrig) * FFactor);
}

double SampleVoltage(const TRigolWFMFile& rf, TRigolChNum ch, uint32_t j) {
  const double data = rf.GetChannelData(ch, j);
  return TChannelVoltage(rf, ch).Of(data);
}

TSampleRange SignalRange(const TRigolWFMFile& rf, TSampleRange r) {
  const uint32_t n = rf.NoDatapoints();
  const uint32_t first = std::max(r.First, kFirstSignalSample);
  const uint32_t last = std::min(r.Last, n);
  if (last <= first) return {first, first};
  return {first, last};
}

void RaiseMissingSamples(const TRigolWFMFile& rf, TRigolChNum ch, uint64_t firstMissing) {
  // The reader raises its own error for the sample; the text below only follows if it did not.
  (void)rf.GetChannelData(ch, static_cast<uint32_t>(firstMissing));
  throw EReadError(QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.")
                       .arg(firstMissing)
                       .arg(int(ch)));
}

TVoltageSpan VoltageSpan(const TRigolWFMFile& rf, TRigolChNum ch, TSampleRange r) {
  TVoltageSpan span;
  if (r.Empty()) return span;
  TCodeSpan codes;
  VisitCodes(rf, ch, r, [&](const uint8_t* c, uint32_t n, uint32_t) { FoldCodeExtremes(c, n, codes); });
  const TChannelVoltage volts(rf, ch);
  const double a = volts.CodeVoltages()[codes.Lo], b = volts.CodeVoltages()[codes.Hi];
  span.Valid = true;
  span.Low = std::min(a, b);
  span.High = std::max(a, b);
  return span;
}
