#pragma once
// A recording of bare 16-bit codes, as the instruments that keep 12-bit samples in 16-bit words store
// them: one to four channels interleaved per time step (channel k's word of step j at
// 2 * (k - 1) + j * 2 * Channels bytes), little- or big-endian, nothing else in the file. Its volts
// are a plain line, (code - kZeroCode) * kVoltsPerCode, at 1 V per division; its source is the mapped
// 16-bit kind. For tests and benchmarks of the paths a 16-bit recording takes.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "wfm/MemMappedFile.h"
#include "wfm/ReaderSource.h"
#include "wfm/Recording.h"

struct TCodes16Setup {
  int Channels = 1;  // 1 to 4, all recorded
  uint32_t Samples = 0;
  bool BigEndian = false;
  double SampleRate = 1e9;  // samples per second
  double TimeScale = 1e-6;  // seconds per division
  // Whether the file starts with a header that names it and holds this setup (kCodes16HeaderBytes),
  // so that OpenRecording opens it by name once AddCodesFamily() has run.
  bool Headed = false;
};

// The header of a headed 16-bit file: "KVXCOD16", then the setup's bytes as this build lays them out.
constexpr uint32_t kCodes16HeaderBytes = 64;
static_assert(8 + sizeof(TCodes16Setup) <= kCodes16HeaderBytes);

// Writes Setup's channels to Path, Code(channel, j) giving sample j's code (12 bits used).
void WriteCodes16File(const QString& Path, const TCodes16Setup& Setup,
                      const std::function<uint16_t(int Channel, uint32_t J)>& Code);

class TCodes16Recording : public TMemoryMappedFile, public TRecording {
 public:
  static constexpr double kZeroCode = 2048;
  static constexpr double kVoltsPerCode = 1.0 / 512;  // 4096 codes over eight divisions of 1 V

  // Maps Path, written by WriteCodes16File with the same Setup.
  TCodes16Recording(const QString& Path, const TCodes16Setup& Setup);
  // Opens a headed file (its setup read from its header), as OpenRecording does.
  static std::unique_ptr<TRecording> OpenHeaded(const QString& Path);

  const TMemoryMappedFile& Bytes() const override { return *this; }
  const TSampleSource& Source() const override { return FSource; }
  QString Family() const override { return QStringLiteral("codes16"); }
  QString Model() const override { return {}; }
  bool Valid() const override { return true; }
  int ChannelCount() const override { return FSetup.Channels; }
  bool Recorded(TChannel Ch) const override { return Ch <= FSetup.Channels; }
  uint32_t SampleCount() const override { return FSetup.Samples; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 16; }
  // In bytes: the word of sample j at Offset + j * Stride.
  TCodeLayout CodeLayout(TChannel Ch) const override {
    return {(FSetup.Headed ? kCodes16HeaderBytes : 0) + uint32_t(2 * (Ch - 1)),
            uint32_t(2 * FSetup.Channels)};
  }
  double TimeScaleOf() const override { return FSetup.TimeScale; }
  double SampleRate() const override { return FSetup.SampleRate; }
  long double TimeCentre() const override { return static_cast<long double>(FSetup.Samples) / 2.0L; }
  double TimeDelayOf() const override { return 0; }
  double Scale(TChannel) const override { return 1; }
  double ScaleOrig(TChannel Ch) const override { return Scale(Ch); }
  double Pos(TChannel) const override { return 0; }
  double PosOrig(TChannel Ch) const override { return Pos(Ch); }
  double ProbeFactor(TChannel) const override { return 1; }
  bool Inverted(TChannel) const override { return false; }
  QString Label(TChannel Ch) const override { return QStringLiteral("CH%1").arg(int(Ch)); }
  TCodeLine CodeLine(TChannel) const override;
  double SampleData(TChannel Ch, uint32_t j) const override;
  int LogicLanes() const override { return 0; }
  void WriteLoadReport() const override {}

 private:
  TCodes16Setup FSetup;
  TReaderSource FSource;
};
