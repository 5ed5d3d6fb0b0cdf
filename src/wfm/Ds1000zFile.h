#pragma once
// The reader of DS1000Z-series recordings (DS1054Z, DS1104Z, MSO1104Z, ...). The header is read once,
// at open, and its layout checked against the file; the samples stay in the mapping, the channels
// interleaved byte by byte in 1, 2 or 4 lanes.
#include <QString>
#include <array>
#include <cstdint>

#include "MemMappedFile.h"
#include "ReaderSource.h"
#include "Recording.h"

namespace ds1000z {
// The header fields, at byte offsets from the file's start (little-endian).
constexpr uint32_t kMagic = 0x00;       // 01 FF FF FF
constexpr uint32_t kFormatMark = 0x04;  // A5 A5 or A6 A5
constexpr uint32_t kModel = 0x08;       // NUL-padded text, 20 bytes
constexpr uint32_t kModelLength = 20;
constexpr uint32_t kTimeScalePs = 0x40;     // u64, picoseconds per division
constexpr uint32_t kTimeOffsetPs = 0x48;    // s64, picoseconds
constexpr uint32_t kChannelMask = 0x58;     // bit i: channel i+1 recorded
constexpr uint32_t kDataLength = 0x74;      // u32, bytes of sample data
constexpr uint32_t kSampleRateGs = 0x78;    // f32, GSa/s
constexpr uint32_t kChannelRecords = 0x7C;  // four records of 28 bytes
constexpr uint32_t kChannelRecordSize = 28;
constexpr uint32_t kChEnabled = 0, kChProbe = 4, kChScale = 8, kChPosition = 12, kChInverted = 16;
constexpr uint32_t kSetupSize = 0xF8, kSetupOffset = 0xFC;              // u32 each
constexpr uint32_t kHorizontalOffset = 0x104, kHorizontalSize = 0x100;  // u32 each: data follows
// u32: moves one for one with the sample of each lane where the instrument's record starts.
constexpr uint32_t kRecordStartMark = 0x108;
constexpr uint32_t kHeaderEnd = 0x10C;
// In the setup block: the trigger's kind (0: edge), its source (0 = CH1 .. 3 = CH4) and its level
// (s64, nanovolts, with the probe factor).
constexpr uint32_t kTriggerKind = 0x3AC, kTriggerSource = 0x3AD, kTriggerLevelNv = 0x3D4;
// In the horizontal block: the depth per channel, the sample period (u32, picoseconds: exact where
// the header's f32 rate is not) and the time offset (s64, picoseconds).
constexpr uint32_t kHorDepth = 0x128, kHorPeriodPs = 0x130, kHorTimeOffsetPs = 0xA0;
// Bytes the data holds beyond the memory depth, shared among the lanes.
constexpr uint32_t kDataTail = 512;
// The deepest memory of the family: 24 M points (one channel on; the channels share it, so no
// lane of a genuine recording holds more). A header that claims more is refused at open, however
// many bytes the file has: a sparse file can claim gigabytes on a few kilobytes of disk.
constexpr uint32_t kMaxDepth = 24000000;
// The ranges a header's numbers must lie in to be drawn and measured: far wider than the family's
// settings (5 ns/div to 50 s/div, 1 GSa/s down to a few Sa/s, 1 mV/div to 10 V/div times the probe),
// so that no genuine recording is refused, yet narrow enough that the arithmetic of a picture (a
// pixel's time, a division's volts) stays finite and exact enough.
constexpr uint64_t kMinTimeScalePs = 1000, kMaxTimeScalePs = 100000000000000ull;  // 1 ns .. 100 s/div
constexpr double kMinRate = 1e-3, kMaxRate = 1e12;                                // Sa/s
constexpr double kMinScale = 1e-6, kMaxScale = 1e6;                               // V/div
// The record's first sample in each lane is the mark at kRecordStartMark plus this: on both captures
// whose instrument CSV is at hand (two lanes at 25 MSa/s) the CSV's row 0 is that sample exactly, and
// no other start maps each code to a single CSV value. Other lane counts and rates put it a few
// samples elsewhere; there the trigger's crossing anchors it (TriggerAnchorReach).
constexpr uint32_t kRecordStartBeyondMark = 13;
// How far from the header's start the trigger's crossing is looked for, in samples.
constexpr uint32_t kTriggerAnchorReach = 32;
// The probe factors the record's probe byte names, in order.
inline constexpr std::array<double, 16> kProbeFactors = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,
                                                         5,    10,   20,   50,  100, 200, 500, 1000};
// The instrument shows volts on a grid of 1/25 division, and each unit maps a channel's codes onto
// it with a gain and a zero of its own (its calibration), which the file does not carry. The family
// rule, step = round(kFamilyGain * code + kFamilyZero) (about 22.96 codes per division about code
// 117.3), is the one that keeps every channel of both captures at hand within two steps of the
// instrument's CSV (the nominal 25 codes about 127 is 13 to 17 steps off); a unit's own gain and
// zero make it exact (TDs1000zFile::SetCalibration).
constexpr double kStepsPerDivision = 25;
constexpr double kFamilyGain = 1.0889;
constexpr double kFamilyZero = -127.69;
// A channel's code-to-step mapping: step = round(Gain * code + Zero).
struct TStepRule {
  double Gain = kFamilyGain;
  double Zero = kFamilyZero;
  friend bool operator==(const TStepRule&, const TStepRule&) = default;
};
// The step of a code on the 1/25-division grid.
double StepOfCode(const TStepRule& Rule, int Code);
}  // namespace ds1000z

class TDs1000zFile : public TMemoryMappedFile, public TRecording {
 public:
  // Whether the first bytes carry the family's signature (the layout is checked by Open).
  static bool HasSignature(const uint8_t* Head, uint32_t Size);
  // The family's analog channels.
  static constexpr int kChannels = 4;

  // Maps the file and reads its header; a header that does not fit the file raises an error that
  // says what does not fit.
  void Open(const QString& AFileName) override;

  const TMemoryMappedFile& Bytes() const override { return *this; }
  const TSampleSource& Source() const override { return FSource; }
  QString Family() const override { return QStringLiteral("DS1000Z"); }
  QString Model() const override { return FModel; }
  bool Valid() const override { return FValid; }
  int ChannelCount() const override { return kChannels; }
  bool Recorded(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Recorded; }
  uint32_t SampleCount() const override { return FDepth; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 8; }
  TCodeLayout CodeLayout(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Layout; }
  double TimeScaleOf() const override { return FTimeScale; }
  double SampleRate() const override { return FSampleRate; }
  long double TimeCentre() const override { return static_cast<long double>(FDepth) / 2.0L; }
  double TimeDelayOf() const override { return FTimeOffset; }
  double Scale(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Scale; }
  double ScaleOrig(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Scale; }
  double Pos(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Pos; }
  double PosOrig(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Pos; }
  double ProbeFactor(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Probe; }
  bool Inverted(TChannel Ch) const override { return FChannels[ChannelIndex(Ch, kChannels)].Inverted; }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  // The line is the step rule before its rounding: step = Gain * code + Zero, 25 steps a division.
  TCodeLine CodeLine(TChannel Ch) const override;
  // The rule's rounding to the grid makes the volts no line: each code's data and CSV volts are the
  // family's exception (TCodeCorrection), made from the channel's fields and rule whenever a rule is set.
  const TCodeCorrection* CodeCorrection(TChannel Ch) const override {
    return &FChannels[ChannelIndex(Ch, kChannels)].Correction;
  }
  double SampleData(TChannel Ch, uint32_t j) const override;
  int LogicLanes() const override { return 0; }
  void WriteLoadReport() const override;

  // Interleaved lanes in the data: 1, 2 or 4 (three channels take four lanes).
  uint32_t Lanes() const { return FLanes; }
  // The sample of each lane where the record starts, and whether the trigger's crossing put it
  // there (false: the header's estimate, the trigger not being an edge on a recorded channel whose
  // crossing lies near it).
  uint32_t RecordStart() const { return FRecordStart; }
  bool TimeZeroFromTrigger() const { return FTimeZeroFromTrigger; }
  // The trigger as the setup block gives it: an edge or not, its channel (0 when none of 1..4) and
  // its level in volts.
  bool EdgeTrigger() const { return FEdgeTrigger; }
  int TriggerChannel() const { return FTriggerChannel; }
  double TriggerLevel() const { return FTriggerLevel; }
  // A unit's own step rule for channel Ch (the family rule until set); kept by the file only.
  // Name names the calibration in the load report.
  void SetCalibration(TChannel Ch, const ds1000z::TStepRule& Rule, const QString& Name) {
    TChannelFields& c = FChannels[ChannelIndex(Ch, kChannels)];
    c.Rule = Rule;
    c.Correction = CorrectionOf(c);
    FCalibrationName = Name;
  }
  const ds1000z::TStepRule& Calibration(TChannel Ch) const {
    return FChannels[ChannelIndex(Ch, kChannels)].Rule;
  }

 private:
  struct TChannelFields {
    bool Recorded = false;
    bool Inverted = false;
    double Probe = 1;
    double Scale = 1;       // volts per division without the probe factor
    double Pos = 0;         // volts without the probe factor
    double ScaleVolts = 1;  // as the instrument shows them: with the probe factor
    double PosVolts = 0;
    TCodeLayout Layout;
    ds1000z::TStepRule Rule;
    TCodeCorrection Correction;
  };
  static TCodeCorrection CorrectionOf(const TChannelFields& C);
  // The record's start in each lane: the header's estimate, moved to put the trigger's crossing in
  // the sample before time 0 where there is one to find.
  void PlaceRecord();
  double VoltsOfCode(const TChannelFields& C, int Code) const;
  // The load report's lines on the volts and on time zero.
  QString VoltsRuleText() const;
  QString TimeZeroText() const;
  bool FValid = false;
  QString FModel;
  uint32_t FLanes = 0;
  uint32_t FDepth = 0;
  uint32_t FRecordStart = 0;
  bool FTimeZeroFromTrigger = false;
  bool FEdgeTrigger = false;
  int FTriggerChannel = 0;
  double FTriggerLevel = 0;
  QString FCalibrationName;
  double FTimeScale = 0, FTimeOffset = 0, FSampleRate = 0;
  std::array<TChannelFields, kChannels> FChannels{};
  TReaderSource FSource{*this, *this};
};
