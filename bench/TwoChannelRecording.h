#pragma once
// What the render and measurement benchmarks share: the recording, 1,048,576 samples per channel, a
// sine of 37 periods on channel 1 and noise on channel 2 (0.5 V/div), 20 ms/div at 1 MSa/s, written
// once to a temporary file and opened with the reader.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Fastest.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace bench {

constexpr uint32_t kSamples = 1048576;
constexpr int kViewWidth = 1000, kViewHeight = 600;

struct TTwoChannelRecording {
  QTemporaryDir dir;
  TRigolWFMFile file;
  // The plot's width at zoom 100 for a 1000-px view of 12 divisions: 1000 * N / (rate * 12 * timescale).
  int32_t tag = 0;

  TTwoChannelRecording() {
    TWfmFields f;
    f.noDatapoints = kSamples;
    f.ch1.written = 1;
    f.ch2.written = 1;
    f.ch2.scaleMicroVolts = 500000;
    f.samplingFrequency = 1e6f;
    f.timeScalePicoseconds = 20000000000ull;  // 20 ms/div
    const QByteArray bytes = BuildWfm(f, GenerateWave(TWaveKind::Sine, kSamples, 37, 90, 1),
                                      GenerateWave(TWaveKind::Noise, kSamples, 0, 60, 2));
    const QString path = dir.filePath(QStringLiteral("bench.wfm"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    out.close();
    file.Open(path);
    tag = int32_t(1000.0L * kSamples / (1e6L * 12 * file.TimeScale()));
  }
};

// One recording for the whole run.
inline TTwoChannelRecording& TwoChannelRecording() {
  static TTwoChannelRecording r;
  return r;
}

}  // namespace bench
