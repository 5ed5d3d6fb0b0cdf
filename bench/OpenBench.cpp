// Opening a long two-channel recording into a tab: the holder with its reader, its page and the
// extremes scan, as the open command builds it (no dialog, no load report). The goal is 5 ms for
// 1,048,576 samples per channel. And opening the deepest DS1000Z recordings as the command line and
// the window do, reader and extremes scan, with the file in the page cache: the goal is 10 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdlib>

#include "Ds1000zRecordings.h"
#include "recording/OpenedRecording.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"

namespace {

constexpr uint32_t kOpenSamples = 1048576;

class TOpenRecording {
 public:
  TOpenRecording() {
    TWfmFields f;
    f.noDatapoints = kOpenSamples;
    f.ch1.written = 1;
    f.ch2.written = 1;
    f.ch2.inverted = 1;
    f.ch1.scaleMicroVolts = 500000;
    f.ch2.scaleMicroVolts = 2000000;
    f.ch2.scaleOrigMicroVolts = 1000000;
    const QByteArray bytes = BuildWfm(f, GenerateWave(TWaveKind::Sine, kOpenSamples, 64, 100),
                                      GenerateWave(TWaveKind::Noise, kOpenSamples, 1, 120, 7));
    FPath = FDir.filePath(QStringLiteral("open.wfm"));
    QFile out(FPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
  }
  const QString& Path() const { return FPath; }

 private:
  QTemporaryDir FDir;
  QString FPath;
};

const TOpenRecording& OpenRecording() {
  static TOpenRecording r;
  return r;
}

// A shown tab widget with one page already open, so that each new page is appended behind it as in
// a running program.
struct TOpenWindow {
  TOpenWindow() {
    Tabs.resize(1200, 600);
    Tabs.show();
    First = TRefHolder::create(&Tabs, OpenRecording().Path(), nullptr);
    QApplication::processEvents();
  }
  QTabWidget Tabs;
  std::unique_ptr<TRefHolder> First;
};

void BM_OpenHolder(benchmark::State& state) {
  TOpenWindow window;
  for (auto _ : state) {
    auto ref = TRefHolder::create(&window.Tabs, OpenRecording().Path(), nullptr);
    benchmark::DoNotOptimize(ref->aMax[2]);
    state.PauseTiming();
    delete ref->tab.data();
    ref.reset();
    state.ResumeTiming();
  }
  state.counters["samples"] = 2.0 * kOpenSamples;
}
BENCHMARK(BM_OpenHolder)->Unit(benchmark::kMillisecond);

// The extremes scan alone, on an open holder.
void BM_FindMinMax(benchmark::State& state) {
  TOpenWindow window;
  for (auto _ : state) {
    window.First->FindMinMax(15);
    benchmark::DoNotOptimize(window.First->aMin[1]);
  }
}
BENCHMARK(BM_FindMinMax)->Unit(benchmark::kMillisecond);

// OpenValidRecording + ScanExtremes of 24,000,000 samples on one channel or 6,000,000 on each of four.
void BM_OpenAndScanDs1000z(benchmark::State& state) {
  const int channels = int(state.range(0));
  const bench::TDs1000zRecordings& z = bench::Ds1000zRecordings();
  const QString& path = channels == 1 ? z.OneChannel() : z.FourChannels();
  uint32_t samples = 0;
  for (auto _ : state) {
    const std::unique_ptr<TRecording> rec = OpenValidRecording(path);
    const TExtremes e = ScanExtremes(*rec, static_cast<int32_t>(rec->FirstSignalSample()));
    benchmark::DoNotOptimize(e[1].Max);
    samples = rec->SampleCount();
  }
  state.counters["samples"] = double(samples) * channels;
}
BENCHMARK(BM_OpenAndScanDs1000z)
    ->ArgNames({"channels"})
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);

// The same of the 16-bit recordings of as many samples: mapping them and the extremes scan.
void BM_OpenAndScan16(benchmark::State& state) {
  const int channels = int(state.range(0));
  bench::Ds1000zRecordings().Open16(channels);  // written before the timing
  uint32_t samples = 0;
  for (auto _ : state) {
    const std::unique_ptr<TRecording> rec = bench::Ds1000zRecordings().Open16(channels);
    const TExtremes e = ScanExtremes(*rec, static_cast<int32_t>(rec->FirstSignalSample()));
    benchmark::DoNotOptimize(e[1].Max);
    samples = rec->SampleCount();
  }
  state.counters["samples"] = double(samples) * channels;
}
BENCHMARK(BM_OpenAndScan16)
    ->ArgNames({"channels"})
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);

}  // namespace
