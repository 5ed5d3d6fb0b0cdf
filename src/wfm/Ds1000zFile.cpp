#include "Ds1000zFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Ds1000zCalibration.h"
#include "platform/Checked.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Logger.h"

namespace {

using namespace ds1000z;

[[noreturn]] void RaiseMisfit(const QString& What) {
  throw Exception(QStringLiteral("This file is not a recording Kurvix can read: it looks like a "
                                 "DS1000Z-series recording, but ") +
                  What + QLatin1Char('.'));
}

// The decimal number the instrument showed for a single-precision field (the shortest text that
// reads back as the same float: 0.82, not 0.819999992847), times 10^Exponent, as the double nearest
// to it. The instrument's own texts and CSV use these decimal values.
double DecimalOf(float v, int Exponent = 0) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text - 8, v);
  std::string s(text, r.ptr);
  if (Exponent != 0) {
    // The shortest text of a very small or large float carries its own exponent: the two add up.
    const size_t e = s.find('e');
    int own = 0;
    if (e != std::string::npos) {
      own = std::atoi(s.c_str() + e + 1);
      s.erase(e);
    }
    s += "e" + std::to_string(own + Exponent);
  }
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace

double ds1000z::StepOfCode(const TStepRule& Rule, int Code) {
  return std::nearbyint(Rule.Gain * Code + Rule.Zero);
}

bool TDs1000zFile::HasSignature(const uint8_t* Head, uint32_t Size) {
  if (Size < 6) return false;
  return Head[0] == 0x01 && Head[1] == 0xFF && Head[2] == 0xFF && Head[3] == 0xFF &&
         (Head[4] == 0xA5 || Head[4] == 0xA6) && Head[5] == 0xA5;
}

void TDs1000zFile::Open(const QString& AFileName) {
  TMemoryMappedFile::Open(AFileName);
  FValid = false;
  if (Size() < kHeaderEnd) RaiseMisfit(Format(QStringLiteral("it holds only %d bytes"), {Size()}));
  uint8_t head[6];
  for (uint32_t i = 0; i < 6; ++i) head[i] = GetAsByte(i);
  if (!HasSignature(head, 6)) RaiseMisfit(QStringLiteral("its signature is not the family's"));

  FModel.clear();
  for (uint32_t i = 0; i < kModelLength; ++i) {
    const uint8_t c = GetAsByte(kModel + i);
    if (c == 0) break;
    // Only printable ASCII reaches the log and the labels.
    FModel += c >= 0x20 && c < 0x7F ? QChar(char16_t(c)) : QChar(u'?');
  }

  // Times: picoseconds, formed as the decimal seconds the instrument shows.
  const uint64_t scalePs = GetAsUINT64(kTimeScalePs);
  const int64_t offsetPs = GetAsInt64(kTimeOffsetPs);
  if (scalePs == 0) RaiseMisfit(QStringLiteral("its time scale is zero"));
  if (scalePs < kMinTimeScalePs || scalePs > kMaxTimeScalePs)
    RaiseMisfit(Format(QStringLiteral("its time scale of %d ps per division is outside %d to %d"),
                       {scalePs, kMinTimeScalePs, kMaxTimeScalePs}));
  FTimeScale = static_cast<double>(scalePs) / 1e12;
  FTimeOffset = static_cast<double>(offsetPs) / 1e12;
  const float rateGs = GetAsSingle(kSampleRateGs);
  if (!std::isfinite(rateGs) || !(rateGs > 0)) RaiseMisfit(QStringLiteral("its sample rate is not a rate"));
  FSampleRate = DecimalOf(rateGs, 9);
  // The horizontal block's period is exact (40 ns, where the f32 rate gives 39999.9994 ps).
  const uint32_t horizontal = GetAsCardinal(kHorizontalOffset);
  if (GetAsCardinal(kHorizontalSize) >= kHorPeriodPs + 4 &&
      CheckedAdd<uint64_t>(horizontal, kHorPeriodPs + 4) <= Size()) {
    const uint32_t periodPs = GetAsCardinal(horizontal + kHorPeriodPs);
    if (periodPs > 0) FSampleRate = 1e12 / static_cast<double>(periodPs);
  }
  if (!(FSampleRate >= kMinRate && FSampleRate <= kMaxRate))
    RaiseMisfit(Format(QStringLiteral("its sample rate of %g Sa/s is outside %g to %g"),
                       {FSampleRate, kMinRate, kMaxRate}));

  // Lanes: the recorded channels, three taking four.
  const uint8_t mask = GetAsByte(kChannelMask) & 0x0F;
  const int recorded = std::popcount(mask);
  FLanes = recorded == 3 ? 4u : static_cast<uint32_t>(recorded);

  // The samples follow the horizontal block; they and the tail must lie in the file.
  const uint32_t blockOffset = GetAsCardinal(kHorizontalOffset), blockSize = GetAsCardinal(kHorizontalSize);
  if (uint64_t(blockOffset) + blockSize > UINT32_MAX)
    RaiseMisfit(
        Format(QStringLiteral("its samples start at the horizontal block's offset %d plus its size %d, "
                              "beyond the 4294967295 bytes any file here can reach"),
               {blockOffset, blockSize}));
  const uint32_t dataStart = blockOffset + blockSize;
  const uint32_t dataLength = GetAsCardinal(kDataLength);
  // A depth no instrument of the family records is refused for what it claims, before the file's
  // length is even looked at.
  if (FLanes > 0 && dataLength >= kDataTail && (dataLength - kDataTail) / FLanes > kMaxDepth)
    RaiseMisfit(Format(QStringLiteral("its %d samples per channel are more than the %d the family records"),
                       {(dataLength - kDataTail) / FLanes, kMaxDepth}));
  if (dataStart < kHeaderEnd || dataStart > Size() || dataLength > Size() - dataStart)
    RaiseMisfit(Format(QStringLiteral("its %d bytes of samples from byte %d do not lie in its %d bytes"),
                       {dataLength, dataStart, Size()}));
  FDepth = 0;
  if (FLanes > 0) {
    if (dataLength < kDataTail || (dataLength - kDataTail) % FLanes != 0)
      RaiseMisfit(
          Format(QStringLiteral("its %d bytes of samples do not hold %d lanes"), {dataLength, FLanes}));
    FDepth = (dataLength - kDataTail) / FLanes;
    // kDataTail / FLanes >= 128 samples per lane lie beyond the depth: the shown ones start inside.
  }

  int lane = 0;
  // Lanes run from the highest channel down: with four lanes each channel has its own (channel 4
  // first), with fewer the recorded channels follow one another.
  for (int i = 4; i >= 1; --i) {
    TChannelFields& c = FChannels[i - 1];
    const uint32_t record = kChannelRecords + kChannelRecordSize * static_cast<uint32_t>(i - 1);
    c = TChannelFields{};
    c.Recorded = (mask & (1u << (i - 1))) != 0;
    const uint8_t probe = GetAsByte(record + kChProbe);
    if (probe >= kProbeFactors.size()) {
      if (c.Recorded) throw Exception(QStringLiteral("Unknown attenuation used."));
    } else {
      c.Probe = kProbeFactors[probe];
    }
    const float scale = GetAsSingle(record + kChScale), pos = GetAsSingle(record + kChPosition);
    if (c.Recorded && (!std::isfinite(scale) || !(scale > 0) || !std::isfinite(pos)))
      RaiseMisfit(Format(QStringLiteral("channel %d's scale or position is not a number"), {i}));
    if (c.Recorded && !(scale >= kMinScale && scale <= kMaxScale))
      RaiseMisfit(Format(QStringLiteral("channel %d's scale of %g V per division is outside %g to %g"),
                         {i, DecimalOf(scale), kMinScale, kMaxScale}));
    c.ScaleVolts = std::isfinite(scale) ? DecimalOf(scale) : 1.0;
    c.PosVolts = std::isfinite(pos) ? DecimalOf(pos) : 0.0;
    c.Scale = c.ScaleVolts / c.Probe;
    c.Pos = c.PosVolts / c.Probe;
    c.Inverted = GetAsByte(record + kChInverted) != 0;
    if (FLanes == 4 || c.Recorded) {
      const uint32_t laneOf = FLanes == 4 ? static_cast<uint32_t>(4 - i) : static_cast<uint32_t>(lane);
      if (c.Recorded) ++lane;
      c.Layout = {dataStart + laneOf, FLanes};
    }
  }
  PlaceRecord();
  ApplyDs1000zUnitCalibration(*this);
  FValid = true;
}

void TDs1000zFile::PlaceRecord() {
  // The trigger, where the setup block lies in the file and holds it.
  FEdgeTrigger = false;
  FTriggerChannel = 0;
  FTriggerLevel = 0;
  const uint32_t setup = GetAsCardinal(kSetupOffset);
  if (GetAsCardinal(kSetupSize) >= kTriggerLevelNv + 8 &&
      CheckedAdd<uint64_t>(setup, kTriggerLevelNv + 8) <= Size()) {
    FEdgeTrigger = GetAsByte(setup + kTriggerKind) == 0;
    const uint8_t source = GetAsByte(setup + kTriggerSource);
    FTriggerChannel = source < 4 ? source + 1 : 0;
    FTriggerLevel = static_cast<double>(GetAsInt64(setup + kTriggerLevelNv)) / 1e9;
  }

  // Starts that keep the depth's samples inside each lane.
  const uint32_t lastStart = FLanes == 0 ? 0 : kDataTail / FLanes;
  const uint32_t mark = GetAsCardinal(kRecordStartMark);
  const uint32_t estimate =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t(mark) + kRecordStartBeyondMark, lastStart));
  FRecordStart = estimate;
  FTimeZeroFromTrigger = false;

  const bool onRecorded = FEdgeTrigger && FTriggerChannel != 0 && FChannels[FTriggerChannel - 1].Recorded;
  if (onRecorded && FDepth > 0 && std::isfinite(FSampleRate)) {
    // Time 0 falls TimeCentre - offset * rate samples into the record; the instrument puts the
    // trigger's crossing in the sample just before it. Lane sample k of the trigger's channel lies
    // at t = (k - start - centre) / rate + offset.
    const TChannelFields& c = FChannels[FTriggerChannel - 1];
    const double zeroInRecord = static_cast<double>(FDepth) / 2.0 - FTimeOffset * FSampleRate;
    auto volts = [&](uint32_t k) {
      return VoltsOfCode(c, GetAsByte(CheckedAdd(c.Layout.Offset, CheckedMul(k, c.Layout.Stride))));
    };
    const double centre = static_cast<double>(estimate) + zeroInRecord;
    const double reach = kTriggerAnchorReach;
    if (centre - reach > 1 && centre + reach + 1 < static_cast<double>(lastStart + FDepth)) {
      const auto from = static_cast<uint32_t>(centre - reach), to = static_cast<uint32_t>(centre + reach);
      double best = -1, bestDistance = reach + 1;
      double before = volts(from);
      for (uint32_t k = from; k < to; ++k) {
        const double after = volts(k + 1);
        // A rising crossing: every trigger of the captures at hand is a rising edge.
        if (before < FTriggerLevel && after >= FTriggerLevel) {
          const double at = k + (FTriggerLevel - before) / (after - before);
          if (std::abs(at - centre) < bestDistance) {
            bestDistance = std::abs(at - centre);
            best = at;
          }
        }
        before = after;
      }
      if (best >= 0) {
        // The start that puts the crossing within the sample before time 0.
        const double start = std::ceil(best - zeroInRecord - 1e-9);
        if (start >= 0 && start <= lastStart) {
          FRecordStart = static_cast<uint32_t>(start);
          FTimeZeroFromTrigger = true;
        }
      }
    }
  }
  for (TChannelFields& ch : FChannels)
    if (FLanes == 4 || ch.Recorded)
      ch.Layout.Offset = CheckedAdd(ch.Layout.Offset, CheckedMul(FRecordStart, ch.Layout.Stride));
}

QString TDs1000zFile::VoltsRuleText() const {
  for (const TChannelFields& c : FChannels)
    if (c.Recorded && !(c.Rule == TStepRule{}))
      return QStringLiteral("Volts: calibration ") + FCalibrationName +
             QStringLiteral(", the unit's own gain and zero per channel");
  return QStringLiteral(
      "Volts: family rule, within about two 1/25-division steps of the instrument's own (the file does "
      "not carry the unit's calibration)");
}

QString TDs1000zFile::TimeZeroText() const {
  if (FTimeZeroFromTrigger) return QStringLiteral("Time zero: at the trigger's crossing");
  const bool onRecorded = FEdgeTrigger && FTriggerChannel != 0 && FChannels[FTriggerChannel - 1].Recorded;
  return onRecorded ? QStringLiteral(
                          "Time zero: estimated from the header (no crossing of the trigger level near it)")
                    : QStringLiteral(
                          "Time zero: estimated from the header (the trigger is not an edge on a recorded "
                          "channel)");
}

double TDs1000zFile::VoltsOfCode(const TChannelFields& C, int Code) const {
  return StepOfCode(C.Rule, Code) * C.ScaleVolts / kStepsPerDivision - C.PosVolts;
}

TCodeLine TDs1000zFile::CodeLine(TChannel Ch) const {
  const TChannelFields& c = FChannels[ChannelIndex(Ch, kChannels)];
  return {-c.Rule.Zero / c.Rule.Gain, kStepsPerDivision / c.Rule.Gain, 1, c.Scale};
}

TCodeCorrection TDs1000zFile::CorrectionOf(const TChannelFields& c) {
  TCodeCorrection t;
  t.Data =
      CodeTableOf([&](uint32_t code) { return StepOfCode(c.Rule, int(code)) * c.Scale / kStepsPerDivision; });
  t.CsvVolts = CodeTableOf<TCodeTableX>([&](uint32_t code) {
    return static_cast<long double>(StepOfCode(c.Rule, int(code))) * static_cast<long double>(c.ScaleVolts) /
               static_cast<long double>(kStepsPerDivision) -
           static_cast<long double>(c.PosVolts);
  });
  return t;
}

double TDs1000zFile::SampleData(TChannel Ch, uint32_t j) const {
  const TChannelFields& c = FChannels[ChannelIndex(Ch, kChannels)];
  const uint8_t code =
      GetAsByte(CheckedAdd<uint32_t>(c.Layout.Offset, CheckedMul<uint32_t>(j, c.Layout.Stride)));
  return c.Correction.Data[code];
}

void TDs1000zFile::WriteLoadReport() const {
  LogMsg(QStringLiteral("The file is a DS1000Z-series recording") +
         (FModel.isEmpty() ? QString() : QStringLiteral(" (") + FModel + QLatin1Char(')')) +
         QLatin1Char('.'));
  for (int i = 1; i <= 4; ++i) {
    const TChannelFields& c = FChannels[i - 1];
    const QString prefix = Format(QStringLiteral("Ch %d is "), {i});
    if (c.Recorded)
      LogMsg(prefix + QStringLiteral("written (Inverted=%d)"), {int(c.Inverted)});
    else
      LogMsg(prefix + QStringLiteral("not written"));
  }
  LogMsg(QStringLiteral("NoDatapoints = %d"), {FDepth});
  LogMsg(QStringLiteral("Timescale %g"), {FTimeScale});
  LogMsg(QStringLiteral("Timedelay %g"), {FTimeOffset});
  LogMsg(QStringLiteral("SamplingFreq %g"), {FSampleRate});
  for (int i = 1; i <= 4; ++i) {
    const TChannelFields& c = FChannels[i - 1];
    if (!c.Recorded) continue;
    LogMsg(QStringLiteral("Ch %d info"), {i});
    LogMsg(QStringLiteral("ChScale=%g V/div, ChPos = %g V, ChAttenuation = %g"),
           {c.ScaleVolts, c.PosVolts, c.Probe});
  }
  if (LogicLanes() > 0) LogMsg(QStringLiteral("Logic lanes %d"), {LogicLanes()});
  LogMsg(VoltsRuleText());
  LogMsg(TimeZeroText());
  LogMsg(QStringLiteral("-------------------------------------"));
  LogMsg(QStringLiteral("File `%s` successfully loaded."), {FileName()});
}
