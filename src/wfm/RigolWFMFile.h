#pragma once
// The reader of DS1000E/D .WFM recordings. It keeps no copy of the file: every property and
// per-channel operation reads the mapped file at the moment it is asked.
#include <array>
#include <concepts>
#include <cstdint>
#include <utility>

#include "MemMappedFile.h"
#include "ReaderSource.h"
#include "Recording.h"
#include "platform/Checked.h"

// A channel number, 1 or 2; any other number raises "Range check error". Every integer type
// converts, and the check sees the whole value (4294967297 is not channel 1).
class TRigolChNum {
 public:
  template <std::integral T>
  constexpr TRigolChNum(T v) : FValue(Check(v)) {}  // NOLINT: converts like the ordinal it stands for
  constexpr operator int() const { return FValue; }

 private:
  template <std::integral T>
  static constexpr uint8_t Check(T v) {
    if (std::cmp_less(v, 1) || std::cmp_greater(v, 2)) RaiseRangeError();
    return static_cast<uint8_t>(v);
  }
  uint8_t FValue;
};

// The trigger enumerations hold any byte: values outside the names are delivered unchanged.
enum TRigolTriggerMode : uint8_t { tmEdge = 0, tmPulse, tmSlope, tmVid, tmAlt, tmPattern, tmDuration };
enum TRigolTriggerSource : uint8_t { tsCh1 = 0, tsCh2, tsExt, tsExt5, tsAC_line };
// Probe attenuation codes: the high 16 bits of the single-precision factor.
enum TRigolAttenuation : uint16_t {
  ra_1 = 0x3F80,
  ra_10 = 0x4120,
  ra_100 = 0x42C8,
  ra_500 = 0x43FA,
  ra_1000 = 0x447A
};

// The factor of an attenuation code; an unknown code raises "Unknown attenuation used.".
int32_t AttValToIntValue(TRigolAttenuation AttValue);

// Header layout.
namespace wfm {
constexpr uint32_t kSignature = 0;
constexpr uint32_t kNoDatapoints = 28;
constexpr uint32_t kActiveChannel = 32;
constexpr uint32_t kCh1Block = 36, kCh2Block = 60;  // per-channel blocks of 24 bytes
constexpr uint32_t kScale = 0, kPos = 4, kAttenuation = 10, kInverted = 12, kWritten = 13, kScaleOrig = 16,
                   kPosOrig = 20;
constexpr uint32_t kTimeScale = 84;
constexpr uint32_t kTimeDelay = 92;
constexpr uint32_t kSamplingFrequency = 100;
// The time base and trigger delay the instrument measured with; bytes 84 and 92 hold the ones
// displayed, which differ once the user has changed the display after stopping.
constexpr uint32_t kTimeScaleOrig = 104;
constexpr uint32_t kTimeDelayOrig = 112;
constexpr uint32_t kTriggerMode = 142;
constexpr uint32_t kTriggerSource = 144;
constexpr uint32_t kSamples = 272;
constexpr uint16_t kSignatureWord = 0xA5A5;
// One past the last byte of the header fields that GetChannelData reads (channel 2's written flag).
constexpr uint32_t kChannelDataHeaderEnd = kCh2Block + kWritten + 1;

// The line of a channel's codes at a channel scale (volts per division): code 125 at the screen's
// centre, 250 codes on a span of ten divisions, higher codes lower on the screen. Its data is the
// code's divisions, (125 - code) / 250 * 10, times the scale in extended precision, rounded to
// double: what GetChannelData has always delivered.
inline TCodeLine CodeLineAt(double chScale) {
  return {125, 250, -10, chScale};
}
}  // namespace wfm

// The DS1000E/D reader, and the model of its recordings (Recording.h): every answer of the model is
// one of the getters below, read from the file when asked.
class TRigolWFMFile : public TMemoryMappedFile, public TRecording {
 public:
  TRigolWFMFile() = default;

  // ---- the model ----
  const TMemoryMappedFile& Bytes() const override { return *this; }
  const TSampleSource& Source() const override { return FSource; }
  QString Family() const override { return QStringLiteral("DS1000E/D"); }
  QString Model() const override { return QString(); }
  bool Valid() const override { return IsValid(); }
  int ChannelCount() const override { return 2; }
  bool Recorded(TChannel Ch) const override { return Ch <= 2 && bool(GetIsChWritten(TRigolChNum(int(Ch)))); }
  uint32_t SampleCount() const override { return NoDatapoints(); }
  // The first fifteen samples hold header bytes.
  uint32_t FirstSignalSample() const override { return 15; }
  int CodeBits(TChannel) const override { return 8; }
  TCodeLayout CodeLayout(TChannel Ch) const override { return {ChannelDataOffset(TRigolChNum(int(Ch))), 1}; }
  double TimeScaleOf() const override { return TimeScale(); }
  double SampleRate() const override { return SamplingFrequency(); }
  long double TimeCentre() const override { return static_cast<long double>(NoDatapoints()) / 2.0L; }
  double TimeDelayOf() const override { return TimeDelayOrig(); }
  double Scale(TChannel Ch) const override { return GetChScale(TRigolChNum(int(Ch))); }
  double ScaleOrig(TChannel Ch) const override { return GetChScaleOrig(TRigolChNum(int(Ch))); }
  double Pos(TChannel Ch) const override { return GetChPos(TRigolChNum(int(Ch))); }
  double PosOrig(TChannel Ch) const override { return GetChPosOrig(TRigolChNum(int(Ch))); }
  double ProbeFactor(TChannel Ch) const override { return GetChAttenuation(TRigolChNum(int(Ch))); }
  bool Inverted(TChannel Ch) const override { return bool(GetIsChInverted(TRigolChNum(int(Ch)))); }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  TCodeLine CodeLine(TChannel Ch) const override { return wfm::CodeLineAt(GetChScale(TRigolChNum(int(Ch)))); }
  double SampleData(TChannel Ch, uint32_t j) const override {
    return GetChannelData(TRigolChNum(int(Ch)), j);
  }
  // The CSV writes the data times the probe factor, formed in extended precision.
  bool CsvFromScreenCentre() const override { return true; }
  // Both channels whenever either is recorded (channel 2's flag read only when channel 1 is not
  // recorded): the CSV always had both columns.
  std::vector<TChannel> CsvChannels() const override {
    if (GetIsChWritten(1) || GetIsChWritten(2)) return {1, 2};
    return {};
  }
  int LogicLanes() const override { return 0; }
  void WriteLoadReport() const override;

  // ---- the reader ----

  bool IsValid() const { return GetAsWord(wfm::kSignature) == wfm::kSignatureWord; }
  uint32_t NoDatapoints() const { return GetAsCardinal(wfm::kNoDatapoints); }
  // The sum of the two written-flag bytes: a flag byte of 2 counts twice.
  uint32_t NoRecordedChannels() const {
    uint32_t n = 0;
    n += GetIsChWritten(1).Ord();
    n += GetIsChWritten(2).Ord();
    return n;
  }
  double TimeScale() const;
  double TimeDelay() const;
  // Seconds per division and seconds of trigger delay of the acquisition itself, in the style of
  // the other "Orig" fields: picoseconds, unsigned and signed 64-bit.
  double TimeScaleOrig() const;
  double TimeDelayOrig() const;
  double SamplingFrequency() const { return GetAsSingle(wfm::kSamplingFrequency); }
  TRigolTriggerMode TriggerMode() const { return TRigolTriggerMode(GetAsByte(wfm::kTriggerMode)); }
  TRigolTriggerSource TriggerSource() const { return TRigolTriggerSource(GetAsByte(wfm::kTriggerSource)); }
  TRigolChNum ActiveChannel() const { return TRigolChNum(GetAsByte(wfm::kActiveChannel)); }

  // The raw flag bytes: true for any non-zero byte, keeping its number.
  TByteBool GetIsChWritten(TRigolChNum ChNum) const { return GetAsBoolean(Block(ChNum) + wfm::kWritten); }
  TByteBool GetIsChInverted(TRigolChNum ChNum) const {
    return TByteBool(GetAsByte(Block(ChNum) + wfm::kInverted));
  }
  // Volts per division, without the probe factor.
  double GetChScale(TRigolChNum ChNum) const { return ScaleOf(GetAsCardinal(Block(ChNum) + wfm::kScale)); }
  double GetChScaleOrig(TRigolChNum ChNum) const {
    return ScaleOf(GetAsCardinal(Block(ChNum) + wfm::kScaleOrig));
  }
  // Both positions are scaled by GetChScale: the stored unit is 1/25 of a displayed division.
  double GetChPos(TRigolChNum ChNum) const { return Position(ChNum, wfm::kPos); }
  double GetChPosOrig(TRigolChNum ChNum) const { return Position(ChNum, wfm::kPosOrig); }
  int32_t GetChAttenuation(TRigolChNum ChNum) const {
    return AttValToIntValue(TRigolAttenuation(GetAsWord(Block(ChNum) + wfm::kAttenuation)));
  }
  // Sample Position of the channel in volts. Channel 2's samples follow channel 1's only when both
  // are recorded; the index is not checked against NoDatapoints.
  [[gnu::always_inline]] double GetChannelData(TRigolChNum ChNum, uint32_t Position) const {
    // A file that holds every header field read here needs no bounds check for them; a shorter
    // one takes the same reads checked one by one, so it fails at the same read with the same error.
    if (Size() >= wfm::kChannelDataHeaderEnd) [[likely]]
      return ChannelData<true>(ChNum, Position);
    return ChannelDataShortFile(ChNum, Position);
  }
  // The byte offset of sample 0 of a channel, by the same rule as GetChannelData.
  uint32_t ChannelDataOffset(TRigolChNum ChNum) const {
    return NoRecordedChannels() == 2 && ChNum == 2 ? CheckedAdd<uint32_t>(wfm::kSamples, NoDatapoints())
                                                   : wfm::kSamples;
  }

 private:
  // The reads of NoRecordedChannels (both flags), NoDatapoints, the sample and GetChScale, in that
  // order, every call; the mapping is checked once after the last load instead of after each.
  template <bool HeaderInside>
  [[gnu::always_inline]] double ChannelData(TRigolChNum ChNum, uint32_t Position) const {
    uint32_t recorded = 0;
    recorded += Load<uint8_t, HeaderInside>(wfm::kCh1Block + wfm::kWritten);
    recorded += Load<uint8_t, HeaderInside>(wfm::kCh2Block + wfm::kWritten);
    uint32_t offset = 0;
    if (recorded == 2 && ChNum == 2) offset = Load<uint32_t, HeaderInside>(wfm::kNoDatapoints);
    uint32_t at;
    if (__builtin_add_overflow(Position, wfm::kSamples, &at) || __builtin_add_overflow(at, offset, &at))
        [[unlikely]]
      RaiseIntOverflow();
    const uint8_t code = Load<uint8_t>(at);
    const uint32_t scale = Load<uint32_t, HeaderInside>(Block(ChNum) + wfm::kScale);
    CheckIntact();
    return CodeVolts(ChNum, scale)[code];
  }
  double ChannelDataShortFile(TRigolChNum ChNum, uint32_t Position) const;
  static uint32_t Block(TRigolChNum ChNum) { return ChNum == 1 ? wfm::kCh1Block : wfm::kCh2Block; }
  // A scale field in microvolts per division as volts per division.
  static double ScaleOf(uint32_t microVolts) {
    return static_cast<double>(static_cast<long double>(microVolts) * 1e-6L);
  }

  // The volts of all 256 codes at one scale, per channel, keyed by the raw scale field they were
  // made from. GetChannelData still reads the field (and every other input) from the file on each
  // call; only the arithmetic, a pure function of the field and the code, is looked up instead of
  // redone, so a changed field gives a new table and the result is bit for bit the line's data. Like
  // every use of the reader, this is for one thread.
  struct TCodeVolts {
    uint64_t field = UINT64_MAX;  // no 32-bit field has this key
    TCodeTable volts{};
  };
  [[gnu::always_inline]] const double* CodeVolts(TRigolChNum ChNum, uint32_t scaleField) const {
    TCodeVolts& t = FCodeVolts[ChNum - 1];
    if (t.field != scaleField) [[unlikely]]
      FillCodeVolts(t, scaleField);
    return t.volts.data();
  }
  static void FillCodeVolts(TCodeVolts& t, uint32_t scaleField);
  mutable std::array<TCodeVolts, 2> FCodeVolts;
  double Position(TRigolChNum ChNum, uint32_t field) const {
    const long double steps = static_cast<long double>(GetAsSmallint(Block(ChNum) + field)) / 25.0L;
    return static_cast<double>(steps * static_cast<long double>(GetChScale(ChNum)));
  }
  TReaderSource FSource{*this, *this};
};
