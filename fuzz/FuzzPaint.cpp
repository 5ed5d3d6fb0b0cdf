// libFuzzer target: the pictures of a recording. A clipped paint of the plot at a deep zoom, the
// strip's labels, the whole plot at the smallest zoom on a canvas that clears first, and small
// pictures written as PNG and JPEG. The slowest target: every input paints many samples to a
// column.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "geometry/Extent.h"
#include "geometry/PageGeometry.h"
#include "geometry/Zoom.h"
#include "picture/RecordingPictures.h"
#include "picture/VoltageStrip.h"
#include "picture/WavePlot.h"
#include "platform/SysUtils.h"
#include "view/RefHolder.h"
#include "wfm/RigolWFMFile.h"

namespace {

// Where its picture is small, the picture written as PNG and as JPEG through the atomic writer, as
// the window's and the command line's image exports write it.
void WritePictures(const TRigolWFMFile& rf, const TChArray<double>& aMin, const TChArray<double>& aMax,
                   const TChArray<bool>& aScanned, const QString& folder) {
  TPictureSettings settings;
  settings.AreaWidth = 90;
  settings.AreaHeight = 60;
  settings.LineWidth = int(rf.Size() % 4);
  for (const TImageFormat format : {TImageFormat::ifPNG, TImageFormat::ifJPG}) {
    settings.Zoom = format == TImageFormat::ifPNG ? 10 : 130;
    const TRecordingPictures p = RecordingPictures(rf, aMin, aMax, aScanned, settings);
    // A picture of many pixels is painted above: here the writers are what counts.
    const TImageSize size = CompositeSize(p.Strip, p.Plot);
    if (size.Width * size.Height > 40000) continue;
    SaveFileAsImage(&rf, p.Strip, p.Plot, format, folder);
  }
}

void Run(const QString& path, const QString& folder, bool writePictures) {
  TRigolWFMFile rf;
  rf.Open(path);
  if (!rf.IsValid()) return;

  TChArray<double> aMin, aMax;
  TChArray<bool> aScanned;
  ScanExtremes(rf, 15, aMin, aMax, aScanned);

  const int32_t W = 1000;
  const int32_t range = HorzExtentRange(rf.TimeScale(), rf.SamplingFrequency(), rf.NoDatapoints(), W);
  (void)HorzExtentPosition(range, W);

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
  PaintPlot(plot, rf, {width, 300, tag}, {{clOlive, clTeal, clBlack, clSilver, true}, 3});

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
  PaintPlot(all, rf, {narrow, 41, tag}, {{clOlive, clTeal, clBlack, clSilver, true}, 1});

  if (writePictures) WritePictures(rf, aMin, aMax, aScanned, folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory where it can be: the atomic writer flushes every file to its disk.
  static QTemporaryDir out(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/kurvix-fuzz-out-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/kurvix-fuzz-out-XXXXXX"));
  try {
    // The written pictures for every other input: the writers' errors need few inputs.
    Run(WriteFuzzInput(data, size), out.path(), size && (data[size - 1] & 2));
  } catch (const Exception&) {
    // One of ours: the program shows it and goes on.
  }
  return 0;
}
