// The plot and the strip in the real main window: what the paint boxes show for the colours, the
// grid and the trace width; the zoom by slider and wheel; a recording that cannot be drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <cmath>
#include <exception>

#include "AppTestSupport.h"
#include "geometry/Extent.h"
#include "geometry/Zoom.h"
#include "picture/RectUtils.h"
#include "picture/VoltageStrip.h"
#include "picture/WavePlot.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"
#include "widgets/ColorBox.h"

namespace {

int CountInRow(const QImage& img, int y, TColor c) {
  return CountIn(img, QRect(0, y, img.width(), 1), c);
}

int CountAll(const QImage& img, TColor c) {
  return CountIn(img, img.rect(), c);
}

// Both channels at 1 V/div: channel 1 flat at 0 V (code 125), channel 2 flat at +2 divisions
// (code 75). 12000 samples at 1 MSa/s and 1 ms/div fill exactly the scroll box's width at zoom 100.
QByteArray FlatRecording(uint8_t ch1Code = 125, uint8_t ch2Code = 75, uint32_t n = 12000) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  return BuildWfm(f, std::vector<uint8_t>(n, ch1Code), std::vector<uint8_t>(n, ch2Code));
}

class ViewTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Opens a file into a new tab with the open command.
  TRefHolder& Open(const QString& path) {
    W->OpenRigolFile(path, true);
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }
  TRefHolder& OpenBytes(const QString& name, const QByteArray& bytes) { return Open(Dir.Write(name, bytes)); }

  // What the visible part of the plot shows on screen, painted by the window.
  static QImage Grab(QWidget* box) {
    QApplication::processEvents();
    return box->grab().toImage();
  }

  // The row of a level (volts) of channel 1 at 1 V/div in a box H high, as the plot maps it.
  static int32_t RowOf(double volts, int32_t H, double scale = 1.0) {
    return MapVal2Range(volts, FloatRange(scale * 4, -scale * 4), IntRange(0, H));
  }
};

// The row, plus yOffset, where `img` shows most pixels of colour `c` between columns x0 and x1, left
// out the `margin` rows at its top and bottom; -1 when none. Of equal counts the topmost wins.
int BusiestRow(const QImage& img, int x0, int x1, TColor c, int yOffset, int margin = 0) {
  int best = -1, bestCount = 0;
  for (int y = margin; y < img.height() - margin; ++y) {
    const int n = CountIn(img, QRect(x0, y, x1 - x0, 1), c);
    if (n > bestCount) best = y, bestCount = n;
  }
  return best < 0 ? -1 : best + yOffset;
}

// ---------------------------------------------------------------------------------------------
// The plot's picture

// Every strip label and dashed line lies on the row where the plot draws its level: without a
// scroll bar (a file just opened fills the page) and with one (zoomed in), on screen and in the
// exported picture. Channel 1 lies flat at -1 division, channel 2 at +2; the labels of each channel's
// maximum and minimum mark those rows (its zero label lies at the middle, where channel 2's zero
// line covers channel 1's).
TEST_F(ViewTest, StripLabelsLieOnThePlotsRows) {
  constexpr int kLabelRows = 24;
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording(150, 75, 3000));
  for (const bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "with a scroll bar" : "without a scroll bar");
    if (zoomed) w.sl->setValue(300);
    QApplication::processEvents();
    ASSERT_EQ(h.Scrollbox->HorzScrollBarVisible(), zoomed);
    const int stripTop = h.pbVoltage->mapTo(h.tab, QPoint(0, 0)).y();
    const int plotTop = h.PaintBox->mapTo(h.tab, QPoint(0, 0)).y();
    const QImage strip = Grab(h.pbVoltage).convertToFormat(QImage::Format_RGB32);
    const QImage plot = Grab(h.PaintBox).convertToFormat(QImage::Format_RGB32);
    const int H = PlotDrawingHeight(*h.PaintBox);
    ASSERT_EQ(plot.height(), H);
    ASSERT_LT(strip.height(), H) << "the strip is shorter than the plot";

    // The plot's rows of the two levels, where the 3-pixel traces have their middle.
    const int ch1Plot = BusiestRow(plot, 0, plot.width(), 0x008080, plotTop) + 1;
    const int ch2Plot = BusiestRow(plot, 0, plot.width(), 0x808000, plotTop) + 1;
    EXPECT_EQ(ch1Plot, plotTop + RowOf(-1, H));
    EXPECT_EQ(ch2Plot, plotTop + RowOf(2, H));
    // The strip's dashed lines right of the level labels, away from the volts-per-division labels
    // at its top and bottom: their gaps take the channel's colour.
    const int ch1Strip = BusiestRow(strip, 45, strip.width(), 0x008080, stripTop, kLabelRows);
    const int ch2Strip = BusiestRow(strip, 45, strip.width(), 0x808000, stripTop, kLabelRows);
    EXPECT_EQ(ch1Strip, ch1Plot);
    EXPECT_EQ(ch2Strip, ch2Plot);

    // The exported picture: the strip at column 0, the plot from column S + 1, both from row 0.
    w.itmAsPNG->setChecked(true);
    w.Exports().SaveRefAsJPG(0);
    const QImage img = QImage(Dir.Path(QStringLiteral("flat.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.height(), H);
    const int S = h.pbVoltage->Width();
    const QImage imgStrip = img.copy(0, 0, S, strip.height());
    const QImage imgPlot = img.copy(S + 1, 0, 200, H);
    EXPECT_EQ(BusiestRow(imgStrip, 45, S, 0x008080, 0, kLabelRows),
              BusiestRow(imgPlot, 0, 200, 0x008080, 0) + 1);
    EXPECT_EQ(BusiestRow(imgStrip, 45, S, 0x808000, 0, kLabelRows),
              BusiestRow(imgPlot, 0, 200, 0x808000, 0) + 1);
    EXPECT_EQ(BusiestRow(imgStrip, 45, S, 0x008080, 0, kLabelRows), RowOf(-1, H));
  }
}

// Every text the strip can show reads whole in the strip, in the font the strip really gets: the
// "%6.3gV", "%6.3gV/Div" and "%6.3gV/div" texts of the formatter, negative values and four-digit
// exponents included. A text that fits keeps the strip's font; the height by which the labels are
// placed never changes.
TEST_F(ViewTest, EveryStripTextFitsTheStrip) {
  Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  const QFont font = h.pbVoltage->font();
  const int width = h.pbVoltage->Width();
  ASSERT_EQ(width, 60);
  const QFontMetrics plain(font);
  const long double mantissas[] = {1.0L, 2.0L, 5.0L, 1.23L, 9.99L, 8.88L, 0.5L};
  const int exponents[] = {-4950, -4000, -1234, -1000, -999, -100, -99, -10, -5,  -4,   -3,   -2,   -1,  0,
                           1,     2,     3,     4,     5,    10,   99,  100, 999, 1000, 1234, 4000, 4930};
  QString longest;
  for (const char* fmt : {"%6.3gV", "%6.3gV/Div", "%6.3gV/div"})
    for (const long double m : mantissas)
      for (const int e : exponents)
        for (const int sign : {1, -1}) {
          const long double v = sign * m * std::pow(10.0L, static_cast<long double>(e));
          const QString text = Format(QString::fromLatin1(fmt), {v});
          const QFont used = StripLabelFont(font, text, width);
          const QFontMetrics m2(used);
          const int advance = m2.horizontalAdvance(text);
          if (text.size() > longest.size()) longest = text;
          EXPECT_LE(advance, width) << text.toStdString();
          EXPECT_EQ(m2.height(), plain.height()) << text.toStdString();
          EXPECT_EQ(used.pixelSize(), font.pixelSize());
          if (plain.horizontalAdvance(text) <= width) {
            EXPECT_EQ(used, font) << text.toStdString();
          }
        }
  // The generated texts include the longest ones.
  EXPECT_EQ(longest.size(), 16) << longest.toStdString();
  // The texts the issue saw cut off.
  for (const char* t : {"     2V/Div", "   0.5V/Div", " 0.002V/Div"})
    EXPECT_LE(QFontMetrics(StripLabelFont(font, QString::fromLatin1(t), width))
                  .horizontalAdvance(QString::fromLatin1(t)),
              width);
}

TEST_F(ViewTest, PresetsPaintBackgroundTracesAndGridAndColourTheScrollBox) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  struct Case {
    const char* Name;
    QAction* Action;
    TColorSet Colors;
  } cases[] = {
      {"Rigol Standard", w.actRigolStandard, {0x007272, 0x727322, 0x000000, 0x444444, true}},
      {"Rigol Inverted", w.actRigolInverted, {0xFF8B8B, 0x8A88F9, 0xFFFFFF, 0xBCBCBC, true}},
      {"Program Standard", w.actProgramStandard, kProgramSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Action->trigger();
    ASSERT_EQ(ShownColors(w), c.Colors);
    EXPECT_EQ(h.Scrollbox->Color(), c.Colors.BkGnd);
    const QImage img = Grab(h.PaintBox);
    const int32_t H = h.PaintBox->Height();
    ASSERT_EQ(img.height(), H);
    const int hr = H / 8;
    EXPECT_EQ(PixelColor(img, 3, RowOf(0.0, H)), c.Colors.Ch1);
    EXPECT_EQ(PixelColor(img, 3, RowOf(h.Recording->SampleData(2, 0), H)), c.Colors.Ch2);
    EXPECT_EQ(PixelColor(img, 3, hr / 2), c.Colors.BkGnd);
    EXPECT_EQ(PixelColor(img, 3, H - hr / 2), c.Colors.BkGnd);
    // The dotted line of the first division: dots and gaps alternate along it.
    EXPECT_GT(CountInRow(img, hr, c.Colors.Grid), img.width() / 4);
    EXPECT_GT(CountInRow(img, hr, c.Colors.BkGnd), img.width() / 4);
  }
}

TEST_F(ViewTest, ColourChangeRepaintsAndTheScrollBoxTakesTheBackground) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  struct Case {
    TColorBox* Box;
    TColor Color;
  } cases[] = {
      {w.ceBkGnd, clNavy}, {w.ceCh1Color, clLime}, {w.ceCh2Color, clFuchsia}, {w.CeGridLines, clRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Box->objectName().toStdString());
    c.Box->SetSelected(c.Color);
    Q_EMIT c.Box->changed();  // as the user's choice does
    const QImage img = Grab(h.PaintBox);
    const int32_t H = h.PaintBox->Height();
    EXPECT_EQ(h.Scrollbox->Color(), w.ceBkGnd->Selected());
    EXPECT_EQ(PixelColor(img, 3, H / 16), w.ceBkGnd->Selected());
    EXPECT_EQ(PixelColor(img, 3, RowOf(0.0, H)), w.ceCh1Color->Selected());
    EXPECT_EQ(PixelColor(img, 3, RowOf(2.0, H)), w.ceCh2Color->Selected());
    EXPECT_GT(CountInRow(img, H / 8, w.CeGridLines->Selected()), 0);
  }
  EXPECT_EQ(ShownColors(w), (TColorSet{clLime, clFuchsia, clNavy, clRed, true}));
}

TEST_F(ViewTest, GridSwitchOffLeavesNoGridPixel) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  const TColor grid = w.CeGridLines->Selected();
  ASSERT_TRUE(w.chkGrid->isChecked());
  EXPECT_GT(CountAll(Grab(h.PaintBox), grid), 0);
  w.chkGrid->click();  // the user's click: the tick goes, the handler repaints
  ASSERT_FALSE(w.chkGrid->isChecked());
  const QImage off = Grab(h.PaintBox);
  EXPECT_EQ(CountAll(off, grid), 0);
  EXPECT_EQ(PixelColor(off, 3, RowOf(0.0, h.PaintBox->Height())), w.ceCh1Color->Selected());
  w.chkGrid->click();
  EXPECT_GT(CountAll(Grab(h.PaintBox), grid), 0);
}

TEST_F(ViewTest, BoxShowsOnlyItsColourWithoutTagOrActiveFile) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  w.ceBkGnd->SetSelected(clMaroon);
  w.ceCh1ColorChange();
  const TColor shown = h.Scrollbox->Color();
  ASSERT_EQ(shown, clMaroon);
  struct Case {
    const char* Name;
    std::function<void()> Make, Undo;
  } cases[] = {
      {"tag 0", [&] { h.PaintBox->SetUnzoomedWidth(0); },
       [&, tag = h.PaintBox->UnzoomedWidth()] { h.PaintBox->SetUnzoomedWidth(tag); }},
      {"no active file", [&] { w.SetActiveFile(nullptr); }, [&] { w.SetActiveFile(h.Recording.get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    const QImage img = Grab(h.PaintBox);
    EXPECT_EQ(CountAll(img, shown), img.width() * img.height());
    c.Undo();
    EXPECT_LT(CountAll(Grab(h.PaintBox), shown), img.width() * img.height());
  }
}

TEST_F(ViewTest, TraceWidthComesFromTheSettingsOnEveryPaint) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  w.chkGrid->setChecked(false);
  auto thickness = [&] {
    const QImage img = Grab(h.PaintBox);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += PixelColor(img, 5, y) == w.ceCh1Color->Selected();
    return n;
  };
  EXPECT_EQ(thickness(), 3);  // no key: 3
  const struct { int LineWidth, Pixels; } cases[] = {{1, 1}, {7, 7}, {0, 1}, {5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LineWidth);
    w.IniFile()->WriteInteger(QStringLiteral("Colors"), QStringLiteral("linewidth"), c.LineWidth);
    h.PaintBox->Invalidate();
    EXPECT_EQ(thickness(), c.Pixels);
  }
}

TEST_F(ViewTest, RealRecordingShowsBothTraces) {
  SKIP_WITHOUT_SHARED_DATA();
  TfmMain& w = Start();
  TRefHolder& h = Open(SharedData(QStringLiteral("DS1000E-A.wfm")));
  const QImage img = Grab(h.PaintBox);
  EXPECT_GT(CountAll(img, w.ceCh1Color->Selected()), img.width());
  EXPECT_GT(CountAll(img, w.ceCh2Color->Selected()), img.width());
  EXPECT_GT(CountAll(img, w.ceBkGnd->Selected()), img.width() * img.height() / 2);
}

// ---------------------------------------------------------------------------------------------
// The strip

// Channel 1 only, 1 V/div, flat at code 125 (0 V), its zero level `posDivisions` above the middle.
QByteArray Ch1Recording(int posDivisions, uint16_t attenuation = 0x3F80) {
  TWfmFields f;
  f.noDatapoints = 12000;
  f.ch1.pos = static_cast<int16_t>(25 * posDivisions);
  f.ch1.attenuation = attenuation;
  return BuildWfm(f, std::vector<uint8_t>(12000, 125), {});
}

TEST_F(ViewTest, StripShowsTheSelectedTabsLevelsOnTheChannelColour) {
  TfmMain& w = Start();
  TRefHolder& a = OpenBytes(QStringLiteral("a.wfm"), Ch1Recording(0));
  TRefHolder& b = OpenBytes(QStringLiteral("b.wfm"), Ch1Recording(2));
  const TColor ch1 = w.ceCh1Color->Selected();
  struct Case {
    int Tab;
    TRefHolder* Ref;
    double ZeroVolts;  // the "0V" line
    double OtherVolts;
  } cases[] = {{0, &a, 0.0, 2.0}, {1, &b, 2.0, -1.0}, {0, &a, 0.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tab);
    ClickTab(w, c.Tab);
    const QImage img = Grab(c.Ref->pbVoltage);
    ASSERT_EQ(img.height(), c.Ref->pbVoltage->Height());
    // The levels map over the plot's height, as the plot draws them.
    const int32_t H = PlotDrawingHeight(*c.Ref->PaintBox);
    // The dashed line's gaps and the label's cell take the channel's colour.
    EXPECT_GT(CountInRow(img, RowOf(c.ZeroVolts, H), ch1), 0);
    EXPECT_EQ(CountInRow(img, RowOf(c.OtherVolts, H), ch1), 0);
    EXPECT_EQ(PixelColor(img, img.width() - 1, RowOf(c.OtherVolts, H)), clSilver);
  }
  w.ceCh1Color->SetSelected(clLime);
  Q_EMIT w.ceCh1Color->changed();
  const QImage img = Grab(a.pbVoltage);
  EXPECT_GT(CountInRow(img, RowOf(0.0, PlotDrawingHeight(*a.PaintBox)), clLime), 0);
  EXPECT_EQ(CountAll(img, ch1), 0);
}

TEST_F(ViewTest, StripErrorIsShownOnceAndTheStripStaysInItsColour) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("good.wfm"), Ch1Recording(0));
  // The load report reads the attenuation too: the open command reports the file and leaves its
  // tab in place, unselected.
  w.OpenRigolFiles({Dir.Write(QStringLiteral("att.wfm"), Ch1Recording(0, 0x1234))});
  ASSERT_EQ(Shown.Messages.size(), 1);
  ASSERT_EQ(w.OpenedFiles().size(), 2u);
  TRefHolder& h = *w.OpenedFiles().back();
  ClickTab(w, 1);
  const QImage strip = Grab(h.pbVoltage);
  QApplication::processEvents();
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_EQ(Shown.Errors[0], QStringLiteral("Unknown attenuation used."));
  EXPECT_EQ(CountAll(strip, clSilver), strip.width() * strip.height());

  w.ceCh2Color->SetSelected(clRed);
  Q_EMIT w.ceCh2Color->changed();
  h.pbVoltage->repaint();
  ClickTab(w, 0);
  ClickTab(w, 1);
  Grab(h.pbVoltage);
  QApplication::processEvents();
  EXPECT_EQ(Shown.Errors.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// A recording that cannot be drawn

TEST_F(ViewTest, PaintErrorIsShownOnceAndThePlotStaysBlank) {
  TfmMain& w = Start();
  TWfmFields f;
  f.noDatapoints = 12000;
  f.ch1.scaleMicroVolts = 0;  // 0 V/div: no level can be placed
  TRefHolder& h = OpenBytes(QStringLiteral("zero.wfm"), BuildWfm(f, std::vector<uint8_t>(12000, 100), {}));

  // The message a paint of this recording raises.
  QString expected;
  try {
    QImage scratch(8, 8, QImage::Format_RGB32);
    TCanvas canvas(scratch);
    PaintPlot(canvas, *h.Recording, {100, 100, 100}, {{clRed, clRed, clRed, clRed, true}, 3});
  } catch (const Exception& e) {
    expected = e.Message();
  }
  ASSERT_FALSE(expected.isEmpty());

  const QImage img = Grab(h.PaintBox);
  QApplication::processEvents();
  ASSERT_EQ(Shown.Errors.size(), 1);
  EXPECT_EQ(Shown.Errors[0], expected);
  EXPECT_EQ(CountAll(img, h.Scrollbox->Color()), img.width() * img.height());

  // Repaints, a colour change, the grid switch, a zoom: the box stays blank and nothing is shown
  // again.
  h.PaintBox->repaint();
  w.ceBkGnd->SetSelected(clNavy);
  w.ceCh1ColorChange();
  w.chkGrid->click();
  w.sl->setValue(200);
  const QImage again = Grab(h.PaintBox);
  QApplication::processEvents();
  EXPECT_EQ(Shown.Errors.size(), 1);
  EXPECT_EQ(CountAll(again, clNavy), again.width() * again.height());

  // Another recording that fails gets its own report.
  OpenBytes(QStringLiteral("zero2.wfm"), BuildWfm(f, std::vector<uint8_t>(12000, 100), {}));
  Grab(w.ActivePaintBox());
  QApplication::processEvents();
  EXPECT_EQ(Shown.Errors.size(), 2);
}

// ---------------------------------------------------------------------------------------------
// Zoom

// Makes the selected tab's scroll box Width pixels wide by resizing the window.
bool ForceScrollBoxWidth(TfmMain& w, TRefHolder& h, int width) {
  for (int tries = 0; tries < 3 && h.Scrollbox->Width() != width; ++tries) {
    w.resize(w.width() + width - h.Scrollbox->Width(), w.height());
    QApplication::processEvents();
  }
  return h.Scrollbox->Width() == width;
}

TEST_F(ViewTest, SliderSetsThePlotWidthFromTheTag) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  ASSERT_TRUE(ForceScrollBoxWidth(w, h, 1000));
  h.PaintBox->SetUnzoomedWidth(2500);
  const struct {
    int Position;
    int32_t Width;
  } cases[] = {{250, 6250}, {100, 2500}, {33, 1001}, {10, 1001}, {4000, 100000}, {101, 2525}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Position);
    w.sl->setValue(c.Position);
    EXPECT_EQ(h.PaintBox->Width(), c.Width);
    EXPECT_EQ(h.Scrollbox->HorzRange(), c.Width);
    EXPECT_EQ(h.SliderPos, c.Position);
  }
  // The quotient is rounded before the product: 2000 at 803 is 16059.
  h.PaintBox->SetUnzoomedWidth(2000);
  w.sl->setValue(803 + 1);
  w.sl->setValue(803);
  EXPECT_EQ(h.PaintBox->Width(), 16059);
}

TEST_F(ViewTest, SliderWithoutActiveFileChangesNothingButItself) {
  TfmMain& w = Start();
  w.sl->setValue(250);  // no tab at all
  EXPECT_EQ(w.sl->value(), 250);
  w.sl->setValue(100);
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  const int32_t width = h.PaintBox->Width(), range = h.Scrollbox->HorzRange();
  w.SetActiveFile(nullptr);
  w.sl->setValue(300);
  EXPECT_EQ(h.PaintBox->Width(), width);
  EXPECT_EQ(h.Scrollbox->HorzRange(), range);
  EXPECT_EQ(h.SliderPos, 100);
}

TEST_F(ViewTest, WidthBeyond32BitsIsARangeErrorAndKeepsTheWidth) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  h.PaintBox->SetUnzoomedWidth(1000000000);
  const int32_t width = h.PaintBox->Width();
  try {
    w.sl->setValue(300);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Range check error"));
  }
  EXPECT_EQ(h.PaintBox->Width(), width);
  EXPECT_EQ(h.SliderPos, 100);
}

// Counts the wheel events that reach the object it watches: the application's filters run first, so
// an event they consume never gets here.
class TWheelWatch : public QObject {
 public:
  explicit TWheelWatch(QObject* target) : FTarget(target) { target->installEventFilter(this); }
  ~TWheelWatch() override { FTarget->removeEventFilter(this); }
  int Reached = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Wheel) ++Reached;
    return false;
  }

 private:
  QObject* FTarget;
};

// One wheel event at the centre of `target`, sent as the window system would deliver it there.
// True when the window kept it: it never reached the target.
bool Wheel(QWidget* target, int angleY, QPoint pixel = {}) {
  const QPointF pos(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent ev(pos, target->mapToGlobal(pos), pixel, QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  TWheelWatch watch(target);
  QApplication::sendEvent(target, &ev);
  return watch.Reached == 0;
}

TEST_F(ViewTest, WheelOverThePlotZoomsATenthPerNotch) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  const struct {
    const char* Name;
    int Start;
    std::vector<int> Deltas;  // one event each
    std::vector<int> After;   // the slider after each
  } cases[] = {
      {"away", 100, {120, 120, 120, 120}, {90, 81, 73, 66}},
      {"towards", 100, {-120, -120, -120, -120}, {110, 121, 133, 146}},
      {"from 11 away", 11, {120, 120}, {10, 10}},
      {"clamped at the top", 3990, {-120, -120}, {4000, 4000}},
      {"three notches in one event", 100, {-360}, {133}},
      {"two half notches make one", 100, {-60, -60, -60}, {100, 110, 110}},
      {"a half notch back cancels", 100, {60, -60, -120}, {100, 100, 110}},
      {"no vertical angle", 100, {0}, {100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    w.sl->setValue(c.Start);
    ASSERT_EQ(h.SliderPos, c.Start);
    for (size_t k = 0; k < c.Deltas.size(); ++k) {
      EXPECT_TRUE(Wheel(h.PaintBox, c.Deltas[k])) << "not consumed";
      EXPECT_EQ(w.sl->value(), c.After[k]) << "after event " << k;
      // slChange ran: the plot follows the slider.
      EXPECT_EQ(h.SliderPos, c.After[k]);
      EXPECT_EQ(h.PaintBox->Width(),
                ZoomedWidth(h.PaintBox->UnzoomedWidth(), c.After[k], h.Scrollbox->Width()));
    }
    // Any half notch left over is finished off by a whole one in a clear direction.
    Wheel(h.PaintBox, -120);
    Wheel(h.PaintBox, 120);
  }
}

TEST_F(ViewTest, WheelAtTheBottomRaisesNoChangeEvent) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  w.sl->setValue(10);
  int changes = 0;
  QObject::connect(w.sl, &QSlider::valueChanged, [&] { ++changes; });
  h.PaintBox->SetWidth(12345);  // slChange would set it back
  EXPECT_TRUE(Wheel(h.PaintBox, 120));
  EXPECT_EQ(w.sl->value(), 10);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(h.PaintBox->Width(), 12345);
}

TEST_F(ViewTest, PixelOnlyWheelEventIsConsumedWithoutZoomOrScroll) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  w.sl->setValue(300);
  h.Scrollbox->SetHorzPosition(500);
  ASSERT_EQ(h.Scrollbox->HorzPosition(), 500);
  EXPECT_TRUE(Wheel(h.PaintBox, 0, QPoint(0, 40)));
  EXPECT_EQ(w.sl->value(), 300);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), 500);
}

TEST_F(ViewTest, WheelOverTheStripIsConsumedAndElsewhereGoesOn) {
  TfmMain& w = Start();
  TRefHolder& h = OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  w.sl->setValue(300);
  h.Scrollbox->SetHorzPosition(500);
  const int32_t width = h.PaintBox->Width();
  EXPECT_TRUE(Wheel(h.pbVoltage, -120));
  EXPECT_TRUE(Wheel(h.pbVoltage, 120));
  EXPECT_EQ(w.sl->value(), 300);
  EXPECT_EQ(h.PaintBox->Width(), width);

  // Over the scroll bar the wheel is not the window's: it goes on, and the plot does not scroll.
  EXPECT_FALSE(Wheel(h.Scrollbox->HorzScrollBar(), -120));
  EXPECT_FALSE(Wheel(h.Scrollbox->HorzScrollBar(), 120));
  EXPECT_EQ(w.sl->value(), 300);
  EXPECT_EQ(h.Scrollbox->HorzPosition(), 500);

  // Over the slider itself the wheel reaches the slider, which moves by itself.
  EXPECT_FALSE(Wheel(w.sl, 120));
  EXPECT_NE(w.sl->value(), 300);
}

TEST_F(ViewTest, WheelOverAnotherWindowsPlotGoesOn) {
  TfmMain& w = Start();
  OpenBytes(QStringLiteral("flat.wfm"), FlatRecording());
  TScrollBox other;
  auto* box = new TFlickerFreePaintBox(&other);
  other.resize(200, 100);
  box->SetWidth(400);
  other.show();
  QApplication::processEvents();
  EXPECT_FALSE(Wheel(box, -120));
  EXPECT_EQ(w.sl->value(), 100);
}

TEST_F(ViewTest, TabsKeepTheirZoomAcrossUserSwitches) {
  TfmMain& w = Start();
  TRefHolder& a = OpenBytes(QStringLiteral("a.wfm"), FlatRecording());
  TRefHolder& b = OpenBytes(QStringLiteral("b.wfm"), FlatRecording(100, 150, 24000));
  ASSERT_EQ(w.PageControl1->currentIndex(), 1);
  w.sl->setValue(40);
  const int32_t widthB = b.PaintBox->Width();
  EXPECT_EQ(widthB, ZoomedWidth(b.PaintBox->UnzoomedWidth(), 40, b.Scrollbox->Width()));
  ClickTab(w, 0);
  EXPECT_EQ(w.sl->value(), 100);
  EXPECT_EQ(w.ActiveFile(), a.Recording.get());
  w.sl->setValue(250);
  const int32_t widthA = a.PaintBox->Width();
  EXPECT_EQ(widthA, ZoomedWidth(a.PaintBox->UnzoomedWidth(), 250, a.Scrollbox->Width()));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ClickTab(w, 1);
    EXPECT_EQ(w.sl->value(), 40);
    EXPECT_EQ(w.ActiveFile(), b.Recording.get());
    EXPECT_EQ(b.PaintBox->Width(), widthB);
    EXPECT_EQ(b.Scrollbox->HorzRange(), widthB);
    EXPECT_EQ(a.PaintBox->Width(), widthA);
    ClickTab(w, 0);
    EXPECT_EQ(w.sl->value(), 250);
    EXPECT_EQ(a.PaintBox->Width(), widthA);
    EXPECT_EQ(b.PaintBox->Width(), widthB);
  }
  // The wheel zooms the shown tab only.
  EXPECT_TRUE(Wheel(a.PaintBox, -120));
  EXPECT_EQ(a.SliderPos, 275);
  EXPECT_EQ(b.SliderPos, 40);
  EXPECT_EQ(b.PaintBox->Width(), widthB);
}

}  // namespace
