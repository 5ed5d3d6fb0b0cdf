// Cursors A and B where one column holds many samples (Zoom to Fit of a long recording): two
// cursors on one column, or on columns so near that their names would overlap, are both drawn,
// their lines on distinct columns and their names side by side; their samples stay where they were.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <set>

#include "AppTestSupport.h"
#include "app/MeasureViews.h"
#include "app/Navigation.h"
#include "picture/OverlayLook.h"
#include "picture/PlotSamples.h"
#include "testkit/WfmWriter.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

constexpr uint32_t kSamples = 1200000;

QByteArray LongRecording() {
  TWfmFields f;
  f.noDatapoints = kSamples;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, kSamples, 3, 40),
                  GenerateWave(TWaveKind::Square, kSamples, 2, 30));
}

TColor Rgb(const QColor& c) {
  return RGB(c.red(), c.green(), c.blue());
}

struct TSpreadCase {
  const char* Name;
  double A, B;  // the cursors' samples
};

class CursorSpreadTest : public ::testing::Test, public TWindowFixture {};

TEST_F(CursorSpreadTest, CursorsOnOneColumnAtFitAreBothDrawnAndKeepTheirSamples) {
  TfmMain& w = Start();
  w.OpenRigolFile(Dir.Write(QStringLiteral("long.wfm"), LongRecording()), true);
  TRefHolder& h = *w.OpenedFiles().back();
  // Placed at zoom 100, then the whole record in the view: well over a thousand samples a column.
  w.MeasureViews().itmCursors->trigger();
  w.Navigation().actZoomToFit->trigger();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  TPlotOverlay* overlay = TPlotOverlay::Of(h);
  ASSERT_EQ(h.PaintBox->Width(), h.Scrollbox->ClientWidth());
  const int32_t width = h.PaintBox->Width();
  const double perColumn = double(kSamples) / width;
  ASSERT_GT(perColumn, 1000);
  const double mid = SampleAtX(width / 2, width, kSamples);

  const TSpreadCase cases[] = {
      {"one column", mid, mid + perColumn / 4},          {"one sample", mid, mid},
      {"B left of A", mid + perColumn / 4, mid},         {"two columns apart", mid, mid + 2 * perColumn},
      {"at the right edge", kSamples - 1, kSamples - 3}, {"at the left edge", 0, 2},
  };
  const TOverlayColors colors = OverlayColors(w.Colors().ShownColors().BkGnd);
  const QFontMetrics fm(overlay->font());
  const int flagArea = (fm.horizontalAdvance(QStringLiteral("A")) + 6) * (fm.height() + 2);
  for (const TSpreadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    overlay->MoveCursor(0, c.A);
    overlay->MoveCursor(1, c.B);
    QApplication::processEvents();
    EXPECT_EQ(*h.CursorA, std::nearbyint(c.A));
    EXPECT_EQ(*h.CursorB, std::nearbyint(c.B));
    const QImage img = h.Scrollbox->grab().toImage();
    const int h2 = img.height() / 2;
    // Each cursor's name shows whole, on its colour; each line runs down a column of its own.
    std::set<int> lineColumns[2];
    for (int k = 0; k < 2; ++k) {
      const TColor colour = Rgb(colors.Cursor[k]);
      EXPECT_GE(CountIn(img, QRect(0, 2, img.width(), fm.height() + 2), colour), flagArea / 2)
          << "the name of cursor "
          << "AB"[k];
      for (int x = 0; x < img.width(); ++x)
        if (CountIn(img, QRect(x, h2 - 20, 1, 40), colour) > 0) lineColumns[k].insert(x);
      EXPECT_FALSE(lineColumns[k].empty()) << "the line of cursor "
                                           << "AB"[k];
    }
    for (const int x : lineColumns[0]) EXPECT_EQ(lineColumns[1].count(x), 0u) << "both lines in column " << x;
  }
}

}  // namespace
