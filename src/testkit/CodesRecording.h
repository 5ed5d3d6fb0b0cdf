#pragma once
// A recording of bare codes for lengths no family's file holds (a hundred million samples on one
// channel, four channels of twenty-five million interleaved): the codes alone in a file, laid out
// as the caller says, read through the recording model as a DS1000Z recording is (23.5 codes a
// division about code 116.4). For benchmarks and tests of the paths a recording of any length takes.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wfm/MemMappedFile.h"
#include "wfm/ReaderSource.h"
#include "wfm/Recording.h"

struct TCodesSetup {
  std::array<bool, kMaxChannels> Recorded{};
  std::array<double, kMaxChannels> Scale{1, 1, 1, 1};  // volts per division
  std::array<double, kMaxChannels> Pos{0, 0, 0, 0};    // volts
  uint32_t Samples = 0;
  // 1: each recorded channel's codes in a run of their own, one after the other; 2 or 4: the recorded
  // channels interleaved byte by byte in that many lanes, in channel order.
  uint32_t Lanes = 1;
  double SampleRate = 1e9;  // samples per second
  double TimeScale = 1e-6;  // seconds per division
};

// Writes the codes of Setup's recorded channels to Path, Code(channel, j) giving sample j's
// (called once per sample, in order of the file's bytes).
void WriteCodesFile(const QString& Path, const TCodesSetup& Setup,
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
  int ChannelCount() const override { return kMaxChannels; }
  bool Recorded(TChannel Ch) const override { return FSetup.Recorded[size_t(Ch - 1)]; }
  uint32_t SampleCount() const override { return FSetup.Samples; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 8; }
  TCodeLayout CodeLayout(TChannel Ch) const override { return FLayouts[size_t(Ch - 1)]; }
  double TimeScaleOf() const override { return FSetup.TimeScale; }
  double SampleRate() const override { return FSetup.SampleRate; }
  long double TimeCentre() const override { return static_cast<long double>(FSetup.Samples) / 2.0L; }
  double TimeDelayOf() const override { return 0; }
  double Scale(TChannel Ch) const override { return FSetup.Scale[size_t(Ch - 1)]; }
  double ScaleOrig(TChannel Ch) const override { return Scale(Ch); }
  double Pos(TChannel Ch) const override { return FSetup.Pos[size_t(Ch - 1)]; }
  double PosOrig(TChannel Ch) const override { return Pos(Ch); }
  double ProbeFactor(TChannel) const override { return 1; }
  bool Inverted(TChannel) const override { return false; }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  TCodeTable CodeData(TChannel Ch) const override;
  double SampleData(TChannel Ch, uint32_t j) const override;
  TCodeTableX CsvVolts(TChannel Ch) const override;
  int LogicLanes() const override { return 0; }
  void WriteLoadReport() const override {}

  // Where Setup puts each channel's codes.
  static std::array<TCodeLayout, kMaxChannels> Layouts(const TCodesSetup& Setup);

 private:
  TCodesSetup FSetup;
  std::array<TCodeLayout, kMaxChannels> FLayouts{};
  TReaderSource FSource{*this, *this};
};
