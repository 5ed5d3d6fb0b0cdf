// The command line's pictures at --zoom fit: the whole recording in the plot area's width, pixel for
// pixel what the every-sample reference draws there, on real recordings and a long generated one.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "app/PictureModes.h"
#include "canvas/QtColor.h"
#include "cli/CommandLine.h"
#include "platform/IniFile.h"
#include "recording/OpenedRecording.h"
#include "support/TestFiles.h"
#include "testkit/CodesRecording.h"
#include "testkit/NaiveWavePlot.h"
#include "testkit/WfmWriter.h"

namespace {

// The first pixel where the two pictures differ, or "" when they are the same.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return "at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

// The plot of Path as --export png --zoom fit draws it at the default area, and the reference's;
// returns the plot.
QImage ExpectFitPictureIsTheReference(const QString& Path) {
  SCOPED_TRACE(Path.toStdString());
  TCliOptions options =
      ParseCommandLine({QStringLiteral("kurvix"), QStringLiteral("--export"), QStringLiteral("png"),
                        QStringLiteral("--zoom"), QStringLiteral("fit"), Path});
  EXPECT_TRUE(options.Error.isEmpty()) << options.Error.toStdString();
  EXPECT_TRUE(options.ZoomToFit);
  const TPictureSettings settings = PictureSettingsFrom(options, TMemIniFile(QString(), QString()));
  const std::unique_ptr<TRecording> file = OpenValidRecording(Path);
  const TExtremes extremes = ScanExtremes(*file, static_cast<int32_t>(file->FirstSignalSample()));
  const TPageSizes page = PicturePage(*file, settings);
  // The whole recording in the area's width, with no scroll bar under it.
  EXPECT_EQ(page.PlotWidth, settings.AreaWidth);
  EXPECT_EQ(page.PlotHeight, settings.AreaHeight);
  const TRecordingPictures pictures = SettingsPictures(*file, extremes, settings);
  EXPECT_EQ(pictures.Plot.Width, page.PlotWidth);

  QImage fast(pictures.Plot.Width, pictures.Plot.Height, QImage::Format_RGB32);
  QImage naive(fast.size(), QImage::Format_RGB32);
  {
    TCanvas canvas(fast, QPoint(0, 0), settings.Style.Colors.BkGnd);
    pictures.Plot.Paint(canvas);
  }
  {
    TCanvas canvas(naive, QPoint(0, 0), settings.Style.Colors.BkGnd);
    NaiveRecordingPaint(canvas, *file, PlotGeometryOf(page), settings.Style);
  }
  EXPECT_EQ(FirstDifference(fast, naive), "");
  return fast;
}

TEST(PictureFit, TheWholeRealRecordingIsTheEverySampleReference) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1000Z/DS1054Z-B.wfm",
                           "DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm"})
    ExpectFitPictureIsTheReference(SharedData(QString::fromLatin1(name)));
}

TEST(PictureFit, AMillionSamplesAreTheEverySampleReference) {
  const uint32_t n = 1048576;
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  // Noise over a slow sine on channel 1, so every column has its own first, lowest, highest and last.
  std::vector<uint8_t> ch1 = GenerateWave(TWaveKind::Sine, n, 3, 70);
  const std::vector<uint8_t> noise = GenerateWave(TWaveKind::Noise, n, 1, 20, 7);
  for (uint32_t j = 0; j < n; ++j) ch1[j] = static_cast<uint8_t>(std::clamp(ch1[j] + noise[j] - 125, 0, 255));
  const TTestDir dir;
  ExpectFitPictureIsTheReference(dir.Write(QStringLiteral("million.wfm"),
                                           BuildWfm(f, ch1, GenerateWave(TWaveKind::Square, n, 1000, 50))));
}

// Eight analog channels, interleaved and in runs: the plot is the reference, and each channel is
// drawn in a colour of its own (the fifth to eighth in the colours beyond the presets' four).
TEST(PictureFit, EightChannelsAreTheEverySampleReferenceEachInItsColour) {
  AddCodesFamily();
  const TTestDir dir;
  for (const uint32_t lanes : {8u, 1u}) {
    SCOPED_TRACE(lanes);
    TCodesSetup s;
    s.Headed = true;
    s.Channels = 8;
    s.Samples = 40000;
    s.Lanes = lanes;
    s.Recorded.fill(true);
    const QString path = dir.Path(QStringLiteral("eight%1.bin").arg(lanes));
    // Each channel in a band of its own (24 codes, a division, apart), so that no later trace hides
    // an earlier one.
    WriteCodesFile(path, s, [](int ch, uint32_t j) {
      return uint8_t(30 + 24 * (ch - 1) + ((j / (100 * uint32_t(ch))) % 2 ? 4 : -4));
    });
    const QImage plot = ExpectFitPictureIsTheReference(path);
    const TColorScheme colors =
        PictureSettingsFrom(ParseCommandLine({QStringLiteral("kurvix"), QStringLiteral("--export"),
                                              QStringLiteral("png"), path}),
                            TMemIniFile(QString(), QString()))
            .Style.Colors;
    for (int ch = 1; ch <= 8; ++ch) {
      SCOPED_TRACE(ch);
      const QRgb want = ColorToQColor(colors.Trace(ch)).rgb();
      int seen = 0;
      for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x) seen += plot.pixel(x, y) == want;
      EXPECT_GT(seen, plot.width()) << "a trace across the plot";
    }
  }
}

TEST(PictureFit, TheCommandLineTakesFitAndStillRefusesOtherWords) {
  const TCliOptions fit =
      ParseCommandLine({QStringLiteral("kurvix"), QStringLiteral("--export"), QStringLiteral("jpg"),
                        QStringLiteral("--zoom"), QStringLiteral("fit"), QStringLiteral("a.wfm")});
  EXPECT_EQ(fit.Action, TCliAction::Run);
  EXPECT_TRUE(fit.ZoomToFit);
  EXPECT_EQ(fit.Zoom, 100);
  const TCliOptions other =
      ParseCommandLine({QStringLiteral("kurvix"), QStringLiteral("--export"), QStringLiteral("png"),
                        QStringLiteral("--zoom"), QStringLiteral("all"), QStringLiteral("a.wfm")});
  EXPECT_EQ(other.Action, TCliAction::UsageError);
  EXPECT_FALSE(other.ZoomToFit);
  EXPECT_TRUE(UsageText(QStringLiteral("kurvix")).contains(QStringLiteral("--zoom P|fit")));
}

}  // namespace
