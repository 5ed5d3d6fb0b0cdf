#pragma once
// The DS1000Z recordings the open, render and measurement benchmarks share, at the deepest memory
// the instruments offer: 24,000,000 samples of channel 1 alone, and 6,000,000 samples on each of
// four interleaved channels (a sine, a square, noise and a slow sine, as the generator writes them).
// Both at 500 us/div, sampled at 1 GSa/s and at 250 MSa/s, so the record spans four screens; written
// once into a temporary folder for the whole run. Beside them the same two as 12-bit values in 16-bit
// words interleaved per time step (testkit/Codes16Recording.h), each 8-bit code times 16 plus four
// low bits of noise, for the benchmarks that compare a 16-bit recording's cost per sample with an
// 8-bit one's.
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Fastest.h"
#include "testkit/Codes16Recording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace bench {

constexpr uint32_t kZOneChannelSamples = 24000000;
constexpr uint32_t kZFourChannelSamples = 6000000;
constexpr uint64_t kZTimeScalePicoseconds = 500000000;  // 500 us/div

class TDs1000zRecordings {
 public:
  TDs1000zRecordings() {
    FOne = Write(QStringLiteral("one.wfm"), {true, false, false, false}, kZOneChannelSamples, 1.0f);
    FFour = Write(QStringLiteral("four.wfm"), {true, true, true, true}, kZFourChannelSamples, 0.25f);
  }
  const QString& OneChannel() const { return FOne; }
  const QString& FourChannels() const { return FFour; }

  // The 16-bit recording of 1 or 4 channels, written when first asked for, opened anew.
  std::unique_ptr<TRecording> Open16(int Channels) {
    const size_t k = Channels == 1 ? 0 : 1;
    if (F16Paths[k].isEmpty()) {
      TCodes16Setup& s = F16[k];
      s.Channels = Channels;
      s.Samples = Channels == 1 ? kZOneChannelSamples : kZFourChannelSamples;
      s.SampleRate = Channels == 1 ? 1e9 : 250e6;
      s.TimeScale = double(kZTimeScalePicoseconds) * 1e-12;
      const double cycles = 40;
      const std::array<std::vector<uint8_t>, 4> codes = {
          GenerateWave(TWaveKind::Sine, s.Samples, cycles, 80, 1),
          Channels > 1 ? GenerateWave(TWaveKind::Square, s.Samples, cycles, 60, 2) : std::vector<uint8_t>{},
          Channels > 1 ? GenerateWave(TWaveKind::Noise, s.Samples, cycles, 40, 3) : std::vector<uint8_t>{},
          Channels > 1 ? GenerateWave(TWaveKind::Sine, s.Samples, cycles / 4, 50, 4)
                       : std::vector<uint8_t>{}};
      uint32_t noise = 1;
      F16Paths[k] = FDir.filePath(QStringLiteral("codes16-%1.w16").arg(Channels));
      WriteCodes16File(F16Paths[k], s, [&](int ch, uint32_t j) {
        noise = noise * 1664525u + 1013904223u;
        return uint16_t(codes[size_t(ch - 1)][j] * 16 + (noise >> 28));
      });
    }
    return std::make_unique<TCodes16Recording>(F16Paths[k], F16[k]);
  }

 private:
  QString Write(const QString& name, std::array<bool, 4> enabled, uint32_t depth, float rateGs) {
    TDs1000zFields z;
    z.timeScalePicoseconds = kZTimeScalePicoseconds;
    z.sampleRateGs = rateGs;
    const float scales[4] = {1.0f, 2.0f, 0.5f, 5.0f};
    const float positions[4] = {1.5f, -2.0f, 0.25f, -5.0f};
    for (int i = 0; i < 4; ++i) {
      z.ch[i].enabled = enabled[i];
      z.ch[i].scaleVolts = scales[i];
      z.ch[i].posVolts = positions[i];
      z.ch[i].probe = i == 3 ? 9 : 6;
    }
    const double cycles = 40;
    std::array<std::vector<uint8_t>, 4> codes;
    if (enabled[0]) codes[0] = GenerateWave(TWaveKind::Sine, depth, cycles, 80, 1);
    if (enabled[1]) codes[1] = GenerateWave(TWaveKind::Square, depth, cycles, 60, 2);
    if (enabled[2]) codes[2] = GenerateWave(TWaveKind::Noise, depth, cycles, 40, 3);
    if (enabled[3]) codes[3] = GenerateWave(TWaveKind::Sine, depth, cycles / 4, 50, 4);
    const QByteArray bytes = BuildDs1000z(z, codes, depth);
    const QString path = FDir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    return path;
  }

  QTemporaryDir FDir;
  QString FOne, FFour;
  std::array<QString, 2> F16Paths;
  std::array<TCodes16Setup, 2> F16;
};

inline TDs1000zRecordings& Ds1000zRecordings() {
  static TDs1000zRecordings r;
  return r;
}

}  // namespace bench
