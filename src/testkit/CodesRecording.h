#pragma once
// A recording of bare codes for lengths no family's file holds (a hundred million samples on one
// channel, four channels of twenty-five million interleaved): the codes alone in a file, laid out
// as the caller says, read through the recording model as a DS1000Z recording is (23.5 codes a
// division about code 116.4). For benchmarks and tests of the paths a recording of any length takes.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wfm/MemMappedFile.h"
#include "wfm/ReaderSource.h"
#include "wfm/Recording.h"

struct TCodesSetup {
  // The recording's analog channels, 1 to kMaxChannels.
  int Channels = 4;
  std::array<bool, kMaxChannels> Recorded{};
  std::array<double, kMaxChannels> Scale = Each(1.0);  // volts per division
  std::array<double, kMaxChannels> Pos = Each(0.0);    // volts
  uint32_t Samples = 0;
  // 1: each recorded channel's codes in a run of their own, one after the other; more: the recorded
  // channels interleaved byte by byte in that many lanes, in channel order.
  uint32_t Lanes = 1;
  double SampleRate = 1e9;  // samples per second
  double TimeScale = 1e-6;  // seconds per division
  // Whether the file starts with a header that names it and holds this setup (kCodesHeaderBytes),
  // so that OpenRecording opens it by name once AddCodesFamily() has run.
  bool Headed = false;

  static constexpr std::array<double, kMaxChannels> Each(double v) {
    std::array<double, kMaxChannels> a{};
    a.fill(v);
    return a;
  }
};

// The header of a headed codes file: "KVXCODES", then the setup's bytes as this build lays them out
// (the files live only as long as the test or benchmark that writes them).
constexpr uint32_t kCodesHeaderBytes = 512;
static_assert(8 + sizeof(TCodesSetup) <= kCodesHeaderBytes);

// Lets OpenRecording(FileName) open headed codes files (family "codes"), headed 16-bit files
// (Codes16Recording.h, "codes16") and delta files (DeltaRecording.h, "delta"), as the window and the
// command line's paths do.
void AddCodesFamily();

// Writes the codes of Setup's recorded channels to Path, Code(channel, j) giving sample j's
// (called once per sample, in order of the file's bytes).
void WriteCodesFile(const QString& Path, const TCodesSetup& Setup,
                    const std::function<uint8_t(int Channel, uint32_t J)>& Code);
// The bytes WriteCodesFile writes.
QByteArray CodesFileBytes(const TCodesSetup& Setup,
                          const std::function<uint8_t(int Channel, uint32_t J)>& Code);

class TCodesRecording : public TMemoryMappedFile, public TRecording {
 public:
  // Maps Path, written by WriteCodesFile with the same Setup.
  TCodesRecording(const QString& Path, const TCodesSetup& Setup);

  const TMemoryMappedFile& Bytes() const override { return *this; }
  const TSampleSource& Source() const override { return FSource; }
  QString Family() const override { return QStringLiteral("codes"); }
  QString Model() const override { return {}; }
  bool Valid() const override { return true; }
  int ChannelCount() const override { return FSetup.Channels; }
  bool Recorded(TChannel Ch) const override { return FSetup.Recorded[ChannelIndex(Ch, FSetup.Channels)]; }
  uint32_t SampleCount() const override { return FSetup.Samples; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 8; }
  TCodeLayout CodeLayout(TChannel Ch) const override { return FLayouts[ChannelIndex(Ch, FSetup.Channels)]; }
  double TimeScaleOf() const override { return FSetup.TimeScale; }
  double SampleRate() const override { return FSetup.SampleRate; }
  long double TimeCentre() const override { return static_cast<long double>(FSetup.Samples) / 2.0L; }
  double TimeDelayOf() const override { return 0; }
  double Scale(TChannel Ch) const override { return FSetup.Scale[ChannelIndex(Ch, FSetup.Channels)]; }
  double ScaleOrig(TChannel Ch) const override { return Scale(Ch); }
  double Pos(TChannel Ch) const override { return FSetup.Pos[ChannelIndex(Ch, FSetup.Channels)]; }
  double PosOrig(TChannel Ch) const override { return Pos(Ch); }
  double ProbeFactor(TChannel) const override { return 1; }
  bool Inverted(TChannel) const override { return false; }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  TCodeLine CodeLine(TChannel Ch) const override;
  double SampleData(TChannel Ch, uint32_t j) const override;
  int LogicLanes() const override { return 0; }
  // Which channels are written, in the words the readers use.
  void WriteLoadReport() const override;

  // Where Setup puts each channel's codes.
  static std::array<TCodeLayout, kMaxChannels> Layouts(const TCodesSetup& Setup);

 private:
  TCodesSetup FSetup;
  std::array<TCodeLayout, kMaxChannels> FLayouts{};
  TReaderSource FSource{*this, *this};
};
