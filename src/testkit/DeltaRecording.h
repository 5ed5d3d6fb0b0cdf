#pragma once
// A recording whose samples are not stored plainly: each channel's 8-bit codes in blocks of
// BlockSamples, each block its first code followed by the differences of each code from the one
// before (modulo 256). The file is a header of 16 bytes ("KVXDELTA", then the sample count and the
// block length as 32-bit little-endian words) and the channels' blocks one channel after the other.
// Its source is the decoded kind (blocks decoded on demand into a bounded cache); its volts those of
// TCodesRecording. For tests of the paths a decoded source takes.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "source/DecodedSource.h"
#include "wfm/MemMappedFile.h"
#include "wfm/Recording.h"

struct TDeltaSetup {
  int Channels = 1;  // 1 to 4, all recorded
  uint32_t Samples = 0;
  uint32_t BlockSamples = 4096;
  size_t CacheBytes = 1 << 20;
  double SampleRate = 1e9;
  double TimeScale = 1e-6;
};

void WriteDeltaFile(const QString& Path, const TDeltaSetup& Setup,
                    const std::function<uint8_t(int Channel, uint32_t J)>& Code);

class TDeltaRecording;

// The decoded source of a TDeltaRecording.
class TDeltaSource final : public TDecodedSource {
 public:
  explicit TDeltaSource(const TDeltaRecording& Recording);
  TCodeFormat Format(int) const override { return {}; }
  uint64_t Held(int Ch) const override;
  bool Changed() const override;

 protected:
  uint64_t BlockSamples(int Ch) const override;
  void DecodeBlock(int Ch, uint64_t k, std::span<uint8_t> Codes) const override;
  using TDecodedSource::DecodeBlock;

 private:
  const TDeltaRecording& FRecording;
};

class TDeltaRecording : public TMemoryMappedFile, public TRecording {
 public:
  static constexpr uint32_t kHeader = 16;
  TDeltaRecording(const QString& Path, const TDeltaSetup& Setup);
  // Opens a delta file with the setup its header and length tell (the sample count, the block
  // length, the channels), as OpenRecording does.
  static std::unique_ptr<TRecording> OpenByName(const QString& Path);

  const TMemoryMappedFile& Bytes() const override { return *this; }
  const TSampleSource& Source() const override { return FSource; }
  const TDeltaSource& Decoded() const { return FSource; }
  QString Family() const override { return QStringLiteral("delta"); }
  QString Model() const override { return {}; }
  bool Valid() const override;
  int ChannelCount() const override { return FSetup.Channels; }
  bool Recorded(TChannel Ch) const override { return Ch <= FSetup.Channels; }
  uint32_t SampleCount() const override { return FSetup.Samples; }
  uint32_t FirstSignalSample() const override { return 0; }
  int CodeBits(TChannel) const override { return 8; }
  // Where the channel's encoded bytes start; they are not its codes.
  TCodeLayout CodeLayout(TChannel Ch) const override {
    return {kHeader + uint32_t(Ch - 1) * FSetup.Samples, 1};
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

  const TDeltaSetup& Setup() const { return FSetup; }

 private:
  friend class TDeltaSource;
  TDeltaSetup FSetup;
  TDeltaSource FSource{*this};
};
