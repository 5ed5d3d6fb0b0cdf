#pragma once
// The long recordings of the summary benchmarks, generated once for the whole run: one channel of
// 1,000,000 and of 24,000,000 samples as DS1000Z files (the family holds up to 24 M points on one
// channel), and what no family's file holds, one channel of 100,000,000 samples and four interleaved
// channels of 25,000,000, as recordings of bare codes through the model (testkit/CodesRecording.h);
// and the same two of 12-bit values in 16-bit words (testkit/Codes16Recording.h), as the instruments
// that store 16-bit samples interleave them per time step.
//
// The time bases are an instrument's own: at 1 GSa/s, 500 ns/div for the million (a screen of 6,000
// samples) and 5 us/div for the others (60,000 samples a screen); the four channels at 250 MSa/s and
// 20 us/div (60,000 a screen too). The plot is then 166,666, 400,000, 1,666,666 and 416,666 pixels
// wide at zoom 100 in a 1000-pixel view, and 6.7 M, 16 M, 66.7 M and 16.7 M at 4000 %: within 32 bits.
// Written to the temporary folder's file system, whose page cache then holds them as it holds a
// recording read a moment before (not to /dev/shm: a mapping of tmpfs takes a fault on every page,
// where the page cache of a disk's file system maps many pages at once, and opening would measure
// that).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "recording/OpenedRecording.h"
#include "testkit/Codes16Recording.h"
#include "testkit/CodesRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace bench {

// The recordings by index, as the benchmarks' first argument.
enum TLongRecording { k1M = 0, k24M = 1, k100M = 2, k4x25M = 3, k100M16 = 4, k4x25M16 = 5 };
constexpr int kLongRecordings = 6;
inline const char* LongRecordingName(int Index) {
  static const char* const names[] = {"1M", "24M", "100M", "4x25M", "16-bit 100M", "16-bit 4x25M"};
  return names[Index];
}

class TLongRecordings {
 public:
  TLongRecordings() {
    FPaths[k1M] = WriteDs1000z(QStringLiteral("1m.wfm"), 1000000, 500000);
    FPaths[k24M] = WriteDs1000z(QStringLiteral("24m.wfm"), 24000000, 5000000);
    FSetups[k100M].Recorded = {true, false, false, false};
    FSetups[k100M].Samples = 100000000;
    FSetups[k100M].TimeScale = 5e-6;
    FSetups[k4x25M].Recorded = {true, true, true, true};
    FSetups[k4x25M].Samples = 25000000;
    FSetups[k4x25M].Lanes = 4;
    FSetups[k4x25M].SampleRate = 250e6;
    FSetups[k4x25M].TimeScale = 20e-6;
    FSetups[k4x25M].Scale = {1, 2, 0.5, 5};
    FSetups[k4x25M].Pos = {1.5, -2, 0.25, -5};
    for (const int k : {k100M, k4x25M}) {
      FPaths[k] = FDir.filePath(QStringLiteral("codes%1.bin").arg(k));
      // A sine of 40 periods, a square, noise and a slow sine, as the DS1000Z benchmarks' channels.
      const uint32_t n = FSetups[k].Samples;
      const std::array<std::vector<uint8_t>, 4> waves = {
          GenerateWave(TWaveKind::Sine, n, 40, 80, 1),
          FSetups[k].Recorded[1] ? GenerateWave(TWaveKind::Square, n, 40, 60, 2) : std::vector<uint8_t>{},
          FSetups[k].Recorded[2] ? GenerateWave(TWaveKind::Noise, n, 40, 40, 3) : std::vector<uint8_t>{},
          FSetups[k].Recorded[3] ? GenerateWave(TWaveKind::Sine, n, 10, 50, 4) : std::vector<uint8_t>{}};
      WriteCodesFile(FPaths[k], FSetups[k], [&](int ch, uint32_t j) { return waves[size_t(ch - 1)][j]; });
    }
    // The 16-bit ones: the same time bases, a sine, a square, noise and a slow sine of 12-bit values.
    F16[0] = {1, 100000000, false, 1e9, 5e-6};
    F16[1] = {4, 25000000, false, 250e6, 20e-6};
    for (int i = 0; i < 2; ++i) {
      const TCodes16Setup& s = F16[size_t(i)];
      const double n = s.Samples;
      uint32_t noise = 1;
      FPaths[size_t(k100M16 + i)] = FDir.filePath(QStringLiteral("codes16-%1.bin").arg(i));
      WriteCodes16File(FPaths[size_t(k100M16 + i)], s, [&](int ch, uint32_t j) -> uint16_t {
        const double turns = double(j) / n;
        switch (ch) {
          case 1:
            return uint16_t(2048 + 1280 * std::sin(6.283185307179586 * 40 * turns));
          case 2:
            return std::fmod(turns * 40, 1.0) < 0.5 ? 3000 : 1000;
          case 3:
            noise = noise * 1664525u + 1013904223u;
            return uint16_t(1500 + (noise >> 22));
          default:
            return uint16_t(2048 + 800 * std::sin(6.283185307179586 * 10 * turns));
        }
      });
    }
  }

  // Opens recording Index as the window opens it: a DS1000Z file through OpenValidRecording, the
  // others by mapping their codes.
  std::unique_ptr<TRecording> Open(int Index) const {
    if (Index == k1M || Index == k24M) return OpenValidRecording(FPaths[size_t(Index)]);
    if (Index >= k100M16)
      return std::make_unique<TCodes16Recording>(FPaths[size_t(Index)], F16[size_t(Index - k100M16)]);
    return std::make_unique<TCodesRecording>(FPaths[size_t(Index)], FSetups[size_t(Index)]);
  }
  // A small DS1000Z file, for a holder whose recording is then replaced by a long one.
  const QString& SmallFile() const { return FPaths[k1M]; }

 private:
  QString WriteDs1000z(const QString& name, uint32_t depth, uint64_t timeScalePicoseconds) {
    TDs1000zFields z;
    z.timeScalePicoseconds = timeScalePicoseconds;
    z.sampleRateGs = 1.0f;
    z.ch[0].enabled = true;
    z.ch[0].scaleVolts = 1.0f;
    z.ch[0].posVolts = 1.5f;
    const QByteArray bytes = BuildDs1000z(z, {GenerateWave(TWaveKind::Sine, depth, 40, 80, 1)}, depth);
    const QString path = FDir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    return path;
  }

  QTemporaryDir FDir{QDir::tempPath() + QStringLiteral("/kurvix-bench-XXXXXX")};
  std::array<QString, kLongRecordings> FPaths;
  std::array<TCodesSetup, 4> FSetups;
  std::array<TCodes16Setup, 2> F16;
};

inline const TLongRecordings& LongRecordings() {
  static const TLongRecordings r;
  return r;
}

}  // namespace bench
