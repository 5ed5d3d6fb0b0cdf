// The time axis, the cursors, the pointer read-out and the measurements panel in the real main
// window: off at first start and absent from the settings text, their switches remembered once
// changed, cursors kept per tab through zoom and tab switches, the panel's numbers those of the
// measurement library.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <functional>

#include "AppTestSupport.h"
#include "app/MeasureViews.h"
#include "app/Navigation.h"
#include "canvas/QtColor.h"
#include "measure/MeasureText.h"
#include "measure/Measurements.h"
#include "picture/OverlayLook.h"
#include "picture/PlotSamples.h"
#include "picture/Readout.h"
#include "testkit/WfmWriter.h"
#include "view/MeasurePanel.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"
#include "widgets/ColorBox.h"

namespace {

// A sine of 20 periods on channel 1 and a square of 10 on channel 2, 12000 samples at 1 MSa/s.
QByteArray WaveRecording() {
  TWfmFields f;
  f.noDatapoints = 12000;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, 12000, 20, 80),
                  GenerateWave(TWaveKind::Square, 12000, 10, 50));
}

class MeasureViewTest : public ::testing::Test, public TWindowFixture {
 protected:
  TRefHolder& Open(const QString& path) {
    W->OpenRigolFile(path, true);
    QApplication::processEvents();
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static void Click(QAction* a) {
    a->trigger();
    Settle();
  }
};

TEST_F(MeasureViewTest, OffAtFirstStartAndTheFirstExitTextUnchanged) {
  Start();
  const QString path = Dir.Write(QStringLiteral("w.wfm"), WaveRecording());
  Open(path);
  for (QAction* a :
       {W->MeasureViews().itmTimeAxis, W->MeasureViews().itmCursors, W->MeasureViews().itmMeasurements}) {
    SCOPED_TRACE(a->text().toStdString());
    EXPECT_TRUE(a->isCheckable());
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(a->shortcut().isEmpty());
    EXPECT_TRUE(W->View1->actions().contains(a));
  }
  EXPECT_EQ(W->MeasureViews().dckMeasurements, nullptr);
  // Nothing lies over the plot while every view is off.
  EXPECT_EQ(W->OpenedFiles().back()->Scrollbox->findChild<TPlotOverlay*>(), nullptr);
  Exit();
  // The recent files' section, which opening a file adds, is the only addition.
  EXPECT_EQ(IniBytes(), kFirstExit + "[Recent]\r\nFile1=" + path.toUtf8() + "\r\n\r\n");
}

TEST_F(MeasureViewTest, SwitchesAreWrittenOnceChangedAndRestored) {
  struct {
    const char* name;
    QAction* TMeasureViews::*item;
    const char* key;
  } const cases[] = {
      {"time axis", &TMeasureViews::itmTimeAxis, "TimeAxis"},
      {"cursors", &TMeasureViews::itmCursors, "Cursors"},
      {"measurements", &TMeasureViews::itmMeasurements, "Measurements"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Click(W->MeasureViews().*c.item);
    EXPECT_TRUE((W->MeasureViews().*c.item)->isChecked());
    Exit();
    EXPECT_TRUE(IniBytes().contains(Crlf("\n[View]\n")));
    EXPECT_TRUE(IniBytes().contains(QByteArray(c.key) + "=1\r\n")) << IniBytes().toStdString();
    Start();
    EXPECT_TRUE((W->MeasureViews().*c.item)->isChecked());
    if (c.item == &TMeasureViews::itmMeasurements) {
      ASSERT_NE(W->MeasureViews().dckMeasurements, nullptr);
      EXPECT_FALSE(W->MeasureViews().dckMeasurements->isHidden());
    }
    // Turned off again: written as off, and off at the next start.
    Click(W->MeasureViews().*c.item);
    Exit();
    EXPECT_TRUE(IniBytes().contains(QByteArray(c.key) + "=0\r\n"));
    Start();
    EXPECT_FALSE((W->MeasureViews().*c.item)->isChecked());
    Exit();
  }
}

TEST_F(MeasureViewTest, CursorsKeepTheirSamplesThroughZoomAndTabSwitches) {
  Start();
  TRefHolder& first = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  TRefHolder& second = Open(Dir.Write(QStringLiteral("b.wfm"), WaveRecording()));
  ClickTab(*W, 0);
  Settle();
  Click(W->MeasureViews().itmCursors);
  ASSERT_TRUE(first.CursorA && first.CursorB);
  TPlotOverlay* overlay = TPlotOverlay::Of(first);
  // Placed at a third and two thirds of the visible part.
  EXPECT_NEAR(*overlay->ColumnOf(*first.CursorA), overlay->width() / 3, 1);
  EXPECT_NEAR(*overlay->ColumnOf(*first.CursorB), overlay->width() * 2 / 3, 1);
  overlay->MoveCursor(0, 5000);
  overlay->MoveCursor(1, 6500);

  struct {
    int zoom;
  } const zooms[] = {{300}, {2000}, {100}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.zoom);
    W->sl->setValue(z.zoom);
    Settle();
    EXPECT_EQ(*first.CursorA, 5000);
    EXPECT_EQ(*first.CursorB, 6500);
    // Drawn where the plot draws those samples.
    const int32_t want =
        int32_t(std::nearbyint(first.PaintBox->Width() * 5000.0 / 12000)) - first.PaintBox->Left();
    EXPECT_EQ(*overlay->ColumnOf(5000), want);
  }
  // The other tab has cursors of its own.
  ClickTab(*W, 1);
  Settle();
  ASSERT_TRUE(second.CursorA && second.CursorB);
  TPlotOverlay::Of(second)->MoveCursor(0, 100);
  ClickTab(*W, 0);
  Settle();
  EXPECT_EQ(*first.CursorA, 5000);
  EXPECT_EQ(*second.CursorA, 100);
}

TEST_F(MeasureViewTest, LeftPressNearACursorDragsItAndOtherPressesPassOn) {
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  Click(W->MeasureViews().itmCursors);
  TPlotOverlay* overlay = TPlotOverlay::Of(ref);
  overlay->MoveCursor(0, 3000);
  overlay->MoveCursor(1, 9000);
  QWidget* box = ref.PaintBox.data();
  const int ax = *overlay->ColumnOf(3000) + overlay->x() - box->x();
  struct {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    int x;
    bool cursorTakes;  // else it goes on to the scroll box, where a drag pans
  } const steps[] = {
      {"press away from both cursors", QEvent::MouseButtonPress, Qt::LeftButton, ax + 40, false},
      {"release", QEvent::MouseButtonRelease, Qt::LeftButton, ax + 40, false},
      {"press 3 px beside A", QEvent::MouseButtonPress, Qt::LeftButton, ax + 3, true},
      {"drag", QEvent::MouseMove, Qt::NoButton, ax + 100, true},
      {"release", QEvent::MouseButtonRelease, Qt::LeftButton, ax + 100, true},
  };
  // Notes the mouse events that reach the plot's parent, the scroll box with its pan.
  struct TArrivals : QObject {
    bool arrived = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
          e->type() == QEvent::MouseMove)
        arrived = true;
      return false;
    }
  } passedOn;
  box->parentWidget()->installEventFilter(&passedOn);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const QPointF at(s.x, 50);
    QMouseEvent e(s.type, at, box->mapToGlobal(at), s.button,
                  s.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(s.button),
                  Qt::NoModifier);
    e.setAccepted(false);
    passedOn.arrived = false;
    QApplication::sendEvent(box, &e);
    EXPECT_EQ(passedOn.arrived, !s.cursorTakes);
  }
  // A moved with the drag: 100 columns on.
  EXPECT_EQ(*overlay->ColumnOf(*ref.CursorA), *overlay->ColumnOf(3000) + 100);
  EXPECT_EQ(*ref.CursorB, 9000);
  // A right click moves the nearer cursor (B) to the pointer.
  const int bx = *overlay->ColumnOf(9000) + overlay->x() - box->x();
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(bx - 30, 40), box->mapToGlobal(QPointF(bx - 30, 40)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(box, &right);
  EXPECT_EQ(*overlay->ColumnOf(*ref.CursorB), *overlay->ColumnOf(9000) - 30);
}

TEST_F(MeasureViewTest, PanelShowsTheLibrarysNumbersForTheVisiblePartAndBetweenCursors) {
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  Click(W->MeasureViews().itmMeasurements);
  ASSERT_NE(W->MeasureViews().pnlMeasurements, nullptr);
  TPlotOverlay* overlay = TPlotOverlay::Of(ref);
  auto expectPanel = [&](TSampleRange range, const char* source) {
    const std::vector<TMeasurements> all = MeasureRecording(*ref.Recording, range);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(W->MeasureViews().pnlMeasurements->SourceText().startsWith(QString::fromUtf8(source)))
        << W->MeasureViews().pnlMeasurements->SourceText().toStdString();
    for (int c = 0; c < 2; ++c) {
      const std::vector<TMeasureLine> lines = MeasureLines(all[c]);
      EXPECT_EQ(W->MeasureViews().pnlMeasurements->ColumnCaption(c), QStringLiteral("CH%1").arg(c + 1));
      for (int r = 0; r < int(lines.size()); ++r) {
        EXPECT_EQ(W->MeasureViews().pnlMeasurements->RowCaption(r), lines[r].Caption);
        EXPECT_EQ(W->MeasureViews().pnlMeasurements->CellText(r, c), lines[r].Text)
            << lines[r].Caption.toStdString();
      }
    }
  };
  expectPanel(overlay->VisibleSamples(), "Visible part");
  // Zoomed in and scrolled: the visible part changes, and so does the panel.
  W->sl->setValue(400);
  Settle();
  ref.Scrollbox->HorzScrollBar()->setValue(ref.Scrollbox->HorzScrollBar()->maximum() / 3);
  Settle();
  const TSampleRange zoomed = overlay->VisibleSamples();
  EXPECT_LT(zoomed.Count(), 6000u);
  expectPanel(zoomed, "Visible part");
  // With cursors: the samples from A to B.
  Click(W->MeasureViews().itmCursors);
  overlay->MoveCursor(0, 7000);
  overlay->MoveCursor(1, 2000);
  Settle();
  expectPanel({2000, 7001}, "Between cursors");
}

// The last samples of a record fall on the column right of the plot box when the plot is about as
// wide as the view; scrolled to the end, the visible part still runs to the last sample, so the
// panel's minimum over a recording whose lowest samples are its last three is the strip's.
TEST_F(MeasureViewTest, VisiblePartScrolledToTheEndRunsToTheLastSample) {
  const uint32_t n = 16384;
  std::vector<uint8_t> ch1 = GenerateWave(TWaveKind::Sine, n, 8, 20);
  for (uint32_t j = n - 3; j < n; ++j) ch1[j] = 210;  // the lowest voltage of the record
  TWfmFields f;
  f.noDatapoints = n;
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("dip.wfm"), BuildWfm(f, ch1, {})));
  Click(W->MeasureViews().itmMeasurements);
  const TMeasurements whole = MeasureRecording(*ref.Recording, {0, n}).at(0);
  ASSERT_TRUE(whole.Minimum);
  EXPECT_EQ(*whole.Minimum, ref.aMin[1]);  // the strip's label
  TPlotOverlay* overlay = TPlotOverlay::Of(ref);
  struct {
    const char* name;
    std::function<void()> zoom;
  } const cases[] = {
      {"zoomed to fit", [&] { W->Navigation().actZoomToFit->trigger(); }},
      {"zoom 100", [&] { W->sl->setValue(100); }},
      {"zoom 250", [&] { W->sl->setValue(250); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.zoom();
    W->Navigation().NavigateKey(Qt::Key_End, Qt::NoModifier);
    Settle();
    ASSERT_EQ(ref.Scrollbox->HorzPosition(), ref.Scrollbox->HorzMaxPosition());
    EXPECT_EQ(overlay->VisibleSamples().Last, n);
    EXPECT_EQ(W->MeasureViews().pnlMeasurements->RowCaption(0), QStringLiteral("Min"));
    EXPECT_EQ(W->MeasureViews().pnlMeasurements->CellText(0, 0).toStdString(),
              EngValue(whole.Minimum, QStringLiteral("V")).toStdString());
  }
  // Zoomed to fit the plot is one column wider than the view, and its last samples lie right of
  // the plot box: the case the visible part used to stop short of.
  W->Navigation().actZoomToFit->trigger();
  Settle();
  EXPECT_GT(XOfSample(n - 1, ref.PaintBox->Width(), n), ref.PaintBox->Width() - 1);
}

TEST_F(MeasureViewTest, PointerReadoutInTheStatusLineOnlyWhileAViewIsOn) {
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  W->StatusBar->showMessage(QStringLiteral("before"));
  Click(W->MeasureViews().itmMeasurements);  // not a switch of the read-out
  W->MeasureViews().PlotPointerMoved(500);
  EXPECT_EQ(W->StatusText(), QStringLiteral("before"));
  Click(W->MeasureViews().itmTimeAxis);
  W->MeasureViews().PlotPointerMoved(500);
  EXPECT_EQ(W->StatusText(), PointerReadout(*ref.Recording, ref.PaintBox->Width(), 500));
  EXPECT_TRUE(W->StatusText().startsWith(QStringLiteral("t = "))) << W->StatusText().toStdString();
}

// The read-out names what lies under the pointer now: after a zoom or a scroll the same place of
// the screen shows another column, after a tab switch or a close another file or none.
TEST_F(MeasureViewTest, PointerReadoutFollowsZoomScrollTabSwitchAndClose) {
  Start();
  TRefHolder& first = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  Open(Dir.Write(QStringLiteral("b.wfm"), WaveRecording()));
  ClickTab(*W, 0);
  Settle();
  Click(W->MeasureViews().itmTimeAxis);
  auto moveTo = [&](TRefHolder& ref, int x) {
    const QPointF at(x, 50);
    QMouseEvent e(QEvent::MouseMove, at, ref.PaintBox->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(ref.PaintBox, &e);
  };
  auto readoutAt = [&](TRefHolder& ref, int x) {
    return PointerReadout(*ref.Recording, ref.PaintBox->Width(), ref.PaintBox->Left() + x).toStdString();
  };
  moveTo(first, 300);
  const std::string atZoom100 = readoutAt(first, 300);
  EXPECT_EQ(W->StatusText().toStdString(), atZoom100);

  W->sl->setValue(400);
  Settle();
  EXPECT_NE(readoutAt(first, 300), atZoom100);
  EXPECT_EQ(W->StatusText().toStdString(), readoutAt(first, 300)) << "after the zoom";
  first.Scrollbox->HorzScrollBar()->setValue(first.Scrollbox->HorzScrollBar()->maximum() / 2);
  Settle();
  EXPECT_EQ(W->StatusText().toStdString(), readoutAt(first, 300)) << "after the scroll";

  // Another tab: the first file's read-out goes; nothing is known to lie under the pointer there
  // until it moves.
  W->Navigation().actNextTab->trigger();
  Settle();
  EXPECT_TRUE(W->StatusText().isEmpty()) << W->StatusText().toStdString();
  TRefHolder& second = *W->OpenedFiles()[1];
  moveTo(second, 200);
  EXPECT_EQ(W->StatusText().toStdString(), readoutAt(second, 200));
  // Closed: no read-out of a file that is gone.
  W->actFileClose->trigger();
  Settle();
  EXPECT_TRUE(W->StatusText().isEmpty()) << W->StatusText().toStdString();

  // The pointer leaving the plot takes it away too; a hint shown meanwhile stays.
  moveTo(first, 100);
  ASSERT_FALSE(W->StatusText().isEmpty());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(first.PaintBox, &leave);
  EXPECT_TRUE(W->StatusText().isEmpty());
  moveTo(first, 100);
  W->StatusBar->showMessage(QStringLiteral("a hint"));
  W->sl->setValue(100);
  Settle();
  EXPECT_EQ(W->StatusText().toStdString(), readoutAt(first, 100)) << "the pointer still rests on the plot";
  QApplication::sendEvent(first.PaintBox, &leave);
  W->StatusBar->showMessage(QStringLiteral("a hint"));
  Click(W->MeasureViews().itmTimeAxis);
  EXPECT_EQ(W->StatusText(), QStringLiteral("a hint"));
}

// The plot as drawn, and the same part of the window with the overlay on top.
struct TPlotAndOverlay {
  QImage Plot, Shown;
};
TPlotAndOverlay GrabPlot(const TRefHolder& ref) {
  TPlotAndOverlay g;
  g.Plot = ref.PaintBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
  g.Shown = ref.Scrollbox->grab(ref.PaintBox->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  return g;
}

// Whatever the overlay draws on a light background stands out from it as on a dark one: every pixel
// of the cursors' lines and of the trigger's dotted line that differs from the plot below it.
TEST_F(MeasureViewTest, MarkersKeepTheirContrastOnTheColourPresets) {
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("a.wfm"), WaveRecording()));
  Click(W->MeasureViews().itmTimeAxis);
  Click(W->MeasureViews().itmCursors);
  TPlotOverlay* overlay = TPlotOverlay::Of(ref);
  overlay->MoveCursor(0, 3000);
  overlay->MoveCursor(1, 9000);
  struct {
    const char* name;
    QAction* preset;
  } const presets[] = {
      {"Rigol Inverted", W->actRigolInverted},
      {"Rigol Standard", W->actRigolStandard},
      {"Program Standard", W->actProgramStandard},
  };
  for (const auto& c : presets) {
    SCOPED_TRACE(c.name);
    Click(c.preset);
    const QColor bk = ColorToQColor(W->ceBkGnd->Selected());
    const TPlotAndOverlay g = GrabPlot(ref);
    ASSERT_EQ(g.Plot.size(), g.Shown.size());
    const int rulerTop = g.Shown.height() - TPlotOverlay::kRulerHeight;
    // Rows below the cursors' names and above the ruler, away from the read-out: only the lines.
    const int32_t columns[] = {*overlay->ColumnOf(3000), *overlay->ColumnOf(9000),
                               *overlay->ColumnOf(6000)};  // A, B and the trigger (t = 0)
    ASSERT_TRUE(overlay->ReadoutPlace());
    const QRect readout = overlay->ReadoutPlace()->Box;
    int marks = 0;
    for (const int32_t x : columns)
      for (int y = 30; y < rulerTop - 5; ++y) {
        if (g.Shown.pixel(x, y) == g.Plot.pixel(x, y) || g.Plot.pixel(x, y) != bk.rgb() ||
            readout.contains(x, y))
          continue;
        ++marks;
        EXPECT_GE(ContrastRatio(g.Shown.pixelColor(x, y), bk), 3.0)
            << "column " << x << " row " << y << ": " << g.Shown.pixelColor(x, y).name().toStdString();
      }
    EXPECT_GT(marks, 100);
  }
}

// The cursors' read-out goes where the traces leave room: with a trace along the bottom of the
// plot, every pixel of it stays visible except under the cursors' lines and the ruler.
TEST_F(MeasureViewTest, CursorReadoutLeavesTheTracesVisible) {
  TWfmFields f;
  f.noDatapoints = 12000;
  std::vector<uint8_t> low = GenerateWave(TWaveKind::Sine, 12000, 40, 8);
  for (uint8_t& code : low) code += 85;  // around code 210, 3.4 divisions below the middle
  Start();
  TRefHolder& ref = Open(Dir.Write(QStringLiteral("low.wfm"), BuildWfm(f, low, {})));
  Click(W->MeasureViews().itmCursors);
  TPlotOverlay* overlay = TPlotOverlay::Of(ref);
  overlay->MoveCursor(0, 3000);
  overlay->MoveCursor(1, 9000);
  Settle();
  const TPlotAndOverlay g = GrabPlot(ref);
  const QRgb trace = ColorToQColor(W->ceCh1Color->Selected()).rgb();
  const int32_t a = *overlay->ColumnOf(3000), b = *overlay->ColumnOf(9000);
  int traced = 0;
  for (int y = 0; y < g.Plot.height(); ++y)
    for (int x = 0; x < g.Plot.width(); ++x) {
      if (g.Plot.pixel(x, y) != trace || x == a || x == b) continue;
      ++traced;
      ASSERT_EQ(g.Shown.pixel(x, y), trace) << "trace hidden at " << x << ", " << y;
    }
  EXPECT_GT(traced, 1000);
  ASSERT_TRUE(overlay->ReadoutPlace());
  EXPECT_EQ(overlay->ReadoutPlace()->TracePixels, 0);
}

// The ruler and the cursors lie over the plot, not in it. (The panel takes room beside the tabs, so
// it narrows the plot area, and the picture, drawn at the plot's size as shown, follows that.)
TEST_F(MeasureViewTest, ExportedPictureLeavesTheViewsOut) {
  Start();
  const QString path = Dir.Write(QStringLiteral("a.wfm"), WaveRecording());
  Open(path);
  const QString png = Dir.Path(QStringLiteral("a.png"));
  W->Exports().SaveRefAsJPG(0);
  const QByteArray without = ReadAll(png);
  ASSERT_FALSE(without.isEmpty());
  Click(W->MeasureViews().itmTimeAxis);
  Click(W->MeasureViews().itmCursors);
  W->Exports().SaveRefAsJPG(0);
  EXPECT_EQ(ReadAll(png), without);
}

}  // namespace
