// Reading every sample of a long two-channel recording through the reader, the way the extremes
// scan, the plot and the CSV export walk a file: one GetChannelData call per sample, each reading
// the header fields it depends on.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

constexpr uint32_t kSamples = 1048576;

// The recording lives in a temporary folder for the whole run.
class TBenchRecording {
 public:
  TBenchRecording() {
    TWfmFields f;
    f.noDatapoints = kSamples;
    f.ch1.written = 1;
    f.ch2.written = 1;
    f.ch1.scaleMicroVolts = 500000;
    f.ch2.scaleMicroVolts = 2000000;
    const QByteArray bytes = BuildWfm(f, GenerateWave(TWaveKind::Sine, kSamples, 64, 100),
                                      GenerateWave(TWaveKind::Noise, kSamples, 1, 120, 7));
    FPath = FDir.filePath(QStringLiteral("bench.wfm"));
    QFile out(FPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
  }
  const QString& Path() const { return FPath; }

 private:
  QTemporaryDir FDir;
  QString FPath;
};

const TBenchRecording& Recording() {
  static TBenchRecording r;
  return r;
}

// Every sample of both channels, each value handed to the optimiser as used; no arithmetic of the
// consumer's own (a running sum would measure its own dependency chain, not the reader).
void BM_ReaderGetChannelDataAllSamples(benchmark::State& state) {
  TRigolWFMFile reader;
  reader.Open(Recording().Path());
  const uint32_t n = reader.NoDatapoints();
  for (auto _ : state) {
    for (uint32_t i = 0; i < n; ++i) {
      double v = reader.GetChannelData(1, i);
      benchmark::DoNotOptimize(v);
    }
    for (uint32_t i = 0; i < n; ++i) {
      double v = reader.GetChannelData(2, i);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n) * 2);
}
BENCHMARK(BM_ReaderGetChannelDataAllSamples)->Unit(benchmark::kMillisecond);

// Both channels per sample index, the channel converted from a loop counter each time, as a
// line-by-line export walks a file: the two channels' scales alternate on every call.
void BM_ReaderGetChannelDataInterleaved(benchmark::State& state) {
  TRigolWFMFile reader;
  reader.Open(Recording().Path());
  const uint32_t n = reader.NoDatapoints();
  for (auto _ : state) {
    for (uint32_t i = 0; i < n; ++i)
      for (int ch = 1; ch <= 2; ++ch) {
        double v = reader.GetChannelData(TRigolChNum(ch), i);
        benchmark::DoNotOptimize(v);
      }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n) * 2);
}
BENCHMARK(BM_ReaderGetChannelDataInterleaved)->Unit(benchmark::kMillisecond);

// Opening and closing: the mapping is made once per file.
void BM_ReaderOpenClose(benchmark::State& state) {
  for (auto _ : state) {
    TRigolWFMFile reader;
    reader.Open(Recording().Path());
    benchmark::DoNotOptimize(reader.NoDatapoints());
  }
}
BENCHMARK(BM_ReaderOpenClose)->Unit(benchmark::kMicrosecond);

}  // namespace
