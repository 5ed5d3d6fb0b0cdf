// The command line's pictures at --zoom fit: the whole recording in the plot area's width, pixel for
// pixel what the every-sample reference draws there, on real recordings and a long generated one.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "app/PictureModes.h"
#include "cli/CommandLine.h"
#include "platform/IniFile.h"
#include "recording/Recording.h"
#include "support/TestFiles.h"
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

// The plot of Path as --export png --zoom fit draws it at the default area, and the reference's.
void ExpectFitPictureIsTheReference(const QString& Path) {
  SCOPED_TRACE(Path.toStdString());
  TCliOptions options =
      ParseCommandLine({QStringLiteral("kurvix"), QStringLiteral("--export"), QStringLiteral("png"),
                        QStringLiteral("--zoom"), QStringLiteral("fit"), Path});
  ASSERT_TRUE(options.Error.isEmpty()) << options.Error.toStdString();
  ASSERT_TRUE(options.ZoomToFit);
  const TPictureSettings settings = PictureSettingsFrom(options, TMemIniFile(QString(), QString()));
  const std::unique_ptr<TRecording> file = OpenValidRecording(Path);
  const TExtremes extremes = ScanExtremes(*file, static_cast<int32_t>(file->FirstSignalSample()));
  const TPageSizes page = PicturePage(*file, settings);
  // The whole recording in the area's width, with no scroll bar under it.
  ASSERT_EQ(page.PlotWidth, settings.AreaWidth);
  EXPECT_EQ(page.PlotHeight, settings.AreaHeight);
  const TRecordingPictures pictures = SettingsPictures(*file, extremes, settings);
  ASSERT_EQ(pictures.Plot.Width, page.PlotWidth);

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
