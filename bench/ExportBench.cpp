// The exports of a long recording: the CSV text of 1,048,576 samples, the data exports (values CSV,
// sigrok, WAV, NumPy), and the picture of the same recording at zoom 100 drawn by the plot routine
// the screen uses, written as PNG and as JPEG.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TwoChannelRecording.h"
#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "geometry/Extent.h"
#include "picture/ImageExport.h"
#include "picture/WavePlot.h"
#include "platform/Format.h"
#include "recording/OpenedRecording.h"
#include "testkit/Codes16Recording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

constexpr uint32_t kSamples = 1048576;
constexpr int32_t kViewWidth = 1000, kPlotHeight = 600;
constexpr int32_t kStripWidth = 60, kStripHeight = 582;

// A one-channel recording at 20 ms/div and 1 MSa/s: a 1000-pixel view at zoom 100 makes the plot
// some 4,400 pixels wide. It lives in a temporary folder for the whole run; the exports land there.
class TExportRecording {
 public:
  TExportRecording() {
    TWfmFields f;
    f.noDatapoints = kSamples;
    f.ch1 = {.written = 1, .scaleMicroVolts = 500000, .attenuation = ra_10};
    f.ch2.written = 0;
    f.timeScalePicoseconds = 20000000000ull;
    f.samplingFrequency = 1e6f;
    const QByteArray bytes = BuildWfm(f, GenerateWave(TWaveKind::Sine, kSamples, 40, 90), {});
    const QString path = FDir.filePath(QStringLiteral("bench.wfm"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    out.close();
    FReader.Open(path);
    // The same sine as 12-bit values in 16-bit words, with four low bits of noise.
    F16.Samples = kSamples;
    F16.SampleRate = 1e6;
    F16.TimeScale = 0.02;
    const std::vector<uint8_t> sine = GenerateWave(TWaveKind::Sine, kSamples, 40, 90);
    uint32_t noise = 1;
    const QString path16 = FDir.filePath(QStringLiteral("bench.w16"));
    WriteCodes16File(path16, F16, [&](int, uint32_t j) {
      noise = noise * 1664525u + 1013904223u;
      return uint16_t(sine[j] * 16 + (noise >> 28));
    });
    FReader16 = std::make_unique<TCodes16Recording>(path16, F16);
  }
  const TRigolWFMFile& Reader() const { return FReader; }
  const TRecording& Reader16() const { return *FReader16; }

 private:
  QTemporaryDir FDir;
  TRigolWFMFile FReader;
  TCodes16Setup F16;
  std::unique_ptr<TCodes16Recording> FReader16;
};

const TExportRecording& Recording() {
  static TExportRecording r;
  return r;
}

void BM_CsvBuild1M(benchmark::State& state) {
  const TRigolWFMFile& f = Recording().Reader();
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray text = BuildCsv(f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CsvBuild1M)->Unit(benchmark::kMillisecond);

void BM_CsvBuild1M16(benchmark::State& state) {
  const TRecording& f = Recording().Reader16();
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray text = BuildCsv(f);
    bytes = text.size();
    benchmark::DoNotOptimize(text.constData());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CsvBuild1M16)->Unit(benchmark::kMillisecond);

// The whole export: text, temporary file, rename, log.
void BM_CsvExport1M(benchmark::State& state) {
  const TRigolWFMFile& f = Recording().Reader();
  for (auto _ : state) benchmark::DoNotOptimize(SaveFileAsCSV(&f));
}
BENCHMARK(BM_CsvExport1M)->Unit(benchmark::kMillisecond);

// The text of the two-channel recording the render benchmarks share (what `--export csv` writes of
// a 1,048,576-sample capture), plain and with the time column: the rows are formatted on two
// threads, so the figure is the time the caller waits.
void BM_CsvTwoChannels1M(benchmark::State& state, bool time) {
  const TRigolWFMFile& f = bench::TwoChannelRecording().file;
  qsizetype bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteCsv(
        f, [&bytes](const char*, qsizetype size) { bytes += size; }, kCsvChunkSize,
        TCsvOptions{.TimeColumn = time, .Folder = {}, .Progress = {}});
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_CsvTwoChannels1M, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CsvTwoChannels1M, time, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The data exports of the same recording: the bytes alone, and the whole export into a file.
void BM_DataBuild1M(benchmark::State& state, TDataFormat format) {
  const TRigolWFMFile& f = Recording().Reader();
  qsizetype bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteData(f, format, {0, kSamples}, [&bytes](const char* data, qsizetype size) {
      benchmark::DoNotOptimize(data);
      bytes += size;
    });
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_DataBuild1M, values, TDataFormat::Values)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M, sr, TDataFormat::Sigrok)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M, wav, TDataFormat::Wav)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M, npy, TDataFormat::Npy)->Unit(benchmark::kMillisecond);

// The same of the 16-bit recording: the bytes alone.
void BM_DataBuild1M16(benchmark::State& state, TDataFormat format) {
  const TRecording& f = Recording().Reader16();
  qsizetype bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteData(f, format, {0, kSamples}, [&bytes](const char* data, qsizetype size) {
      benchmark::DoNotOptimize(data);
      bytes += size;
    });
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_DataBuild1M16, values, TDataFormat::Values)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M16, sr, TDataFormat::Sigrok)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M16, wav, TDataFormat::Wav)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataBuild1M16, npy, TDataFormat::Npy)->Unit(benchmark::kMillisecond);

void BM_DataExport1M(benchmark::State& state, TDataFormat format) {
  const TRigolWFMFile& f = Recording().Reader();
  const QString path = DataFileName(f.FileName(), format);
  for (auto _ : state) SaveData(f, format, {0, kSamples}, path);
}
BENCHMARK_CAPTURE(BM_DataExport1M, values, TDataFormat::Values)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataExport1M, sr, TDataFormat::Sigrok)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataExport1M, wav, TDataFormat::Wav)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DataExport1M, npy, TDataFormat::Npy)->Unit(benchmark::kMillisecond);

// The peak memory of a sigrok session of the deepest four-channel recording the generator writes
// (4 x 24 M samples, 96 MB mapped): the export runs in a child process of its own, whose maximum
// resident set the system reports once it ends, so that nothing of this process's other
// benchmarks counts. The session is written as a stream: the mapping plus a chunk per channel.
void BM_SigrokPeakMemory4x24M(benchmark::State& state) {
  static const QString path = [] {
    static QTemporaryDir dir;
    TDs1000zFields z;
    std::array<std::vector<uint8_t>, 4> codes;
    for (int i = 0; i < 4; ++i) {
      z.ch[i].enabled = true;
      codes[size_t(i)] = GenerateWave(TWaveKind::Sine, 24000000, 40 + i, 80, uint32_t(i));
    }
    const QString p = dir.filePath(QStringLiteral("deep.wfm"));
    QFile out(p);
    const QByteArray bytes = BuildDs1000z(z, codes, 24000000);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    return p;
  }();
  double peakMb = 0;
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      int status = 0;
      try {
        const std::unique_ptr<TRecording> rec = OpenValidRecording(path);
        WriteData(*rec, TDataFormat::Sigrok, {0, UINT32_MAX},
                  [](const char* d, qsizetype) { benchmark::DoNotOptimize(d); });
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || status != 0) {
      state.SkipWithError("the export in the child process failed");
      return;
    }
    peakMb = double(usage.ru_maxrss) / 1024;
  }
  state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_SigrokPeakMemory4x24M)->Unit(benchmark::kMillisecond)->Iterations(1);

TPicture PlotAtZoom100(const TRigolWFMFile& f) {
  const int32_t tag = HorzExtentRange(f.TimeScale(), f.SamplingFrequency(), f.NoDatapoints(), kViewWidth);
  return {tag, kPlotHeight, QFont(), [&f, tag](TCanvas& c) {
            PaintPlot(c, f, {tag, kPlotHeight, tag}, {{clYellow, clAqua, clBlack, clGray, true}, 3});
          }};
}

// A stand-in of the voltage strip with its usual amount of drawing: a fill, three dashed lines and
// four labels.
TPicture Strip() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(13);
  return {kStripWidth, kStripHeight, font, [](TCanvas& c) {
            c.Pen.Style = psClear;
            c.Brush.Color = clBtnFace;
            c.Rectangle(0, 0, kStripWidth, kStripHeight);
            c.Pen.Style = psDash;
            c.Brush.Color = clYellow;
            for (int y : {100, 291, 480}) {
              c.MoveTo(0, y);
              c.LineTo(kStripWidth, y);
              c.TextOut(0, y - c.TextHeight(QStringLiteral("0V")) / 2,
                        Format(QStringLiteral("%6.3gV"), {y / 100.0}));
            }
            c.TextOut(0, 0, Format(QStringLiteral("%6.3gV/Div"), {5.0}));
          }};
}

void BM_ImageExportZoom100(benchmark::State& state, TImageFormat format) {
  const TRigolWFMFile& f = Recording().Reader();
  const TPicture plot = PlotAtZoom100(f), strip = Strip();
  for (auto _ : state) benchmark::DoNotOptimize(SaveFileAsImage(&f, strip, plot, format));
  state.counters["width"] = double(CompositeSize(strip, plot).Width);
}
BENCHMARK_CAPTURE(BM_ImageExportZoom100, PNG, TImageFormat::ifPNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageExportZoom100, JPG, TImageFormat::ifJPG)->Unit(benchmark::kMillisecond);

// The composite alone, without encoding.
void BM_ComposeZoom100(benchmark::State& state) {
  const TRigolWFMFile& f = Recording().Reader();
  const TPicture plot = PlotAtZoom100(f), strip = Strip();
  for (auto _ : state) benchmark::DoNotOptimize(ComposeImage(strip, plot).constBits());
}
BENCHMARK(BM_ComposeZoom100)->Unit(benchmark::kMillisecond);

}  // namespace
