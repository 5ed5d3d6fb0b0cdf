// Moving around in the real main window: Ctrl + wheel around the pointer, Zoom to Fit and Actual
// Size, the scroll keys on the plot and the tabs, dragging the plot, the tab keys, the recent files
// and the shortcuts the menus show.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <cmath>

#include "AppTestSupport.h"
#include "app/MeasureViews.h"
#include "app/Navigation.h"
#include "app/RecentFiles.h"
#include "app/RecentMenu.h"
#include "geometry/Zoom.h"
#include "measure/MeasureText.h"
#include "measure/Measurements.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "testkit/WfmWriter.h"
#include "view/MeasurePanel.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"

namespace {

// N samples of both channels at 1 MSa/s and 1 ms/div: 12000 fill a view 1000 px wide at zoom 100,
// so the plot is N / 12 px wide there.
QByteArray Recording(uint32_t n) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, std::vector<uint8_t>(n, 125), std::vector<uint8_t>(n, 75));
}

class NavigateTest : public ::testing::Test, public TWindowFixture {
 protected:
  TRefHolder& Open(const QString& name, uint32_t n) {
    W->OpenRigolFile(Dir.Write(name, Recording(n)), true);
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }

  // The selected tab's scroll box made 1000 px wide, as the window's plots are measured here.
  void ViewWidth1000(TRefHolder& h) {
    for (int tries = 0; tries < 3 && h.Scrollbox->Width() != 1000; ++tries) {
      W->resize(W->width() + 1000 - h.Scrollbox->Width(), W->height());
      QApplication::processEvents();
    }
    ASSERT_EQ(h.Scrollbox->Width(), 1000);
  }

  static void CtrlWheel(TRefHolder& h, int pointerX, int angleY) {
    const QPointF pos(pointerX, h.PaintBox->height() / 2.0);
    QWheelEvent ev(pos, h.PaintBox->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(h.PaintBox, &ev);
  }

  static void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
  }

  static void Mouse(QWidget* target, QEvent::Type type, int x, Qt::MouseButton button,
                    Qt::MouseButtons held) {
    const QPointF at(x, 40);
    QMouseEvent ev(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &ev);
  }
};

// ---------------------------------------------------------------------------------------------
// Ctrl + wheel

TEST_F(NavigateTest, CtrlWheelZoomsByTheWheelStepsAndKeepsThePlaceUnderThePointer) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);  // 87381 px at zoom 100
  ViewWidth1000(h);
  const struct {
    const char* Name;
    int Zoom, Position, Pointer, Delta;
    int32_t ClampedTo;  // -1: the place under the pointer stays there
  } cases[] = {
      {"in, pointer in the middle", 100, 40000, 500, -120, -1},
      {"in, pointer at the left edge", 100, 40000, 0, -120, -1},
      {"in, pointer at the right edge", 100, 40000, 999, -120, -1},
      {"out", 100, 40000, 250, 120, -1},
      {"in at deep zoom", 3000, 1300000, 700, -120, -1},
      {"out at deep zoom", 4000, 2000000, 100, 120, -1},
      {"in from the smallest zoom", 10, 5000, 800, -120, -1},
      {"three notches in one event", 200, 80000, 400, -360, -1},
      {"out near the start", 100, 30, 900, 120, 0},
      {"out near the end", 100, 2147483647, 100, 120, -2},  // -2: the end of the new plot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    w.sl->setValue(c.Zoom);
    h.Scrollbox->SetHorzPosition(c.Position);
    const int32_t start = h.Scrollbox->HorzPosition();  // the end for the largest position
    const int32_t oldWidth = h.PaintBox->Width();
    int expectedZoom = c.Zoom;
    for (int k = 0; k < std::abs(c.Delta) / 120; ++k)
      expectedZoom = std::min(kZoomMax, WheelZoomPosition(expectedZoom, WheelDirection(c.Delta)));
    CtrlWheel(h, c.Pointer, c.Delta);
    EXPECT_EQ(w.sl->value(), expectedZoom);
    EXPECT_EQ(h.SliderPos, expectedZoom);
    const int32_t newWidth = h.PaintBox->Width();
    EXPECT_EQ(newWidth, ZoomedWidth(h.PaintBox->UnzoomedWidth(), expectedZoom, 1000));
    const int32_t pos = h.Scrollbox->HorzPosition();
    if (c.ClampedTo == 0) {
      EXPECT_EQ(pos, 0);
    } else if (c.ClampedTo == -2) {
      EXPECT_EQ(pos, newWidth - 1000);
    } else {
      // The centre of the pointer's column before lies in the pointer's column after.
      const long double place = static_cast<long double>(start + c.Pointer) * newWidth / oldWidth;
      EXPECT_LE(std::fabs(place - (pos + c.Pointer)), 0.5L) << "position " << pos;
    }
  }
}

TEST_F(NavigateTest, ThePlainWheelStillKeepsTheLeftEdge) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);
  ViewWidth1000(h);
  h.Scrollbox->SetHorzPosition(40000);
  const QPointF pos(700, 50);
  QWheelEvent ev(pos, h.PaintBox->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.PaintBox, &ev);
  EXPECT_EQ(w.sl->value(), 110);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), 40000);
}

// ---------------------------------------------------------------------------------------------
// Fit and actual size

TEST_F(NavigateTest, ZoomToFitShowsTheWholeRecordingAndActualSizeReturnsTo100) {
  TfmMain& w = Start();
  // The plot's width at zoom 100 follows the view's width when the file was opened: the expected
  // zoom is worked out from the rule, and checked to lie on the right side of 100.
  const struct {
    const char* Name;
    uint32_t Samples;
    int Below, Above;  // the fit lies in Below .. Above
  } cases[] = {
      {"shorter than the view: zoomed in", 3000, 101, 4000},
      {"longer than the view: zoomed out", 30000, 11, 99},
      {"too long even at the smallest zoom", 1048576, 10, 10},
      {"so short that the largest zoom fits", 60, 4000, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRefHolder& h = Open(QString::fromLatin1(c.Name) + QStringLiteral(".wfm"), c.Samples);
    ViewWidth1000(h);
    w.sl->setValue(250);
    h.Scrollbox->SetHorzPosition(h.Scrollbox->HorzMaxPosition() / 2);
    w.Navigation().actZoomToFit->trigger();
    const int fit = w.sl->value();
    EXPECT_GE(fit, c.Below);
    EXPECT_LE(fit, c.Above);
    EXPECT_EQ(h.SliderPos, fit);
    // The largest zoom whose width fits the view.
    const int32_t tag = h.PaintBox->UnzoomedWidth();
    if (fit > kZoomMin) {
      EXPECT_LE(ZoomedWidth(tag, fit, 0), 1000);
    }
    if (fit < kZoomMax) {
      EXPECT_GT(ZoomedWidth(tag, fit + 1, 0), 1000);
    }
    EXPECT_EQ(h.Scrollbox->HorzPosition(), 0);
    if (ZoomedWidth(tag, kZoomMax, 0) < 1000) {
      // Narrower than the view even at the largest zoom: that zoom, as the slider gives it.
      EXPECT_EQ(h.PaintBox->Width(), ZoomedWidth(tag, fit, 1000));
    } else {
      // The whole recording exactly in the view, the slider's range or not: no scroll bar.
      EXPECT_EQ(h.PaintBox->Width(), 1000);
      EXPECT_FALSE(h.Scrollbox->HorzScrollBarVisible());
    }
    w.Navigation().actActualSize->trigger();
    EXPECT_EQ(w.sl->value(), 100);
    EXPECT_EQ(h.PaintBox->Width(), ZoomedWidth(h.PaintBox->UnzoomedWidth(), 100, 1000));
  }
}

// ---------------------------------------------------------------------------------------------
// Keys and dragging

TEST_F(NavigateTest, ScrollKeysOnThePlotAndOnTheTabsMoveByTheStatedAmounts) {
  TfmMain& w = Start();
  TRefHolder& other = Open(QStringLiteral("other.wfm"), 24000);
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);  // 87381 px
  ViewWidth1000(h);
  const int32_t max = h.PaintBox->Width() - 1000;
  const struct {
    int Key;
    Qt::KeyboardModifiers Mods;
    int32_t From, To;
  } cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 40000, 40100},
      {Qt::Key_Left, Qt::NoModifier, 40000, 39900},
      {Qt::Key_PageDown, Qt::NoModifier, 40000, 41000},
      {Qt::Key_PageUp, Qt::NoModifier, 40000, 39000},
      {Qt::Key_Home, Qt::NoModifier, 40000, 0},
      {Qt::Key_End, Qt::NoModifier, 40000, max},
      {Qt::Key_Left, Qt::NoModifier, 50, 0},
      {Qt::Key_PageDown, Qt::NoModifier, max - 10, max},
      {Qt::Key_Right, Qt::KeypadModifier, 40000, 40100},
  };
  for (QWidget* target :
       {static_cast<QWidget*>(h.Scrollbox.data()), static_cast<QWidget*>(w.PageControl1->tabBar())}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << target->metaObject()->className() << " key " << c.Key);
      h.Scrollbox->SetHorzPosition(c.From);
      Key(target, c.Key, c.Mods);
      EXPECT_EQ(h.Scrollbox->HorzPosition(), c.To);
      // The tab stays: arrows on the tab bar scroll instead of switching.
      EXPECT_EQ(w.PageControl1->currentIndex(), 1);
      EXPECT_EQ(w.ActiveFile(), h.Recording.get());
    }
  }
  // Plus and minus zoom a wheel step around the centre of the view.
  w.sl->setValue(100);
  h.Scrollbox->SetHorzPosition(40000);
  Key(h.Scrollbox, Qt::Key_Plus, Qt::ShiftModifier);
  EXPECT_EQ(w.sl->value(), 110);
  EXPECT_LE(std::fabs(40500.0L * h.PaintBox->Width() / ZoomedWidth(h.PaintBox->UnzoomedWidth(), 100, 1000) -
                      (h.Scrollbox->HorzPosition() + 500)),
            0.5L);
  Key(h.Scrollbox, Qt::Key_Minus);
  EXPECT_EQ(w.sl->value(), 99);
  (void)other;
}

TEST_F(NavigateTest, DraggingThePlotScrollsWithThePointer) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);
  ViewWidth1000(h);
  for (int zoom : {10, 100, 4000}) {
    SCOPED_TRACE(zoom);
    w.sl->setValue(zoom);
    h.Scrollbox->SetHorzPosition(h.Scrollbox->HorzMaxPosition() / 2);
    const int32_t start = h.Scrollbox->HorzPosition();
    Mouse(h.PaintBox, QEvent::MouseButtonPress, 600, Qt::LeftButton, Qt::LeftButton);
    Mouse(h.PaintBox, QEvent::MouseMove, 400, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(h.Scrollbox->HorzPosition(), start + 200);
    Mouse(h.PaintBox, QEvent::MouseMove, 750, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(h.Scrollbox->HorzPosition(), start - 150);
    Mouse(h.PaintBox, QEvent::MouseButtonRelease, 750, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.sl->value(), zoom);  // panning never zooms
  }
}

TEST_F(NavigateTest, TabKeysSwitchAsAClickDoesAndCloseSelectsTheNeighbour) {
  TfmMain& w = Start();
  TRefHolder& a = Open(QStringLiteral("a.wfm"), 12000);
  TRefHolder& b = Open(QStringLiteral("b.wfm"), 24000);
  TRefHolder& c = Open(QStringLiteral("c.wfm"), 36000);
  w.sl->setValue(300);  // c's zoom
  ClickTab(w, 0);
  w.sl->setValue(40);  // a's zoom
  ClickTab(w, 1);
  ASSERT_EQ(w.sl->value(), 100);
  const struct {
    QAction* Action;
    int Index;
    int Zoom;
    const TRefHolder* Ref;
  } steps[] = {
      {w.Navigation().actNextTab, 2, 300, &c},
      {w.Navigation().actNextTab, 0, 40, &a},  // round to the first
      {w.Navigation().actPreviousTab, 2, 300, &c},
      {w.Navigation().actPreviousTab, 1, 100, &b},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Index);
    s.Action->trigger();
    EXPECT_EQ(w.PageControl1->currentIndex(), s.Index);
    EXPECT_EQ(w.sl->value(), s.Zoom);
    EXPECT_EQ(w.ActiveFile(), s.Ref->Recording.get());
    // The tab's own plot width was kept, not recomputed from the slider.
    EXPECT_EQ(s.Ref->SliderPos, s.Zoom);
  }
  // Ctrl+W is the close command: the next tab becomes active with its zoom.
  w.actFileClose->trigger();
  ASSERT_EQ(w.PageControl1->count(), 2);
  EXPECT_EQ(w.ActiveFile(), w.OpenedFiles()[1]->Recording.get());
  EXPECT_EQ(w.sl->value(), 300);
}

// ---------------------------------------------------------------------------------------------
// Below the slider's range, down to fit

TEST_F(NavigateTest, ZoomOutGoesOnBelowTheSliderDownToFitAndZoomInComesBack) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);
  ViewWidth1000(h);
  h.PaintBox->SetUnzoomedWidth(87381);  // as opened in a view 1000 px wide: fit is 1.14 %
  const int32_t tag = h.PaintBox->UnzoomedWidth();
  w.sl->setValue(kZoomMin);
  h.Scrollbox->SetHorzPosition(3000);
  // The key steps out around the view's centre, Ctrl + wheel around the pointer.
  Key(h.Scrollbox, Qt::Key_Minus);
  EXPECT_EQ(h.ZoomKind, TZoomKind::Below);
  EXPECT_EQ(h.PaintBox->Width(), 7864);  // 9 %
  EXPECT_EQ(w.sl->value(), kZoomMin);
  EXPECT_EQ(h.SliderPos, kZoomMin);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("9%"));  // 8.99967 to three digits
  int32_t previous = h.PaintBox->Width();
  for (int notch = 0; notch < 40 && h.ZoomKind != TZoomKind::Fit; ++notch) {
    SCOPED_TRACE(notch);
    const int32_t start = h.Scrollbox->HorzPosition();
    CtrlWheel(h, 300, 120);
    const int32_t width = h.PaintBox->Width();
    ASSERT_LT(width, previous);
    ASSERT_GE(width, 1000);
    EXPECT_EQ(w.sl->value(), kZoomMin);  // resting at its left end
    // The place under the pointer stays there, as above the slider's range.
    if (h.Scrollbox->HorzPosition() > 0 && h.Scrollbox->HorzPosition() < h.Scrollbox->HorzMaxPosition()) {
      const long double place = static_cast<long double>(start + 300) * width / previous;
      EXPECT_LE(std::fabs(place - (h.Scrollbox->HorzPosition() + 300)), 0.5L);
    }
    previous = width;
  }
  ASSERT_EQ(h.ZoomKind, TZoomKind::Fit);
  EXPECT_EQ(h.PaintBox->Width(), 1000);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), 0);
  EXPECT_FALSE(h.Scrollbox->HorzScrollBarVisible());
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("1.14%"));  // 100000 / 87381
  // Out from fit: nothing moves.
  w.Navigation().actZoomOut->trigger();
  EXPECT_EQ(h.PaintBox->Width(), 1000);
  EXPECT_EQ(h.ZoomKind, TZoomKind::Fit);
  // In: a tenth per step from the zoom shown, back to the slider's smallest position.
  w.Navigation().actZoomIn->trigger();
  EXPECT_EQ(h.ZoomKind, TZoomKind::Below);
  EXPECT_NEAR(h.PaintBox->Width(), 1100, 1);  // a tenth more than fit's 1000
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("1.26%"));
  for (int step = 0; step < 40 && h.ZoomKind != TZoomKind::Slider; ++step) Key(h.Scrollbox, Qt::Key_Plus);
  EXPECT_EQ(h.ZoomKind, TZoomKind::Slider);
  EXPECT_EQ(w.sl->value(), kZoomMin);
  EXPECT_EQ(h.PaintBox->Width(), ZoomedWidth(tag, kZoomMin, 1000));
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("10%"));
  // The plain wheel stays within the slider's range, as it always did.
  const QPointF at(500, 50);
  QWheelEvent away(at, h.PaintBox->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.PaintBox, &away);
  EXPECT_EQ(h.ZoomKind, TZoomKind::Slider);
  EXPECT_EQ(h.PaintBox->Width(), ZoomedWidth(tag, kZoomMin, 1000));
}

TEST_F(NavigateTest, FitAndZoomsBelowTheSliderSurviveTabSwitchesAndFollowTheViewsWidth) {
  TfmMain& w = Start();
  TRefHolder& a = Open(QStringLiteral("a.wfm"), 1048576);
  ViewWidth1000(a);
  a.PaintBox->SetUnzoomedWidth(87381);  // as opened in a view 1000 px wide
  w.Navigation().actZoomToFit->trigger();
  TRefHolder& b = Open(QStringLiteral("b.wfm"), 1048576);
  b.PaintBox->SetUnzoomedWidth(87381);
  w.sl->setValue(250);
  w.Navigation().ZoomAround(TZoomState{TZoomKind::Below, kZoomMin, 5.0}, 0);
  ASSERT_EQ(b.ZoomKind, TZoomKind::Below);
  const int32_t widthB = b.PaintBox->Width();
  EXPECT_EQ(widthB, 4369);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("5%"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickTab(w, 0);
    EXPECT_EQ(a.ZoomKind, TZoomKind::Fit);
    EXPECT_EQ(a.PaintBox->Width(), a.Scrollbox->ClientWidth());
    EXPECT_EQ(w.sl->value(), kZoomMin);
    EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("1.14%"));
    ClickTab(w, 1);
    EXPECT_EQ(b.ZoomKind, TZoomKind::Below);
    EXPECT_EQ(b.PaintBox->Width(), widthB);
    EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("5%"));
  }
  // A narrower window: the fit stays the view's width, on the shown tab and on the hidden one once
  // it shows; the zoom below the slider keeps its width.
  ClickTab(w, 0);
  w.resize(w.width() - 200, w.height());
  QApplication::processEvents();
  ASSERT_EQ(a.Scrollbox->ClientWidth(), 800);
  EXPECT_EQ(a.PaintBox->Width(), 800);
  EXPECT_FALSE(a.Scrollbox->HorzScrollBarVisible());
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("0.916%"));  // 80000 / 87381
  ClickTab(w, 1);
  QApplication::processEvents();
  EXPECT_EQ(b.PaintBox->Width(), widthB);
  // Wider than the zoom below the slider shows: it becomes fit.
  w.resize(w.width() + 4000, w.height());
  QApplication::processEvents();
  EXPECT_EQ(b.ZoomKind, TZoomKind::Fit);
  EXPECT_EQ(b.PaintBox->Width(), b.Scrollbox->ClientWidth());
  // The slider moved by the user leaves fit for its own position.
  w.sl->setValue(20);
  EXPECT_EQ(b.ZoomKind, TZoomKind::Slider);
  EXPECT_EQ(b.PaintBox->Width(), ZoomedWidth(b.PaintBox->UnzoomedWidth(), 20, b.Scrollbox->Width()));
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("20%"));
}

TEST_F(NavigateTest, AZoomAroundAPositionBeyondTheSliderTakesTheSlidersEnd) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);
  ViewWidth1000(h);
  const struct { int32_t Asked, Taken; } cases[] = {{5000, kZoomMax}, {3, kZoomMin}, {250, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Asked);
    w.sl->setValue(100);
    w.Navigation().ZoomAround(c.Asked, 500);
    EXPECT_EQ(w.sl->value(), c.Taken);
    EXPECT_EQ(h.SliderPos, c.Taken);
    EXPECT_EQ(h.PaintBox->Width(), ZoomedWidth(h.PaintBox->UnzoomedWidth(), c.Taken, 1000));
  }
}

TEST_F(NavigateTest, ClosingATabShowsTheZoomOfTheOneSelectedThen) {
  TfmMain& w = Start();
  TRefHolder& a = Open(QStringLiteral("a.wfm"), 1048576);
  ViewWidth1000(a);
  a.PaintBox->SetUnzoomedWidth(87381);  // as opened in a view 1000 px wide
  w.Navigation().actZoomToFit->trigger();
  Open(QStringLiteral("b.wfm"), 1048576);
  w.sl->setValue(250);
  ASSERT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("250%"));
  w.actFileClose->trigger();
  ASSERT_EQ(w.ActiveFile(), a.Recording.get());
  EXPECT_EQ(w.sl->value(), kZoomMin);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("1.14%"));
}

TEST_F(NavigateTest, AtFitTheOverlayAndThePanelCoverTheWholeRecording) {
  TfmMain& w = Start();
  const uint32_t n = 1048576;
  TRefHolder& h = Open(QStringLiteral("long.wfm"), n);
  ViewWidth1000(h);
  w.MeasureViews().itmTimeAxis->trigger();
  w.MeasureViews().itmMeasurements->trigger();
  w.Navigation().actZoomToFit->trigger();
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  TPlotOverlay* overlay = TPlotOverlay::Of(h);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->VisibleSamples(), (TSampleRange{0, n}));
  double t0 = 0, t1 = 0;
  ASSERT_TRUE(overlay->VisibleTimes(t0, t1));
  EXPECT_NEAR(t1 - t0, n * 1e-6, 1e-9);  // 1 MSa/s
  // The panel measures all of it.
  const std::vector<TMeasurements> all = MeasureRecording(*h.Recording, {0, n});
  ASSERT_NE(w.MeasureViews().pnlMeasurements, nullptr);
  const std::vector<TMeasureLine> lines = MeasureLines(all[0]);
  for (int r = 0; r < int(lines.size()); ++r)
    EXPECT_EQ(w.MeasureViews().pnlMeasurements->CellText(r, 0), lines[r].Text)
        << lines[r].Caption.toStdString();
  // The panel took room from the view: the plot is still exactly the view, and a cursor on the
  // middle sample stands in its middle column.
  EXPECT_EQ(h.PaintBox->Width(), h.Scrollbox->ClientWidth());
  w.MeasureViews().itmCursors->trigger();
  overlay->MoveCursor(1, n / 2);
  EXPECT_EQ(overlay->ColumnOf(*h.CursorB), std::optional<int32_t>(h.PaintBox->Width() / 2));
}

// ---------------------------------------------------------------------------------------------
// Scrolling with the wheel and the touchpad

TEST_F(NavigateTest, SidewaysTurnsAndShiftWithTheWheelScrollThePlot) {
  TfmMain& w = Start();
  TRefHolder& h = Open(QStringLiteral("long.wfm"), 1048576);
  ViewWidth1000(h);
  const struct {
    const char* Name;
    QPoint Angle, Pixels;
    Qt::KeyboardModifiers Mods;
    bool OverBar;
    int32_t Moved;  // -1000000: zoomed instead
  } cases[] = {
      {"sideways notch to the right", {-120, 0}, {}, Qt::NoModifier, false, 100},
      {"sideways notch to the left", {120, 0}, {}, Qt::NoModifier, false, -100},
      {"mostly sideways", {-120, 30}, {}, Qt::NoModifier, false, 100},
      {"touchpad: its pixels", {-24, 3}, {-37, 4}, Qt::NoModifier, false, 37},
      {"Shift and the wheel towards the user", {0, -120}, {}, Qt::ShiftModifier, false, 100},
      {"Shift and the wheel away", {0, 240}, {}, Qt::ShiftModifier, false, -200},
      {"sideways over the scroll bar", {-120, 0}, {}, Qt::NoModifier, true, 100},
      {"Ctrl and Shift zoom", {0, -120}, {}, Qt::ControlModifier | Qt::ShiftModifier, false, -1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    w.sl->setValue(100);
    h.Scrollbox->SetHorzPosition(40000);
    QWidget* target = c.OverBar ? static_cast<QWidget*>(h.Scrollbox->HorzScrollBar()) : h.PaintBox.data();
    const QPointF at(300, 5);
    QWheelEvent ev(at, target->mapToGlobal(at), c.Pixels, c.Angle, Qt::NoButton, c.Mods, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(target, &ev);
    if (c.Moved == -1000000) {
      EXPECT_EQ(w.sl->value(), 110);
      continue;
    }
    EXPECT_EQ(h.Scrollbox->HorzPosition(), 40000 + c.Moved);
    EXPECT_EQ(w.sl->value(), 100) << "scrolling never zooms";
  }
  // At the ends the plot stays within its range.
  h.Scrollbox->SetHorzPosition(20);
  QWheelEvent left(QPointF(300, 5), h.PaintBox->mapToGlobal(QPointF(300, 5)), QPoint(), QPoint(120, 0),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.PaintBox, &left);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), 0);
}

// ---------------------------------------------------------------------------------------------
// Menus, label, tooltips

TEST_F(NavigateTest, MenuItemsShowTheirShortcuts) {
  TfmMain& w = Start();
  const struct {
    QMenu* Menu;
    const char* Action;
    const char* Keys;
  } cases[] = {
      {w.File1, "actFileOpenMultiple", "Ctrl+O"},
      {w.File1, "actFileClose", "Ctrl+W"},
      {w.File1, "FileExit", "Ctrl+Q"},
      {w.View1, "actZoomIn", "Ctrl++"},
      {w.View1, "actZoomOut", "Ctrl+-"},
      {w.View1, "actZoomToFit", "Ctrl+F"},
      {w.View1, "actActualSize", "Ctrl+0"},
      {w.View1, "actNextTab", "Ctrl+Tab"},
      {w.View1, "actPreviousTab", "Ctrl+Shift+Tab"},
      {w.About1, "aAbout", "F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    QAction* found = nullptr;
    for (QAction* a : c.Menu->actions())
      if (a->objectName() == QLatin1String(c.Action)) found = a;
    ASSERT_NE(found, nullptr) << "not on its menu";
    EXPECT_EQ(found->shortcut().toString(QKeySequence::PortableText).toStdString(), c.Keys);
  }
  // Open Recent sits under Open.
  const QList<QAction*> file = w.File1->actions();
  ASSERT_GE(file.size(), 3);
  EXPECT_EQ(file[1]->menu(), w.Recent().itmOpenRecent);
}

TEST_F(NavigateTest, TheZoomLabelFollowsTheSliderAndTabsShowTheirFullPath) {
  TfmMain& w = Start();
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("100%"));
  w.sl->setValue(4000);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("4000%"));
  w.sl->setValue(100);
  Open(QStringLiteral("a.wfm"), 12000);
  Open(QStringLiteral("b.wfm"), 12000);
  EXPECT_EQ(w.PageControl1->tabToolTip(0), Dir.Path(QStringLiteral("a.wfm")));
  EXPECT_EQ(w.PageControl1->tabToolTip(1), Dir.Path(QStringLiteral("b.wfm")));
  ClickTab(w, 0);
  w.sl->setValue(250);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("250%"));
  ClickTab(w, 1);
  EXPECT_EQ(w.Navigation().lblZoom->text(), QStringLiteral("100%"));
}

// ---------------------------------------------------------------------------------------------
// Recent files

TEST_F(NavigateTest, RecentFilesAreNewestFirstWithoutRepeatsAndAtMostTen) {
  TfmMain& w = Start();
  QStringList paths;
  for (int i = 0; i < 12; ++i) paths << Dir.Write(QStringLiteral("r%1.wfm").arg(i), Recording(1200));
  const struct {
    const char* Name;
    std::vector<int> Opened;    // in order
    std::vector<int> Expected;  // the list after, newest first
  } cases[] = {
      {"newest first", {0, 1, 2}, {2, 1, 0}},
      {"an opened one moves to the front", {0}, {0, 2, 1}},
      {"ten at most", {3, 4, 5, 6, 7, 8, 9, 10, 11}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 0}},
      {"the oldest fell off and comes back", {1}, {1, 11, 10, 9, 8, 7, 6, 5, 4, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int i : c.Opened) w.OpenRigolFiles({paths[i]});
    QStringList expected;
    for (int i : c.Expected) expected << paths[i];
    EXPECT_EQ(w.Recent().Files(), expected);
  }
  // The menu lists them in that order, numbered, and ends with the item that clears them.
  Q_EMIT w.Recent().itmOpenRecent->aboutToShow();
  const QList<QAction*> items = w.Recent().itmOpenRecent->actions();
  ASSERT_EQ(items.size(), 12);
  EXPECT_TRUE(items[10]->isSeparator());
  EXPECT_EQ(items[11], w.Recent().itmClearRecent);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + paths[1]);
  EXPECT_EQ(items[9]->text(), QStringLiteral("&0 ") + paths[3]);
  // Choosing one opens it in a new tab.
  const int tabs = w.PageControl1->count();
  items[4]->trigger();
  EXPECT_EQ(w.PageControl1->count(), tabs + 1);
  EXPECT_EQ(w.Recent().Files().front(), paths[8]);

  Exit();
  TMemIniFile ini(IniPath);
  QStringList stored;
  for (int i = 1; i <= 10; ++i) stored << ini.ReadString("Recent", QStringLiteral("File%1").arg(i), {});
  EXPECT_EQ(stored, ReadRecentFiles(ini));
  EXPECT_EQ(stored.front(), paths[8]);
  EXPECT_EQ(stored.size(), 10);
}

// A file that is gone stays in the menu, marked, and can be chosen: choosing it takes it off the
// list with a message, so no entry stays there for ever.
TEST_F(NavigateTest, AMissingRecentFileIsMarkedAndChoosingItTakesItOff) {
  const QString kept = Dir.Write(QStringLiteral("kept.wfm"), Recording(1200));
  const QString gone = Dir.Path(QStringLiteral("gone.wfm"));
  WriteIni("[Recent]\r\nFile1=" + gone.toUtf8() + "\r\nFile2=" + kept.toUtf8() + "\r\n");
  TfmMain& w = Start();
  Q_EMIT w.Recent().itmOpenRecent->aboutToShow();
  QList<QAction*> items = w.Recent().itmOpenRecent->actions();
  ASSERT_EQ(items.size(), 4);  // the two files, a separator, Clear Recent Files
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[0]->font().italic());
  EXPECT_TRUE(items[0]->statusTip().contains(QStringLiteral("no longer exists")))
      << items[0]->statusTip().toStdString();
  EXPECT_TRUE(items[1]->isEnabled());
  EXPECT_FALSE(items[1]->font().italic());
  EXPECT_EQ(items[1]->statusTip(), kept);

  // Chosen from the menu: a clear message, no tab, and off the list.
  items[0]->trigger();
  ASSERT_EQ(Shown.Messages.size(), 1);
  EXPECT_TRUE(Shown.Messages[0].contains(gone));
  EXPECT_TRUE(Shown.Messages[0].contains(QStringLiteral("no longer exists")));
  EXPECT_TRUE(Shown.Errors.isEmpty());
  EXPECT_EQ(w.PageControl1->count(), 0);
  EXPECT_EQ(w.Recent().Files(), QStringList{kept});
  Q_EMIT w.Recent().itmOpenRecent->aboutToShow();
  EXPECT_EQ(w.Recent().itmOpenRecent->actions().size(), 3);
  Exit();
  EXPECT_EQ(IniBytes().count("[Recent]\r\nFile1=" + kept.toUtf8() + "\r\n\r\n"), 1)
      << IniBytes().toStdString();
  EXPECT_FALSE(IniBytes().contains("File2"));
}

// Clear Recent Files empties the list; the settings' list changes only when the user does that (or
// opens or takes off a file), never by looking at the menu.
TEST_F(NavigateTest, ClearRecentFilesEmptiesTheListAndOnlyThatChangesTheSettings) {
  const QString a = Dir.Write(QStringLiteral("a.wfm"), Recording(1200));
  const QString gone = Dir.Path(QStringLiteral("gone.wfm"));
  const QByteArray stored = "[Recent]\r\nFile1=" + a.toUtf8() + "\r\nFile2=" + gone.toUtf8() + "\r\n";
  WriteIni(kFirstExit + stored);
  TfmMain& w = Start();
  Q_EMIT w.Recent().itmOpenRecent->aboutToShow();
  ASSERT_NE(w.Recent().itmClearRecent, nullptr);
  EXPECT_EQ(w.Recent().itmClearRecent->text(), QStringLiteral("Clear Recent Files"));
  EXPECT_TRUE(w.Recent().itmClearRecent->isEnabled());
  EXPECT_EQ(w.Recent().itmOpenRecent->actions().back(), w.Recent().itmClearRecent);
  Exit();
  EXPECT_EQ(IniBytes(), kFirstExit + stored + "\r\n");  // the menu was only looked at

  TfmMain& again = Start();
  Q_EMIT again.Recent().itmOpenRecent->aboutToShow();
  again.Recent().itmClearRecent->trigger();
  EXPECT_TRUE(again.Recent().Files().isEmpty());
  Q_EMIT again.Recent().itmOpenRecent->aboutToShow();
  const QList<QAction*> items = again.Recent().itmOpenRecent->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), QStringLiteral("No Recent Files"));
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_FALSE(again.Recent().itmClearRecent->isEnabled());
  Exit();
  EXPECT_FALSE(IniBytes().contains("File1")) << IniBytes().toStdString();
  EXPECT_TRUE(IniBytes().startsWith(kFirstExit));
  TfmMain& third = Start();
  EXPECT_TRUE(third.Recent().Files().isEmpty());
}

// The open dialog starts in the folder of the last file opened, however it was opened (here from
// the command line's way, not the dialog), and in the next session too.
TEST_F(NavigateTest, OpenDialogStartsInTheFolderOfTheLastFileOpened) {
  QDir(Dir.Path(QString())).mkpath(QStringLiteral("first"));
  QDir(Dir.Path(QString())).mkpath(QStringLiteral("second"));
  const QString first = Dir.Write(QStringLiteral("first/a.wfm"), Recording(1200));
  const QString second = Dir.Write(QStringLiteral("second/b.wfm"), Recording(1200));
  QStringList startedIn;
  SetOpenFilesHook([&](const TOpenDialog& d) {
    startedIn << d.InitialDir;
    return QStringList();
  });
  TfmMain& w = Start();
  w.actFileOpenMultiple->trigger();  // nothing opened yet: where the dialog itself starts
  w.OpenRigolFiles({first});
  w.actFileOpenMultiple->trigger();
  w.OpenRigolFiles({second});
  w.actFileOpenMultiple->trigger();
  Exit();
  Start();
  W->actFileOpenMultiple->trigger();
  // Its folder gone, the one of the file opened before.
  QFile::remove(second);
  QDir(Dir.Path(QStringLiteral("second"))).removeRecursively();
  W->actFileOpenMultiple->trigger();
  const QString firstDir = QFileInfo(first).absolutePath(), secondDir = QFileInfo(second).absolutePath();
  EXPECT_EQ(startedIn, (QStringList{QString(), firstDir, secondDir, secondDir, firstDir}));
}

TEST_F(NavigateTest, RecentFilesAreWrittenOnlyOnceAFileWasOpened) {
  Start();
  Exit();
  const QByteArray firstExit = IniBytes();
  EXPECT_FALSE(firstExit.contains("[Recent]"));

  QFile::remove(IniPath);
  TfmMain& w = Start();
  const QString path = Dir.Write(QStringLiteral("a.wfm"), Recording(1200));
  w.OpenRigolFiles({path});
  Exit();
  // The settings of the first exit, unchanged, and the section after them.
  EXPECT_EQ(IniBytes(), firstExit + "[Recent]\r\nFile1=" + path.toUtf8() + "\r\n\r\n");

  // A file that fails to open is not remembered.
  TfmMain& again = Start();
  again.OpenRigolFiles({Dir.Write(QStringLiteral("bad.wfm"), QByteArray("not a recording"))});
  EXPECT_EQ(again.Recent().Files(), QStringList{path});
}

}  // namespace

namespace {

// A file's name is outside input: one holding line breaks must not write settings of its own, and
// one the settings file cannot hold as itself is not listed (nothing else changes).
TEST_F(NavigateTest, ANameTheSettingsFileCannotHoldIsNotListed) {
  TfmMain& w = Start();
  const QString plain = Dir.Write(QStringLiteral("plain.wfm"), Recording(1200));
  const QString evil = Dir.Write(
      QStringLiteral("evil\n[Colors]\nlinewidth=60\n[View]\nMeasurements=1\nx.wfm"), Recording(1200));
  const QString spaced = Dir.Write(QStringLiteral("spaced.wfm "), Recording(1200));
  const QByteArray raw = QFile::encodeName(Dir.Path(QString())) + "/bad\xffname.wfm";
  {
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    FILE* out = std::fopen(raw.constData(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fclose(out);
  }
  w.OpenRigolFiles({plain, evil, spaced, DecodeFileName(raw)});
  EXPECT_EQ(w.OpenedFiles().size(), 4u) << "every file opens";
  EXPECT_EQ(w.Recent().Files(), QStringList{plain});
  Exit();
  const QByteArray ini = IniBytes();
  EXPECT_EQ(ini, kFirstExit + Crlf("[Recent]\nFile1=") + plain.toUtf8() + Crlf("\n\n"));
  // The next start reads no setting the name held.
  TfmMain& again = Start();
  EXPECT_EQ(again.Colors().TraceLineWidth(), 3);
  EXPECT_FALSE(again.MeasureViews().itmMeasurements->isChecked());
}

}  // namespace
