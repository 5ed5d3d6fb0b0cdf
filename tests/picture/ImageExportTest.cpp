/*
 * Checks how a strip and a plot are composed side by side into one image, and how that image is
 * saved as PNG or JPEG next to its waveform file. The artificial painters colour pixels by
 * position, so the expected colour at any place can be computed and a shift of one pixel shows.
 * Images composed in memory are checked first and then serve as the reference for files read back.
 * Counters in the painters, the captured log and the folder listing show that a refused export
 * draws, reports and writes nothing. A last test repeats the composition with the real plot
 * routine.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "export/ExportTestSupport.h"
#include "picture/ImageExport.h"
#include "picture/WavePlot.h"
#include "wfm/RigolWFMFile.h"

namespace {

// Plot column x in its own colour, with one black pixel at row x mod height, so that both the column
// and the row a pixel came from can be told.
QRgb PlotColumnRgb(int x) {
  // The low byte goes to red and the next to green: column 999 (0x3E7) gives red 0xE7, green 3.
  // The constant blue keeps every column apart from black and white. Colours repeat after 65536
  // columns.
  return qRgb(x & 0xFF, (x >> 8) & 0xFF, 0x40);
}
QRgb PlotRgb(int x, int y, int height) {
  // At height 500, column 999 has its black pixel at row 499. This must stay in step with what
  // ColumnPlot paints.
  return y == x % height ? qRgb(0, 0, 0) : PlotColumnRgb(x);
}

// Counts painter runs. The pictures hold a plain pointer to it, so it must outlive them.
struct TCalls {
  int plot = 0, strip = 0;
};

// The painter copies its sizes and the pointer, so the picture can be used after this function
// returns.
TPicture ColumnPlot(int width, int height, TCalls* calls = nullptr) {
  return {width, height, QFont(), [=](TCanvas& c) {
            if (calls) ++calls->plot;
            const TRect clip = c.ClipRect();
            // Columns outside the clip are skipped, which keeps wide plots cheap; the limits 0 and
            // width hold when the clip is larger than the picture.
            for (int x = std::max(clip.Left, 0); x < std::min(clip.Right, width); ++x) {
              c.Brush.Color = RGB(x & 0xFF, (x >> 8) & 0xFF, 0x40);
              c.FillRect({x, 0, x + 1, height});
              c.Brush.Color = clBlack;
              // Painted after the column's own fill, which would otherwise cover it.
              c.FillRect({x, x % height, x + 1, x % height + 1});
            }
          }};
}

// The strip: its own colour, with a blue last column and a lime last row.
constexpr QRgb kStripRgb = qRgb(0xFF, 0, 0), kStripEdgeRgb = qRgb(0, 0, 0xFF),
               kStripBottomRgb = qRgb(0, 0xFF, 0);
// The lime row is painted last, so the bottom right corner is lime, not blue. StripRgb relies on
// this order.
TPicture Strip(int width, int height, TCalls* calls = nullptr) {
  return {width, height, QFont(), [=](TCanvas& c) {
            if (calls) ++calls->strip;
            c.Brush.Color = clRed;
            c.FillRect({0, 0, width, height});
            c.Brush.Color = clBlue;
            c.FillRect({width - 1, 0, width, height});
            c.Brush.Color = clLime;
            c.FillRect({0, height - 1, width, height});
          }};
}

// The row is tested before the column because the corner belongs to the bottom row.
QRgb StripRgb(int x, int y, int width, int height) {
  if (y == height - 1) return kStripBottomRgb;
  return x == width - 1 ? kStripEdgeRgb : kStripRgb;
}

constexpr QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

// Checks every pixel of a composite against the layout.
void ExpectLayout(const QImage& img, int s, int stripHeight, int p, int h) {
  // The widths add up to s + p although there is a gap: strip s, gap 1, and the plot without its
  // last column, p - 1.
  ASSERT_EQ(img.size(), QSize(s + p, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < s + p; ++x) {
      QRgb expected;
      if (x < s)
        expected = y < stripHeight ? StripRgb(x, y, s, stripHeight) : kWhite;  // cut at h, white below
      else if (x == s)
        expected = kWhite;
      else
        expected = PlotRgb(x - s - 1, y, h);
      // Comparing whole QRgb values includes alpha, which qRgb sets to opaque.
      if (img.pixel(x, y) != expected) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << img.pixel(x, y)
                      << ", expected " << expected;
        // One wrong pixel is enough; a shifted layout would otherwise report hundreds of
        // thousands.
        return;
      }
    }
}

// The last case is 3 + 65497 = 65500 columns wide, so both colour bytes of the plot columns are
// exercised across nearly their whole range.
TEST(ImageExport, CompositePlacesStripGapAndPlot) {
  const struct {
    const char* name;
    int s, stripHeight, p, h;
  } cases[] = {
      {"strip as high as the plot", 60, 500, 1001, 500},
      {"strip lower than the plot: white below", 60, 300, 1001, 500},
      {"strip higher than the plot: cut", 60, 700, 1001, 500},
      {"plot wider than 256 and 65536 columns of colour", 3, 40, 70000 - 3 - 4500, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = ComposeImage(Strip(c.s, c.stripHeight), ColumnPlot(c.p, c.h));
    ExpectLayout(img, c.s, c.stripHeight, c.p, c.h);
  }
  // The example: 60 + 1001 x 500 gives 1061 x 500, plot columns 0..999 at 61..1060.
  const QImage img = ComposeImage(Strip(60, 500), ColumnPlot(1001, 500));
  EXPECT_EQ(img.size(), QSize(1061, 500));
  for (int y : {0, 250, 499}) EXPECT_EQ(img.pixel(60, y), kWhite);
  // Row 1, because column 0 has its black pixel at row 0. Column 999 has it at row 499, so row 0
  // shows its colour in the next check.
  EXPECT_EQ(img.pixel(61, 1), PlotColumnRgb(0));
  EXPECT_EQ(img.pixel(1060, 0), PlotColumnRgb(999));
}

// A painter that draws nothing and a missing painter must give the same result: a white image, not
// leftover memory and not a crash.
TEST(ImageExport, UndrawnPixelsAreWhite) {
  const TPicture nothing{30, 20, QFont(), [](TCanvas&) {}};
  const TPicture none{30, 20, QFont(), nullptr};
  for (const QImage& img : {ComposeImage(nothing, nothing), ComposeImage(none, none)}) {
    ASSERT_EQ(img.size(), QSize(30 + 30, 20));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), kWhite) << x << ", " << y;
  }
}

TEST(ImageExport, ThePaintersGetTheCanvasFont) {
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(13);
  QFont seen;
  // The painter copies the font out of its canvas. The plot has no painter, so nothing else can
  // set seen.
  ComposeImage(TPicture{10, 10, f, [&](TCanvas& c) { seen = c.Font; }}, TPicture{10, 10, QFont(), nullptr});
  EXPECT_EQ(seen, f);
}

// Only what follows the last dot of the file name is replaced: a.b.WFM keeps its first dot, and
// the dot in the folder /x.y is no extension.
TEST(ImageExport, FileNameReplacesTheExtension) {
  const struct {
    const char* wave;
    TImageFormat format;
    const char* image;
  } cases[] = {
      {"/a/name.WFM", TImageFormat::ifPNG, "/a/name.png"},
      {"/a/name.WFM", TImageFormat::ifJPG, "/a/name.jpg"},
      {"/a/name", TImageFormat::ifPNG, "/a/name.png"},
      {"/x.y/name", TImageFormat::ifJPG, "/x.y/name.jpg"},
      {"a.b.WFM", TImageFormat::ifJPG, "a.b.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wave);
    EXPECT_EQ(ImageFileName(QString::fromUtf8(c.wave), c.format), QString::fromUtf8(c.image));
  }
}

// Each test gets a fresh fixture and so its own folder. The recordings are locals of the tests and
// are destroyed before the folder is.
class ImageSave : public testing::Test {
 protected:
  // Writes a small valid recording of four samples and opens it. Its name matters more than its
  // data, since the picture's file name is derived from it.
  std::unique_ptr<TRigolWFMFile> Recording(const QString& name) {
    TWfmFields fields;
    fields.noDatapoints = 4;
    return OpenRecording(FDir, name, BuildWfm(fields, {1, 2, 3, 4}, {}));
  }
  TTestDir FDir;
};

// PNG is lossless, so the file read back can be compared with the composite pixel by pixel.
TEST_F(ImageSave, PngHoldsTheCompositeExactly) {
  auto f = Recording("name.WFM");
  TLogCapture log;
  const QString path = SaveFileAsImage(f.get(), Strip(60, 300), ColumnPlot(1001, 500), TImageFormat::ifPNG);
  EXPECT_EQ(path, FDir.Path("name.png"));
  EXPECT_EQ(log.Lines, QStringList{"File Saved as PNG: " + FDir.Path("name.png")});
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), "png");
  const QImage read = reader.read();
  ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
  EXPECT_FALSE(read.hasAlphaChannel());
  // QImage comparison also looks at the pixel format, and the reader may choose another one, hence
  // the conversion.
  EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), ComposeImage(Strip(60, 300), ColumnPlot(1001, 500)));
  // The exact listing also shows that no temporary file stays behind.
  EXPECT_EQ(FolderEntries(FDir.Path(".")), (QStringList{"name.WFM", "name.png"}));
}

// JPEG loses detail, so pixels cannot be compared. Instead the same composite is encoded here by
// Qt's writer, and the bytes of the file must match those of quality 90.
TEST_F(ImageSave, JpegIsWrittenAtQuality90) {
  auto f = Recording("name.WFM");
  TLogCapture log;
  const QString path = SaveFileAsImage(f.get(), Strip(60, 500), ColumnPlot(1001, 500), TImageFormat::ifJPG);
  EXPECT_EQ(path, FDir.Path("name.jpg"));
  EXPECT_EQ(log.Lines, QStringList{"File Saved as JPG: " + FDir.Path("name.jpg")});
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), "jpeg");
  const QImage read = reader.read();
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), QSize(1061, 500));
  EXPECT_TRUE(read.allGray() == false) << "a colour JPEG";

  const QImage composite = ComposeImage(Strip(60, 500), ColumnPlot(1001, 500));
  auto encode = [&](int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "jpeg");
    w.setQuality(quality);
    EXPECT_TRUE(w.write(composite));
    return buffer.data();
  };
  const QByteArray written = ReadAll(path);
  EXPECT_EQ(written, encode(90));
  // Shows that the comparison above can tell one quality from another.
  EXPECT_NE(written, encode(75));
}

TEST_F(ImageSave, WaveformFileWithoutExtensionGetsOneAppended) {
  auto f = Recording("plain");
  TLogCapture log;
  EXPECT_EQ(SaveFileAsImage(f.get(), Strip(5, 5), ColumnPlot(5, 5), TImageFormat::ifPNG),
            FDir.Path("plain.png"));
  EXPECT_EQ(SaveFileAsImage(f.get(), Strip(5, 5), ColumnPlot(5, 5), TImageFormat::ifJPG),
            FDir.Path("plain.jpg"));
  EXPECT_EQ(FolderEntries(FDir.Path(".")), (QStringList{"plain", "plain.jpg", "plain.png"}));
  EXPECT_EQ(log.Lines.size(), 2);
}

// The second picture is smaller, 30 x 50 after 360 x 100, so any remains of the first would show
// in the size or the pixels.
TEST_F(ImageSave, ASecondExportReplacesTheFirst) {
  auto f = Recording("twice.wfm");
  SaveFileAsImage(f.get(), Strip(60, 100), ColumnPlot(300, 100), TImageFormat::ifPNG);
  SaveFileAsImage(f.get(), Strip(10, 50), ColumnPlot(20, 50), TImageFormat::ifPNG);
  const QImage read(FDir.Path("twice.png"));
  EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), ComposeImage(Strip(10, 50), ColumnPlot(20, 50)));
  EXPECT_EQ(FolderEntries(FDir.Path(".")), (QStringList{"twice.png", "twice.wfm"}));
}

TEST_F(ImageSave, NoReaderOrAnInvalidFileWritesNothing) {
  TWfmFields fields;
  // The altered signature makes the opened recording invalid, so this covers an existing but
  // unusable reader next to the null one.
  fields.signature = 0xA5A4;
  auto bad = OpenRecording(FDir, "bad.wfm", BuildWfm(fields, std::vector<uint8_t>{}));
  TLogCapture log;
  TCalls calls;
  // A refusal is reported by an empty path, not by an exception.
  EXPECT_EQ(SaveFileAsImage(nullptr, Strip(5, 5, &calls), ColumnPlot(5, 5, &calls), TImageFormat::ifPNG),
            QString());
  EXPECT_EQ(SaveFileAsImage(bad.get(), Strip(5, 5, &calls), ColumnPlot(5, 5, &calls), TImageFormat::ifJPG),
            QString());
  EXPECT_EQ(calls.plot + calls.strip, 0);
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_EQ(FolderEntries(FDir.Path(".")), QStringList{"bad.wfm"});
}

// The largest composite works in both formats, at its full logical width.
TEST_F(ImageSave, CompositeOf65500ColumnsIsWritten) {
  // The width is 60 + 65440 = 65500, the largest side allowed for a JPEG.
  auto f = Recording("wide.wfm");
  for (TImageFormat format : {TImageFormat::ifPNG, TImageFormat::ifJPG}) {
    const QString path = SaveFileAsImage(f.get(), Strip(60, 40), ColumnPlot(65440, 40), format);
    QImageReader reader(path);
    EXPECT_EQ(reader.size(), QSize(65500, 40));
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull());
    if (format == TImageFormat::ifPNG) {
      // The plot starts at column 61, so 65499 - 61 = 65438 is its last visible column. Its black
      // pixel is at row 65438 % 40 = 38, so row 1 shows the colour. The JPEG is checked by size
      // alone, as its colours are not exact.
      EXPECT_EQ(read.pixel(65499, 1), PlotColumnRgb(65438));
      EXPECT_EQ(read.pixel(65499, 65438 % 40), qRgb(0, 0, 0));
    }
  }
}

// A PNG has no limit of its sides short of the memory bound: a deep zoom wider than any JPEG is
// written at its full logical width.
TEST_F(ImageSave, PngOfADeepZoomWithinTheMemoryBoundIsWritten) {
  auto f = Recording("deep.wfm");
  const QString path = SaveFileAsImage(f.get(), Strip(60, 40), ColumnPlot(99940, 40), TImageFormat::ifPNG);
  ASSERT_EQ(path, FDir.Path("deep.png"));
  QImageReader reader(path);
  EXPECT_EQ(reader.size(), QSize(100000, 40));
  const QImage read = reader.read();
  ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(read.pixel(99999, 1), PlotColumnRgb(99938));
  // Column 99938 shares its colour with column 34402, 65536 further left; the black pixel tells
  // them apart, at row 18 instead of row 2.
  EXPECT_EQ(read.pixel(99999, 99938 % 40), qRgb(0, 0, 0));
}

// A composite that cannot be written fails with its size before anything is drawn or written.
TEST_F(ImageSave, UnwritableSizesRaiseAClearError) {
  const char* const side = "the largest is 65500 pixels wide and high.";
  const char* const pngSide = "the largest is 1000000 pixels wide and high.";
  const char* const pixels = "the largest is 268435456 pixels in all.";
  // The sizes lie just past a limit or break several at once, which fixes the order of the checks.
  // 40000060 x 600 breaks the side and the pixel limit and must name the side. 500060 x 600 is
  // within PNG's sides but has 300036000 pixels, so it names the pixels.
  const struct {
    const char* name;
    int s, p, h;
    const char* jpegReason;
    const char* pngReason;  // nullptr: a PNG of this size is written
  } cases[] = {
      {"one column too wide", 60, 65441, 40, side, nullptr},
      {"a deep zoom", 60, 40000000, 600, side, pngSide},
      {"a deep zoom within PNG's sides", 60, 500000, 600, side, pixels},
      {"one row too high", 60, 100, 65501, side, nullptr},
      {"too many pixels", 20000, 20000, 20000, pixels, pixels},
      {"wider than any PNG", 60, 1000000, 40, side, pngSide},
      {"no width", 0, 0, 100, "the picture is empty.", "the picture is empty."},
      {"no height", 60, 1001, 0, "the picture is empty.", "the picture is empty."},
  };
  auto f = Recording("size.wfm");
  const QByteArray earlier = "an earlier picture";
  // Pictures from an earlier export lie in the place of both targets, so a save that opened its
  // file before checking the size would be noticed.
  FDir.Write("size.png", earlier);
  FDir.Write("size.jpg", earlier);
  for (const auto& c : cases)
    for (TImageFormat format : {TImageFormat::ifPNG, TImageFormat::ifJPG}) {
      const char* reason = format == TImageFormat::ifPNG ? c.pngReason : c.jpegReason;
      if (!reason) continue;
      SCOPED_TRACE(testing::Message() << c.name << (format == TImageFormat::ifPNG ? " PNG" : " JPEG"));
      TLogCapture log;
      TCalls calls;
      try {
        // The strip is 100 high in every case while the message gives c.h: the plot alone decides
        // the height of the composite.
        SaveFileAsImage(f.get(), Strip(c.s, 100, &calls), ColumnPlot(c.p, c.h, &calls), format);
        ADD_FAILURE() << "no error raised";
      } catch (const EImageError& e) {
        // The sum is made in 64 bits. The last arg call takes two strings and fills %3 and %4 in
        // one pass.
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save a picture of %1 x %2 pixels as %3: %4")
                                   .arg(int64_t(c.s) + c.p)
                                   .arg(c.h)
                                   .arg(format == TImageFormat::ifPNG ? "PNG" : "JPEG", reason));
      }
      EXPECT_EQ(calls.plot + calls.strip, 0);
      EXPECT_TRUE(log.Lines.isEmpty());
      EXPECT_EQ(FolderEntries(FDir.Path(".")), (QStringList{"size.jpg", "size.png", "size.wfm"}));
      EXPECT_EQ(ReadAll(FDir.Path("size.png")), earlier);
    }
}

// An error of a drawing routine (the strip's unknown attenuation, say) ends the export: no file,
// no log line, the earlier file kept. A picture of which nothing shows still runs its routine.
TEST_F(ImageSave, PainterErrorsEndTheExport) {
  auto f = Recording("err.wfm");
  const QByteArray earlier = "an earlier picture";
  FDir.Write("err.png", earlier);
  const TPicture failing{60, 100, QFont(),
                         [](TCanvas&) { throw Exception(QStringLiteral("Unknown attenuation used.")); }};
  TPicture failingUnseen = failing;
  // With width 1 the plot adds nothing but the gap, yet its painter must run and its error must
  // get out.
  failingUnseen.Width = 1;  // only the cut-off last column
  const struct {
    const char* name;
    TPicture strip, plot;
  } cases[] = {
      {"strip", failing, ColumnPlot(100, 100)},
      {"plot", Strip(60, 100), failing},
      {"plot of one column", Strip(60, 100), failingUnseen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLogCapture log;
    try {
      // In the second and third case the strip has already been painted when the plot fails, so
      // the target may not be touched until both are done.
      SaveFileAsImage(f.get(), c.strip, c.plot, TImageFormat::ifPNG);
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Unknown attenuation used.");
    }
    EXPECT_TRUE(log.Lines.isEmpty());
    // The earlier picture must survive byte for byte, not merely exist.
    EXPECT_EQ(ReadAll(FDir.Path("err.png")), earlier);
    EXPECT_EQ(FolderEntries(FDir.Path(".")), (QStringList{"err.png", "err.wfm"}));
  }
}

// The folder is held by pointer so that it can be removed in mid-test, after the recording in it
// was opened but before the export.
TEST(ImageExport, MissingFolderRaisesTheCreateError) {
  auto dir = std::make_unique<TTestDir>();
  TWfmFields fields;
  fields.noDatapoints = 1;
  auto f = OpenRecording(*dir, "gone.wfm", BuildWfm(fields, {1}, {}));
  // Taken before the reset, since dir is null afterwards.
  const QString target = dir->Path("gone.jpg");
  dir.reset();
  TLogCapture log;
  try {
    SaveFileAsImage(f.get(), Strip(5, 5), ColumnPlot(5, 5), TImageFormat::ifJPG);
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    // Only the beginning is compared, because the rest of the message is the system's own reason
    // and varies.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(target)))
        << e.what();
  }
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_FALSE(QFile::exists(target));
}

}  // namespace

namespace {

// With the program's own plot routine: the plot drawn straight into its place in the composite is
// the plot drawn whole on a picture of its own, less its last column.
TEST(ImageExport, RealPlotLandsBesideTheStripUnchanged) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 20000;
  fields.ch2.written = 1;
  auto f = OpenRecording(dir, "real.wfm",
                         BuildWfm(fields, GenerateWave(TWaveKind::Sine, 20000, 7, 90),
                                  GenerateWave(TWaveKind::Noise, 20000, 1, 60, 9)));
  const int32_t w = 2345, h = 333, tag = 2000;
  // The same routine paints both pictures and knows nothing of its place; the composite has to
  // shift and clip it.
  auto paint = [&](TCanvas& c) {
    PaintPlot(c, *f, {w, h, tag}, {{clYellow, clAqua, clBlack, clGray, true}, 3});
  };
  QImage whole(w, h, QImage::Format_RGB32);
  // A new QImage has undefined contents, and undrawn pixels of a composite are white, so the
  // reference must start white too.
  whole.fill(Qt::white);
  TCanvas canvas(whole);
  paint(canvas);

  const QImage img = ComposeImage(Strip(60, 333), TPicture{w, h, QFont(), paint});
  ASSERT_EQ(img.size(), QSize(60 + w, h));
  // The plot is laid out for its full width of 2345, of which 2344 columns show from 61 on. Were
  // it laid out for the visible width, the traces would be scaled differently and the images would
  // not match.
  EXPECT_EQ(img.copy(61, 0, w - 1, h), whole.copy(0, 0, w - 1, h));
}

}  // namespace
