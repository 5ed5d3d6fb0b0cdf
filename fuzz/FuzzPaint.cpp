// libFuzzer target: the pictures of a recording of any family, one of four per input. A clipped
// paint of the plot at a deep zoom with the strip's labels; the whole plot at the smallest zoom on a
// canvas that clears first; the plot narrow enough to be drawn from the summary of the codes (which
// must give the picture that reads every code); or a small picture written as PNG or JPEG as the
// command line's picture modes make it. The slowest target: every part paints many samples to a
// column.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "app/PictureModes.h"
#include "geometry/Extent.h"
#include "geometry/PageGeometry.h"
#include "geometry/Zoom.h"
#include "measure/CodeSummary.h"
#include "picture/RecordingPictures.h"
#include "picture/VoltageStrip.h"
#include "picture/WavePlot.h"
#include "platform/Errors.h"
#include "recording/OpenedRecording.h"

namespace {

// Where its picture is small, the picture written as PNG or as JPEG (at another zoom) through the
// atomic writer, as the window's and the command line's image exports write it.
void WritePicture(const TRecording& rec, const TExtremes& extremes, const QString& folder,
                  TImageFormat format) {
  TPictureSettings settings;
  settings.AreaWidth = 90;
  settings.AreaHeight = 60;
  settings.Style.LineWidth = int(rec.Bytes().Size() % 4);
  settings.Zoom = format == TImageFormat::ifPNG ? 10 : 130;
  const TRecordingPictures p = SettingsPictures(rec, extremes, settings);
  // A picture of many pixels is painted above: here the writers are what counts.
  const TImageSize size = CompositeSize(p.Strip, p.Plot);
  if (size.Width * size.Height > 40000) return;
  SaveFileAsImage(&rec, p.Strip, p.Plot, format, folder);
}

// What one input paints: each part draws many samples, so one part per input, as its last byte
// asks, reaches them all at a fraction of the cost.
enum class TPart { Tile, Whole, Summary, Write };

void Run(const QString& path, const QString& folder, TPart part, TImageFormat format) {
  const std::unique_ptr<TRecording> rec = OpenValidRecording(path);

  const int32_t W = 1000;
  const int32_t range = HorzExtentRange(rec->TimeScaleOf(), rec->SampleRate(), rec->SampleCount(), W);
  (void)HorzExtentPosition(range, W);

  // The command line's pictures: the page sizes at a zoom taken from the input.
  const int32_t zoom =
      kZoomMin + static_cast<int32_t>(rec->Bytes().Size() % uint64_t(kZoomMax - kZoomMin + 1));
  try {
    (void)PageSizesAt(rec->TimeScaleOf(), rec->SampleRate(), rec->SampleCount(), zoom, kDefaultPlotAreaWidth,
                      kDefaultPlotAreaHeight);
  } catch (const Exception&) {
  }

  // Four trace colours apart, so that a channel drawn in another's place changes the picture.
  TColorScheme colors(clOlive, clTeal, clBlack, clSilver, true);
  colors.Analog[2] = clFuchsia;
  colors.Analog[3] = clLime;
  const int32_t tag = range > 0 ? range : 1;

  switch (part) {
    case TPart::Tile: {
      // The plot at zoom 4000 of the extent, a tile near its end; then the strip.
      const int32_t width = ZoomedWidth(tag, kZoomMax, W);
      QImage tile(97, 61, QImage::Format_RGB32);
      tile.fill(Qt::black);
      TCanvas plot(tile, QPoint(width > 200 ? width - 150 : 0, 3));
      PaintPlot(plot, *rec, {width, 300, tag}, {colors, 3});

      // The strip's labels and their places for every channel of the family: what can fail there.
      // Drawing the text is the toolkit's.
      (void)VoltageStripLabels(StripInput(*rec, ScanExtremes(*rec, 15), {60, 282, 0, clSilver}),
                               [](const QString&) { return 13; });
      break;
    }
    case TPart::Whole: {
      // The whole plot at the smallest zoom with the thin pen, on a canvas that clears its image
      // first: many samples to a column, scanned where they lie in the file.
      const int32_t narrow = ZoomedWidth(tag, kZoomMin, W);
      QImage whole(std::clamp(narrow, 1, 300), 41, QImage::Format_RGB32);
      TCanvas all(whole, QPoint(0, 0), clGray);
      PaintPlot(all, *rec, {narrow, 41, tag}, {colors, 1});
      break;
    }
    case TPart::Summary: {
      // The summary of the codes, and the plot narrow enough for its columns to take their blocks
      // from it: the same picture as the one that reads every code.
      std::unique_ptr<const TCodeSummary> summary;
      try {
        summary = BuildCodeSummary(*rec);
      } catch (const Exception&) {
      }
      if (!summary) break;
      const int32_t fit = std::clamp(int32_t(rec->SampleCount() / 300), 1, 200);
      QImage read(fit, 23, QImage::Format_RGB32), summarised(fit, 23, QImage::Format_RGB32);
      bool readFailed = false, summarisedFailed = false;
      try {
        TCanvas canvas(read, QPoint(0, 0), clGray);
        PaintPlot(canvas, *rec, {fit, 23, tag}, {colors, 3});
      } catch (const Exception&) {
        readFailed = true;
      }
      try {
        TCanvas canvas(summarised, QPoint(0, 0), clGray);
        PaintPlot(canvas, *rec, {fit, 23, tag}, {colors, 3}, summary.get());
      } catch (const Exception&) {
        summarisedFailed = true;
      }
      if (readFailed != summarisedFailed || (!readFailed && read != summarised)) std::abort();
      break;
    }
    case TPart::Write:
      WritePicture(*rec, ScanExtremes(*rec, 15), folder, format);
      break;
  }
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
    // A written picture (PNG or JPEG as the input asks) for one input in eight: the writers' errors
    // need few inputs, and a picture composed, written and flushed costs more than any other part.
    static constexpr TPart kParts[8] = {TPart::Tile,  TPart::Whole,   TPart::Summary, TPart::Tile,
                                        TPart::Whole, TPart::Summary, TPart::Tile,    TPart::Write};
    const uint8_t last = size ? data[size - 1] : 0;
    const QString& path = WriteFuzzInput(data, size);
    const TImageFormat format = last & 8 ? TImageFormat::ifPNG : TImageFormat::ifJPG;
    if (!kEveryFuzzPart) Run(path, out.path(), kParts[last & 7], format);
    for (const TPart part : {TPart::Tile, TPart::Whole, TPart::Summary, TPart::Write}) {
      if (!kEveryFuzzPart) break;
      try {
        Run(path, out.path(), part, format);
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
    // One of ours: the program shows it and goes on.
  }
  return 0;
}
