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

// The most analog channels a recording holds. Eight: the bench instruments with the most analog
// inputs have eight, and every per-channel array of the fast paths (lane groups, histograms,
// summaries) is sized by it on the stack, so it stays a small constant rather than a count of any size.
constexpr int kMaxChannels = 8;

// A channel number of the model, 1 to kMaxChannels; any other number raises "Range check error". Every
// integer type converts, and the check sees the whole value.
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

// The index (0 up) of channel Ch of a recording of Count channels: a reader's arrays are as long as
// its family's channels, so a channel of the model beyond them raises "Range check error" too.
inline size_t ChannelIndex(TChannel Ch, int Count) {
  if (Ch > Count) RaiseRangeError();
  return size_t(Ch - 1);
}

// An array of kMaxChannels channels, each Ch: the start of a group of channels filled in as found.
inline std::array<TChannel, kMaxChannels> EachChannel(TChannel Ch) {
  return [Ch]<size_t... I>(std::index_sequence<I...>) {
    return std::array<TChannel, kMaxChannels>{((void)I, Ch)...};
  }
  (std::make_index_sequence<kMaxChannels>{});
}

// Where a channel's sample codes lie in the file: sample j's code is the byte at Offset + j * Stride
// (one byte per code; Stride 1 for a channel stored alone, the number of lanes for interleaved ones).
struct TCodeLayout {
  uint32_t Offset = 0;
  uint32_t Stride = 1;
  friend bool operator==(const TCodeLayout&, const TCodeLayout&) = default;
};

// ---- Volts as a line per channel ----
//
// Every family promises each channel's volts as a line of its codes, whatever their width (codes are
// unsigned; a signed format's are offset binary, so Zero is in those codes). Two parts:
//   data(code)  = (code - Zero) / CodesPerSpan * DivisionsPerSpan * Scale           (TCodeLine)
//                 the model's "data": volts at the scale, from the screen's centre
//   volts(code) = (data(code) - Position) * Probe * ScaleOrig / Scale, negated when Inverted
//                 the signal measured from the channel's zero line (TVoltsLine; CodeVolts in measure)
// that is volts = (code - zero) * voltsPerCode with
//   zero = Zero + Position / Scale * CodesPerSpan / DivisionsPerSpan,
//   voltsPerCode = +-Probe * ScaleOrig * DivisionsPerSpan / CodesPerSpan.
// A span of codes rather than codes per division, because DS1000E/D's numbers have always been formed
// as (125 - code) / 250 * 10 divisions (250 codes on a ten-division span, codes growing downward),
// and the two roundings of that are its numbers bit for bit; a family with a plain codes-per-division
// count gives DivisionsPerSpan 1 (or -1). Each step is in extended precision, the data rounded once.
struct TCodeLine {
  double Zero = 128;
  double CodesPerSpan = 25;
  double DivisionsPerSpan = 1;  // negative where higher codes lie lower
  double Scale = 1;             // volts per division, without the probe factor
  friend bool operator==(const TCodeLine&, const TCodeLine&) = default;
};

// The data of a code on Line, for any code width. A line whose codes grow downward takes the codes
// below its zero as the positive ones, so that its zero code's data is +0 (not -0), as DS1000E/D's
// (125 - code) / 250 * 10 always was.
inline double LineData(const TCodeLine& Line, uint32_t Code) {
  const long double code = static_cast<long double>(Code), zero = static_cast<long double>(Line.Zero);
  const bool downward = Line.DivisionsPerSpan < 0;
  const long double divisions =
      (downward ? zero - code : code - zero) / static_cast<long double>(Line.CodesPerSpan) *
      static_cast<long double>(downward ? -Line.DivisionsPerSpan : Line.DivisionsPerSpan);
  return static_cast<double>(divisions * static_cast<long double>(Line.Scale));
}

// The whole line of a channel's volts: its codes' line and what turns their data into the signal.
struct TVoltsLine {
  TCodeLine Codes;
  double ScaleOrig = 1;  // the scale the codes were taken at (DS1000E/D: the screen's may differ)
  double Position = 0;   // the zero line's data, without the probe factor (PosOrig)
  double Probe = 1;
  bool Inverted = false;
  // The CSV's volts of a code: data * Probe from the screen's centre (DS1000E/D, as its CSV always
  // wrote them), or (data - Position) * Probe from the zero line, never inverted (every other family).
  bool CsvFromScreenCentre = false;
  friend bool operator==(const TVoltsLine&, const TVoltsLine&) = default;
};

// The CSV's volts of a code on Line, in extended precision (the CSV's texts are formed from these).
inline long double LineCsvVolts(const TVoltsLine& Line, uint32_t Code) {
  const long double probe = static_cast<long double>(Line.Probe);
  const long double data = static_cast<long double>(LineData(Line.Codes, Code)) * probe;
  return Line.CsvFromScreenCentre ? data : data - static_cast<long double>(Line.Position) * probe;
}

// A value for each of the 256 codes: the cache the 8-bit fast paths look codes up in, always built
// from a channel's line (or its family's exception below) by CodeTableOf.
using TCodeTable = std::array<double, 256>;
// The same in extended precision: the CSV's texts are formed from these.
using TCodeTableX = std::array<long double, 256>;

// The one builder of the 256-entry tables: Value(code) for every 8-bit code.
template <class TTable = TCodeTable, class F>
TTable CodeTableOf(F&& Value) {
  TTable t{};
  for (uint32_t code = 0; code < t.size(); ++code) t[code] = Value(code);
  return t;
}

// The exception to the line: a family whose 8-bit codes map onto the screen by a rule that is no
// line (DS1000Z: each code rounded to a step of the 1/25-division grid, by the family's or the unit's
// gain and zero) gives each code's data and CSV volts itself, computed as its own reader always did.
// Only a family whose channels all have 8-bit codes may: 16-bit paths use the line alone, so a wider
// format must be a line (its rounding, if any, is already in its codes).
struct TCodeCorrection {
  TCodeTable Data{};
  TCodeTableX CsvVolts{};
};

struct TTrace;  // below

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
  // The line of the channel's codes (TCodeLine): reads the scale alone, so that drawing a channel
  // raises nothing the probe's field could.
  virtual TCodeLine CodeLine(TChannel Ch) const = 0;
  // The whole line of the channel's volts, read in the order the voltage of a sample reads them
  // (probe factor, scale, original scale, inversion, original position): raises what they raise.
  TVoltsLine VoltsLine(TChannel Ch) const {
    TVoltsLine line;
    line.Probe = ProbeFactor(Ch);
    line.Codes = CodeLine(Ch);
    line.ScaleOrig = ScaleOrig(Ch);
    line.Inverted = Inverted(Ch);
    line.Position = PosOrig(Ch);
    line.CsvFromScreenCentre = CsvFromScreenCentre();
    return line;
  }
  // Whether the family's CSV writes the screen's volts (TVoltsLine::CsvFromScreenCentre).
  virtual bool CsvFromScreenCentre() const { return false; }
  // The family's per-code exception to the line (TCodeCorrection), 8-bit families only; none for
  // a family whose volts are its line.
  virtual const TCodeCorrection* CodeCorrection(TChannel) const { return nullptr; }
  // The data (volts at the scale, from the screen's centre) of each code, from the line (or the
  // exception), and of sample j read as the family's reader reads a single sample (with its checks).
  TCodeTable CodeData(TChannel Ch) const {
    if (const TCodeCorrection* c = CodeCorrection(Ch)) return c->Data;
    const TCodeLine line = CodeLine(Ch);
    return CodeTableOf([&](uint32_t code) { return LineData(line, code); });
  }
  virtual double SampleData(TChannel Ch, uint32_t j) const = 0;

  // The volts the family's CSV writes for each code: DS1000E/D the data times the probe factor (the
  // screen's volts), other families the instrument's volts as its own CSV shows them.
  TCodeTableX CsvVolts(TChannel Ch) const {
    if (const TCodeCorrection* c = CodeCorrection(Ch)) return c->CsvVolts;
    const TVoltsLine line = CsvVoltsLine(Ch);
    return CodeTableOf<TCodeTableX>([&](uint32_t code) { return LineCsvVolts(line, code); });
  }
  // The part of the channel's line the CSV's volts take (LineCsvVolts), read the scale first, as
  // the CSV always read them: for codes of any width.
  TVoltsLine CsvVoltsLine(TChannel Ch) const {
    TVoltsLine line;
    line.Codes = CodeLine(Ch);
    line.Probe = ProbeFactor(Ch);
    line.CsvFromScreenCentre = CsvFromScreenCentre();
    if (!line.CsvFromScreenCentre) line.Position = PosOrig(Ch);
    return line;
  }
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

  // What the window draws, the measurements measure and the exports write, in order (TTrace below):
  // by default the recorded analog channels 1..ChannelCount(), then the logic lanes.
  virtual std::vector<TTrace> Traces() const;

  // ---- the source of samples ----
  // Where every part above the readers reads the channels' samples (source/SampleSource.h): a
  // channel is the source's channel of the same number. A reader whose codes lie in its mapping
  // hands a mapped source over it (ReaderSource.h).
  virtual const TSampleSource& Source() const = 0;
};

// ---- Traces: the analog channels and logic lanes a recording holds, each with an id and a kind.
enum class TTraceKind : uint8_t { Analog, Logic };

struct TTrace {
  TTraceKind Kind = TTraceKind::Analog;
  // The analog channel (1..ChannelCount()) or the logic lane (0..LogicLanes() - 1).
  int Number = 1;
  // As the instrument names it: "CH1", "D0".
  QString Label;
  bool IsAnalog() const { return Kind == TTraceKind::Analog; }
  // The analog channel; raises "Range check error" for a lane.
  TChannel Channel() const { return IsAnalog() ? Number : 0; }
  friend bool operator==(const TTrace& a, const TTrace& b) {
    return a.Kind == b.Kind && a.Number == b.Number;
  }
};

inline std::vector<TTrace> TRecording::Traces() const {
  std::vector<TTrace> traces;
  for (int ch = 1; ch <= ChannelCount(); ++ch)
    if (Recorded(ch)) traces.push_back({TTraceKind::Analog, ch, Label(ch)});
  for (int lane = 0; lane < LogicLanes(); ++lane)
    traces.push_back({TTraceKind::Logic, lane, QStringLiteral("D%1").arg(lane)});
  return traces;
}

// The analog channels among Traces, in order.
inline std::vector<TChannel> AnalogChannels(const TRecording& Recording) {
  std::vector<TChannel> channels;
  for (const TTrace& t : Recording.Traces())
    if (t.IsAnalog()) channels.push_back(t.Channel());
  return channels;
}
