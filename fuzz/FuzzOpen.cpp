// libFuzzer target: everything that opening and exporting a recording runs, without a window.
// Each input is written to a file and goes through the reader, the extremes scan, the load report,
// the horizontal extent, the CSV text, a clipped paint of the plot at a deep zoom, the strip's
// labels and the whole plot at the smallest zoom, then through the measurements. Every input must either succeed or raise one of our errors.
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "export/CsvExport.h"
#include "measure/MeasureText.h"
#include "measure/Voltage.h"
#include "platform/Logger.h"
#include "platform/SysUtils.h"
#include "view/Extent.h"
#include "view/LoadReport.h"
#include "view/PageGeometry.h"
#include "view/RefHolder.h"
#include "view/VoltageStrip.h"
#include "view/WavePlot.h"
#include "view/Zoom.h"
#include "wfm/RigolWFMFile.h"

namespace {

QString& FuzzFile() {
  // Each input goes through a file: one in memory where the machine has a memory file system.
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/kurvix-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/kurvix-fuzz-XXXXXX"));
  static QString path = dir.filePath(QStringLiteral("input.wfm"));
  return path;
}

void WriteInput(const uint8_t* data, size_t size) {
  const QByteArray name = FuzzFile().toLocal8Bit();
  FILE* f = std::fopen(name.constData(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void Run() {
  TRigolWFMFile rf;
  rf.Open(FuzzFile());
  if (!rf.IsValid()) return;

  TChArray<double> aMin, aMax;
  TChArray<bool> aScanned;
  ScanExtremes(rf, 15, aMin, aMax, aScanned);
  WriteLoadReport(rf);

  const int32_t W = 1000;
  const int32_t range = HorzExtentRange(rf.TimeScale(), rf.SamplingFrequency(), rf.NoDatapoints(), W);
  (void)HorzExtentPosition(range, W);

  // A CSV of a long recording is long: stop after a bounded amount of text. Small chunks keep
  // the sanitizer's allocator off its slow path for large blocks and cross chunk edges often. Both
  // forms: the time column reads the acquisition's rate and delay.
  for (const bool time : {false, true}) {
    qsizetype written = 0;
    struct TEnough {};
    try {
      WriteCsv(
          rf,
          [&](const char*, qsizetype n) {
            written += n;
            if (written > (qsizetype(1) << 21)) throw TEnough{};
          },
          qsizetype(1) << 14, TCsvOptions{.TimeColumn = time});
    } catch (const TEnough&) {
    } catch (const Exception&) {
      // The plain form goes on to the picture whatever the timed one raised.
    }
  }

  // The command line's pictures: the page sizes at a zoom taken from the input.
  const int32_t zoom = kZoomMin + static_cast<int32_t>(rf.Size() % uint64_t(kZoomMax - kZoomMin + 1));
  try {
    (void)PageSizesAt(rf.TimeScale(), rf.SamplingFrequency(), rf.NoDatapoints(), zoom, kDefaultPlotAreaWidth,
                      kDefaultPlotAreaHeight);
  } catch (const Exception&) {
  }

  // The plot at zoom 4000 of the extent, a tile near its end; then the strip.
  const int32_t tag = range > 0 ? range : 1;
  const int32_t width = ZoomedWidth(tag, kZoomMax, W);
  QImage tile(97, 61, QImage::Format_RGB32);
  tile.fill(Qt::black);
  TCanvas plot(tile, QPoint(width > 200 ? width - 150 : 0, 3));
  WaveFilePaint(width, 300, tag, plot, rf, clOlive, clTeal, clBlack, clSilver, true, 3);

  // The strip's labels and their places: what can fail there. Drawing the text is the toolkit's.
  TVoltageStripInput in;
  in.Width = 60;
  in.Height = 282;
  in.Color = clSilver;
  in.RigolFile = &rf;
  in.aMin = aMin;
  in.aMax = aMax;
  in.aScanned = aScanned;
  (void)VoltageStripLabels(in, [](const QString&) { return 13; });

  // The whole plot at the smallest zoom with the thin pen, on a canvas that clears its image first:
  // many samples to a column, scanned where they lie in the file.
  const int32_t narrow = ZoomedWidth(tag, kZoomMin, W);
  QImage whole(std::clamp(narrow, 1, 300), 41, QImage::Format_RGB32);
  TCanvas all(whole, QPoint(0, 0), clGray);
  WaveFilePaint(narrow, 41, tag, all, rf, clOlive, clTeal, clBlack, clSilver, true, 1);
}

// The measurements and their texts over the whole record, a time window around the trigger and a
// few samples at the end, and the voltage read-outs; run on their own, so that an error here does
// not hide the steps above.
void RunMeasurements() {
  TRigolWFMFile rf;
  rf.Open(FuzzFile());
  if (!rf.IsValid()) return;
  const uint32_t n = rf.NoDatapoints();
  (void)MeasureReport(rf);
  (void)MeasureReport(rf, {-1e-3, 2e-3});
  for (const TMeasurements& m : MeasureRecording(rf, {n > 40 ? n - 40 : 0, n}))
    for (const TMeasureLine& line : MeasureLines(m)) (void)line;
  for (int i = 1; i <= 2; ++i) {
    if (!rf.GetIsChWritten(TRigolChNum(i))) continue;
    (void)VoltageSpan(rf, TRigolChNum(i), {n / 2, n / 2 + 7});
    if (n > 0) (void)SampleVoltage(rf, TRigolChNum(i), n - 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int qargc = 1;
  static char* qargv[] = {(*argv)[0], nullptr};
  (void)argc;
  static QGuiApplication app(qargc, qargv);
  SetLogSink([](const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInput(data, size);
  try {
    Run();
  } catch (const Exception&) {
    // One of ours: the program shows it and goes on.
  }
  try {
    RunMeasurements();
  } catch (const Exception&) {
  }
  return 0;
}
