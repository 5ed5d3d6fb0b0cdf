// A record shorter than the view: at zoom 100 its plot ends before the view does. The room right of
// the last sample follows the colour preset as the plot does, its background with the grid's level
// lines, and the time ruler runs on under it, before the summary of a long recording is ready and
// after.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "AppTestSupport.h"
#include "app/MeasureViews.h"
#include "canvas/QtColor.h"
#include "picture/OverlayLook.h"
#include "testkit/Ds1000zWriter.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

// Four channels of 300,000 samples at 1 GSa/s and 1 ms/div: the record spans 0.3 ms of the 12 ms
// a view shows at zoom 100, and its 1.2 million samples make the window build a summary.
QByteArray ShortFourChannelRecording() {
  TDs1000zFields z;
  z.timeScalePicoseconds = 1000000000;
  for (int i = 0; i < 4; ++i) z.ch[i] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f};
  const uint32_t n = 300000;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int c = 0; c < 4; ++c) {
    codes[c].resize(n);
    for (uint32_t j = 0; j < n; ++j) codes[c][j] = uint8_t(60 + 40 * c + (j / 997 + c) % 30);
  }
  return BuildDs1000z(z, codes, n);
}

struct TPastEndCase {
  const char* Name;
  QAction* TfmMain::*Preset;
  bool TimeAxis;
};

void PrintTo(const TPastEndCase& c, std::ostream* os) {
  *os << c.Name;
}

class PlotPastEndTest : public ::testing::TestWithParam<TPastEndCase>, public TWindowFixture {};

// Checks the view's columns from the plot's end to the view's: each pixel is the preset's
// background or grid colour, and each level row of the grid holds grid pixels; with the time axis,
// the ruler's top line runs through them.
void ExpectPastEndFollowsThePreset(TfmMain& w, TRefHolder& h, bool timeAxis, const char* when) {
  SCOPED_TRACE(when);
  const QImage img = h.Scrollbox->grab().toImage();
  const TColorScheme c = w.Colors().ShownColors();
  const int32_t end = h.PaintBox->Width() - h.PaintBox->Left();
  const int height = h.Scrollbox->ClientHeight();
  ASSERT_LT(end + 20, img.width()) << "the plot fills the view";
  const int ruler = timeAxis ? height - TPlotOverlay::kRulerHeight : height;
  const int hr = h.PaintBox->Height() / 8;
  int wrong = 0;
  for (int y = 0; y < ruler; ++y) {
    int grid = 0;
    for (int x = end; x < img.width(); ++x) {
      const TColor p = PixelColor(img, x, y);
      grid += p == c.GridLines;
      wrong += p != c.BkGnd && p != c.GridLines;
    }
    const bool levelRow = y > 0 && y % hr == 0 && y / hr <= 7;
    if (levelRow)
      EXPECT_GT(grid, (img.width() - end) / 4) << "level row " << y;
    else
      EXPECT_EQ(grid, 0) << "row " << y;
  }
  EXPECT_EQ(wrong, 0) << "pixels past the end that are neither background nor grid";
  if (timeAxis) {
    const QColor q = OverlayColors(c.BkGnd).RulerTick;
    const TColor tick = RGB(q.red(), q.green(), q.blue());
    EXPECT_EQ(CountIn(img, QRect(end, ruler, img.width() - end, 1), tick), img.width() - end);
  }
}

TEST_P(PlotPastEndTest, TheRoomRightOfTheLastSampleShowsTheBackgroundGridAndRuler) {
  const TPastEndCase& p = GetParam();
  const QString path = Dir.Write(QStringLiteral("short.wfm"), ShortFourChannelRecording());
  TfmMain& w = Start();
  (w.*p.Preset)->trigger();
  if (p.TimeAxis) w.MeasureViews().itmTimeAxis->trigger();
  w.OpenRigolFile(path, true);
  TRefHolder& h = *w.OpenedFiles().back();
  ASSERT_NE(h.SummaryTask(), nullptr);
  // The views follow the new tab at once (the window has them do so once its loop turns), while
  // the plot is still drawn from the samples: the summary is handed over on this thread's loop.
  w.MeasureViews().UpdateViews();
  ASSERT_EQ(h.Summary(), nullptr);
  ExpectPastEndFollowsThePreset(w, h, p.TimeAxis, "before the summary");
  QElapsedTimer t;
  t.start();
  while (!h.Summary() && t.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_NE(h.Summary(), nullptr);
  ExpectPastEndFollowsThePreset(w, h, p.TimeAxis, "after the summary");
}

INSTANTIATE_TEST_SUITE_P(Presets, PlotPastEndTest,
                         ::testing::Values(TPastEndCase{"Light", &TfmMain::actRigolInverted, false},
                                           TPastEndCase{"LightRuler", &TfmMain::actRigolInverted, true},
                                           TPastEndCase{"Dark", &TfmMain::actRigolStandard, false},
                                           TPastEndCase{"DarkRuler", &TfmMain::actRigolStandard, true},
                                           TPastEndCase{"Program", &TfmMain::actProgramStandard, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
