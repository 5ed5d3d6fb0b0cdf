#include "ImageExport.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>

#include "export/ExportNames.h"
#include "platform/Logger.h"
#include "platform/SafeWrite.h"
#include "wfm/Recording.h"

namespace {

constexpr int kJpegQuality = 90;

QByteArray WriterFormat(TImageFormat Format) {
  return Format == TImageFormat::ifPNG ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg");
}
QString FormatName(TImageFormat Format) {
  return Format == TImageFormat::ifPNG ? QStringLiteral("PNG") : QStringLiteral("JPEG");
}

[[noreturn]] void RaiseSizeError(TImageSize Size, TImageFormat Format, const QString& reason) {
  throw EImageError(QStringLiteral("Cannot save a picture of %1 x %2 pixels as %3: %4")
                        .arg(Size.Width)
                        .arg(Size.Height)
                        .arg(FormatName(Format), reason));
}

// Calls `Paint` on the part of `target` that starts at column `left`, `width` x `height` pixels,
// with a canvas whose logical (0, 0) is that part's top-left pixel: the painter draws straight into
// the composite, and the canvas clips it to its part. A part of no pixels still runs the painter on a
// scratch pixel, so that its errors end the export as they would with a picture of that size.
void PaintInto(QImage& target, int left, int width, int height, const TPicture& picture) {
  if (!picture.Paint) return;
  if (width > 0 && height > 0) {
    QImage part(target.bits() + static_cast<qsizetype>(left) * 4, width, height, target.bytesPerLine(),
                QImage::Format_RGB32);
    TCanvas canvas(part);
    canvas.Font = picture.Font;
    picture.Paint(canvas);
  } else {
    QImage scratch(1, 1, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    TCanvas canvas(scratch);
    canvas.Font = picture.Font;
    picture.Paint(canvas);
  }
}

}  // namespace

TImageSize CompositeSize(const TPicture& Strip, const TPicture& Plot) {
  return {int64_t(Strip.Width) + int64_t(Plot.Width), int64_t(Plot.Height)};
}

void CheckImageSize(TImageSize Size, TImageFormat Format) {
  if (Size.Width <= 0 || Size.Height <= 0)
    RaiseSizeError(Size, Format, QStringLiteral("the picture is empty."));
  const int64_t maxSide = Format == TImageFormat::ifJPG ? kMaxImageSide : kMaxPngSide;
  if (Size.Width > maxSide || Size.Height > maxSide)
    RaiseSizeError(Size, Format, QStringLiteral("the largest is %1 pixels wide and high.").arg(maxSide));
  if (Size.Width * Size.Height > kMaxImagePixels)
    RaiseSizeError(Size, Format, QStringLiteral("the largest is %1 pixels in all.").arg(kMaxImagePixels));
  if (!QImageWriter::supportedImageFormats().contains(WriterFormat(Format)))
    RaiseSizeError(Size, Format, QStringLiteral("this system has no %1 encoder.").arg(FormatName(Format)));
}

// Gives a large picture's memory back to the system a few megabytes at a time. Freed at once, the
// hundreds of megabytes of a deep zoom's picture hold the process's memory map for a tenth of a
// second, and the window's thread, which needs it for any new page, would stall that long.
void ReleaseGradually(const QImage& Image) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(Image.constBits());
  const uintptr_t end = begin + static_cast<uintptr_t>(Image.sizeInBytes());
  constexpr uintptr_t kStep = uintptr_t(8) << 20;
  if (end - begin < 8 * kStep) return;
  for (uintptr_t at = (begin + page - 1) / page * page; at + page <= end;) {
    const uintptr_t stop = std::min(at + kStep, end / page * page);
    madvise(reinterpret_cast<void*>(at), stop - at, MADV_DONTNEED);
    at = stop;
  }
}

QImage ComposeImage(const TPicture& Strip, const TPicture& Plot, const TExportProgress& Progress) {
  const TImageSize size = CompositeSize(Strip, Plot);
  CheckImageSize(size, TImageFormat::ifPNG);
  const int width = static_cast<int>(size.Width), height = static_cast<int>(size.Height);
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) RaiseSizeError(size, TImageFormat::ifPNG, QStringLiteral("not enough memory."));
  image.fill(Qt::white);  // the gap column and whatever the pictures leave undrawn

  // The plot from column S + 1; its last column falls outside the composite.
  const int stripWidth = std::clamp(Strip.Width, 0, width);
  const int plotWidth = std::max(width - stripWidth - 1, 0);
  if (!Progress || !Plot.Paint || plotWidth <= 0) {
    PaintInto(image, stripWidth + 1, plotWidth, height, Plot);
  } else {
    // In slices of columns, each drawn as the part of the whole picture it is (TPicture's rule), so
    // that a deep zoom's picture can report its progress and be cancelled between slices.
    constexpr int kSlice = 2048;
    for (int x = 0; x < plotWidth; x += kSlice) {
      ReportProgress(Progress, uint64_t(x), uint64_t(plotWidth));
      const int w = std::min(kSlice, plotWidth - x);
      QImage part(image.bits() + static_cast<qsizetype>(stripWidth + 1 + x) * 4, w, height,
                  image.bytesPerLine(), QImage::Format_RGB32);
      TCanvas canvas(part, QPoint(x, 0));
      canvas.Font = Plot.Font;
      Plot.Paint(canvas);
    }
    ReportProgress(Progress, uint64_t(plotWidth), uint64_t(plotWidth));
  }
  // The strip at column 0, cut at the composite's height.
  PaintInto(image, 0, stripWidth, std::clamp(Strip.Height, 0, height), Strip);
  return image;
}

QString SaveFileAsImage(const TRecording* Recording, const TPicture& Strip, const TPicture& Plot,
                        TImageFormat Format, const QString& Folder, const TExportProgress& Progress) {
  if (!Recording || !Recording->Valid()) return QString();
  const QString path = IntoFolder(ImageFileName(Recording->RecordingFileName(), Format), Folder);
  RefuseRecordingAsOutput(Recording->Bytes(), path);
  // Before anything is drawn or allocated: a deep zoom can ask for tens of millions of pixels.
  CheckImageSize(CompositeSize(Strip, Plot), Format);
  const QImage image = ComposeImage(Strip, Plot, Progress);

  // Encoded in memory and then written: a failing disk then gives the system's reason, once, and
  // not the encoder's own words (or a line of its library on standard error).
  QByteArray encoded;
  TSafeFileWriter out(path);
  {
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, WriterFormat(Format));
    if (Format == TImageFormat::ifJPG) writer.setQuality(kJpegQuality);
    if (!writer.write(image)) out.RaiseError(writer.errorString());
  }
  ReleaseGradually(image);
  out.Write(encoded);
  Recording->Bytes().CheckUnchanged();
  out.Commit();
  LogMsg(Format == TImageFormat::ifPNG ? QStringLiteral("File Saved as PNG: %s")
                                       : QStringLiteral("File Saved as JPG: %s"),
         {path});
  return path;
}
