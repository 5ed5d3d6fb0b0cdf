#pragma once
// The reader of DS1000Z-series recordings (DS1054Z, DS1104Z, MSO1104Z, ...). The header is read once,
// at open, and its layout checked against the file; the samples stay in the mapping, the channels
// interleaved byte by byte in 1, 2 or 4 lanes.
#include <QString>
#include <array>
#include <cstdint>

#include "MemMappedFile.h"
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
constexpr uint32_t kHorizontalOffset = 0x104, kHorizontalSize = 0x100;  // u32 each: data follows
constexpr uint32_t kHeaderEnd = 0x108;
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
// The instrument's own CSV of the same capture starts at this sample of each lane, and its trigger
// point (time 0 without offset) falls at this sample plus half the depth: the recording is the
// depth's samples from here on.
constexpr uint32_t kFirstShownSample = 26;
// The probe factors the record's probe byte names, in order.
inline constexpr std::array<double, 16> kProbeFactors = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1,   2,
                                                         5,    10,   20,   50,  100, 200, 500, 1000};
// Codes per vertical division, and the code at the screen's centre. Not the 25 and 127 one would
// expect from the screen's 200 codes: on a capture whose instrument CSV is at hand, both channels'
// codes map to that CSV's volts with about 23.5 codes per division about code 116.4 (each channel
// on its own: 22.7 about 116, and 22.9 about 117; 25 about 127 is off by up to 17 codes). The
// instrument's CSV then requantises with a per-channel gain that the file does not hold.
constexpr double kCodesPerDivision = 23.5;
constexpr double kCentreCode = 116.4;
}  // namespace ds1000z

class TDs1000zFile : public TMemoryMappedFile, public TRecording {
 public:
  // Whether the first bytes carry the family's signature (the layout is checked by Open).
  static bool HasSignature(const uint8_t* Head, uint32_t Size);

  // Maps the file and reads its header; a header that does not fit the file raises an error that
  // says what does not fit.
  void Open(const QString& AFileName) override;

  const TMemoryMappedFile& Bytes() const override { return *this; }
  QString Family() const override { return QStringLiteral("DS1000Z"); }
  QString Model() const override { return FModel; }
  bool Valid() const override { return FValid; }
  int ChannelCount() const override { return 4; }
  bool Recorded(TChannel Ch) const override { return FChannels[Ch - 1].Recorded; }
  uint32_t SampleCount() const override { return FDepth; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 8; }
  TCodeLayout CodeLayout(TChannel Ch) const override { return FChannels[Ch - 1].Layout; }
  double TimeScaleOf() const override { return FTimeScale; }
  double SampleRate() const override { return FSampleRate; }
  long double TimeCentre() const override { return static_cast<long double>(FDepth) / 2.0L; }
  double TimeDelayOf() const override { return FTimeOffset; }
  double Scale(TChannel Ch) const override { return FChannels[Ch - 1].Scale; }
  double ScaleOrig(TChannel Ch) const override { return FChannels[Ch - 1].Scale; }
  double Pos(TChannel Ch) const override { return FChannels[Ch - 1].Pos; }
  double PosOrig(TChannel Ch) const override { return FChannels[Ch - 1].Pos; }
  double ProbeFactor(TChannel Ch) const override { return FChannels[Ch - 1].Probe; }
  bool Inverted(TChannel Ch) const override { return FChannels[Ch - 1].Inverted; }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  TCodeTable CodeData(TChannel Ch) const override;
  double SampleData(TChannel Ch, uint32_t j) const override;
  TCodeTableX CsvVolts(TChannel Ch) const override;
  int LogicLanes() const override { return 0; }
  void WriteLoadReport() const override;

  // Interleaved lanes in the data: 1, 2 or 4 (three channels take four lanes).
  uint32_t Lanes() const { return FLanes; }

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
  };
  bool FValid = false;
  QString FModel;
  uint32_t FLanes = 0;
  uint32_t FDepth = 0;
  double FTimeScale = 0, FTimeOffset = 0, FSampleRate = 0;
  std::array<TChannelFields, 4> FChannels{};
};
