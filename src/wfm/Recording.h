#pragma once
// The recording model: what every part above the readers needs from a recording, whichever family
// of instrument saved it. View, measure, export and the command line use only this; each reader
// turns its own layout into it.
//
// The vocabulary is the one the DS1000E/D reader has always had, so that its files keep every number
// they gave (its reader answers each question by reading the file at that moment, with the errors
// it always raised): per channel a scale (volts per division without the probe factor), the
// original scale it was taken at, a position and an original position (volts), the probe factor and
// the inversion; a channel's "data" is a sample's volts at the channel's scale relative to the
// centre of the screen, as GetChannelData gives it. Readers of other families map their fields onto
// it once, at open; their samples stay in the mapping and are read through CodeLayout.
#include <QString>
#include <array>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "MemMappedFile.h"
#include "platform/Checked.h"
#include "source/SampleSource.h"

// The most channels a family records.
constexpr int kMaxChannels = 4;

// A channel number of the model, 1 to 4; any other number raises "Range check error". Every integer
// type converts, and the check sees the whole value.
class TChannel {
 public:
  template <std::integral T>
  constexpr TChannel(T v) : FValue(Check(v)) {}  // NOLINT: converts like the ordinal it stands for
  // A family's own channel number type (TRigolChNum) converts through its ordinal.
  template <class T>
  requires(!std::integral<T> && std::convertible_to<T, int>) constexpr TChannel(T v)
      : FValue(Check(static_cast<int>(v))) {}  // NOLINT
  constexpr operator int() const { return FValue; }

 private:
  template <std::integral T>
  static constexpr uint8_t Check(T v) {
    if (std::cmp_less(v, 1) || std::cmp_greater(v, kMaxChannels)) RaiseRangeError();
    return static_cast<uint8_t>(v);
  }
  uint8_t FValue;
};

// Where a channel's sample codes lie in the file: sample j's code is the byte at Offset + j * Stride
// (one byte per code; Stride 1 for a channel stored alone, the number of lanes for interleaved ones).
struct TCodeLayout {
  uint32_t Offset = 0;
  uint32_t Stride = 1;
  friend bool operator==(const TCodeLayout&, const TCodeLayout&) = default;
};

// A value for each of the 256 codes.
using TCodeTable = std::array<double, 256>;
// The same in extended precision: the CSV's texts are formed from these.
using TCodeTableX = std::array<long double, 256>;

class TRecording {
 public:
  virtual ~TRecording() = default;

  // The mapped file: its name, size, bytes and checks.
  virtual const TMemoryMappedFile& Bytes() const = 0;
  const QString& RecordingFileName() const { return Bytes().FileName(); }

  // The family's name ("DS1000E/D", "DS1000Z") and the instrument's model as the file names it
  // (empty where the family's files do not).
  virtual QString Family() const = 0;
  virtual QString Model() const = 0;
  // Whether the file is a recording of the family (DS1000E/D: its signature).
  virtual bool Valid() const = 0;

  // The channels of the family (2 or 4) and which of them the file records.
  virtual int ChannelCount() const = 0;
  virtual bool Recorded(TChannel Ch) const = 0;
  // Samples per recorded channel.
  virtual uint32_t SampleCount() const = 0;
  // The first sample that holds signal: DS1000E/D files keep header bytes in their first samples,
  // which no measurement and no extremes scan reads.
  virtual uint32_t FirstSignalSample() const = 0;
  // Bits per code: 8 for every family read so far.
  virtual int CodeBits(TChannel Ch) const = 0;
  virtual TCodeLayout CodeLayout(TChannel Ch) const = 0;

  // Time: seconds per division, samples per second, and the time of sample j,
  // (j - TimeCentre) / SampleRate + TimeDelay.
  virtual double TimeScaleOf() const = 0;
  virtual double SampleRate() const = 0;
  virtual long double TimeCentre() const = 0;
  virtual double TimeDelayOf() const = 0;

  // Per channel, in the vocabulary above.
  virtual double Scale(TChannel Ch) const = 0;
  virtual double ScaleOrig(TChannel Ch) const = 0;
  virtual double Pos(TChannel Ch) const = 0;
  virtual double PosOrig(TChannel Ch) const = 0;
  virtual double ProbeFactor(TChannel Ch) const = 0;
  virtual bool Inverted(TChannel Ch) const = 0;
  // The channel's name as the instrument shows it ("CH1").
  virtual QString Label(TChannel Ch) const = 0;
  // The data (volts at the scale, from the screen's centre) of each code at the channel's scale, and
  // of sample j read as the family's reader reads a single sample (with its checks).
  virtual TCodeTable CodeData(TChannel Ch) const = 0;
  virtual double SampleData(TChannel Ch, uint32_t j) const = 0;

  // The volts the family's CSV writes for each code: DS1000E/D the data times the probe factor (the
  // screen's volts), other families the instrument's volts as its own CSV shows them.
  virtual TCodeTableX CsvVolts(TChannel Ch) const = 0;
  // The channels the CSV has a column for, in order: the recorded ones (none: no text at all).
  virtual std::vector<TChannel> CsvChannels() const {
    std::vector<TChannel> channels;
    for (int ch = 1; ch <= ChannelCount(); ++ch)
      if (Recorded(ch)) channels.push_back(ch);
    return channels;
  }

  // Logic analyser lanes recorded beside the channels (MSO instruments); drawn later.
  virtual int LogicLanes() const = 0;
  // Where the lanes' states lie while LogicLanes() > 0: sample j's are the (LogicLanes() + 7) / 8
  // bytes from Offset + j * Stride, lane k in bit k % 8 of byte k / 8.
  virtual TCodeLayout LogicLayout() const { return {}; }

  // The lines the message log shows when the file is opened, in order (LogMsg).
  virtual void WriteLoadReport() const = 0;

  // ---- the source of samples ----
  // Where every part above the readers reads the channels' samples (source/SampleSource.h): a
  // channel is the source's channel of the same number. A reader whose codes lie in its mapping
  // hands a mapped source over it (ReaderSource.h).
  virtual const TSampleSource& Source() const = 0;
};
