/*
 * Checks a paint box that hands its drawing to a handler, by painting it into images and
 * inspecting pixels and canvas state. RenderOverMagenta paints a widget over a marker colour, so
 * untouched pixels stand out, while Recorder copies what the handler's canvas held into a TSeen
 * that the test then compares. The first tests use a box on its own; the fixture puts one in a
 * scroll box, where widget pixels and logical columns differ. There the clip rectangle shows which
 * logical part was asked for.
 */
#include "canvas/QtColor.h"
#include "view/FFPBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <optional>

#include "platform/Errors.h"
#include "view/ScrollBox.h"

namespace {

// The alpha byte is FF because QImage::pixel reports RGB32 pixels as opaque; with another alpha no
// comparison would match.
constexpr QRgb kMagenta = 0xFFFF00FF;

// Renders the widget's own painting (no background, no children) over a magenta image.
QImage RenderOverMagenta(QWidget& w) {
  QImage img(w.size(), QImage::Format_RGB32);
  img.fill(kMagenta);
  // Empty flags replace render's defaults, which would draw the window background and the children
  // as well.
  w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
  return img;
}

// Compares exactly, alpha included. An image without pixels counts as matching.
bool AllPixels(const QImage& img, QRgb rgb) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != rgb) return false;
  return true;
}

// What the handler saw of its canvas.
struct TSeen {
  int calls = 0;
  TRect clip;
  TPen pen;
  TColor brush = -1;
  QFont font;
  TFlickerFreePaintBox* sender = nullptr;
};

// The handler draws nothing, so it leaves the picture as the box prepared it. It holds a
// reference: `seen` must be alive whenever the box paints.
TFFPaintEvent Recorder(TSeen& seen) {
  return [&seen](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
    ++seen.calls;
    seen.clip = Canvas.ClipRect();
    seen.pen = Canvas.Pen;
    seen.brush = Canvas.Brush.Color;
    seen.font = Canvas.Font;
    seen.sender = Sender;
  };
}

TEST(FFPBoxTest, WithoutAHandlerNothingIsPainted) {
  TFlickerFreePaintBox box;
  box.resize(40, 20);
  box.SetColor(clTeal);
  EXPECT_TRUE(AllPixels(RenderOverMagenta(box), kMagenta));

  QImage img(10, 10, QImage::Format_RGB32);
  img.fill(kMagenta);
  EXPECT_FALSE(box.PaintTo(img, QPoint(0, 0)));
  EXPECT_TRUE(AllPixels(img, kMagenta));
}

TEST(FFPBoxTest, AHandlerThatDrawsNothingYieldsTheColour) {
  TFlickerFreePaintBox box;
  box.resize(40, 20);
  box.SetColor(clTeal);
  TSeen seen;
  box.SetOnPaint(Recorder(seen));
  const QImage img = RenderOverMagenta(box);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_TRUE(AllPixels(img, ColorToQColor(clTeal).rgb()));
}

TEST(FFPBoxTest, TheHandlerGetsTheInitialPenTheColourAsBrushAndTheFont) {
  TFlickerFreePaintBox box;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  box.setFont(font);
  box.resize(30, 12);
  box.SetColor(clMoneyGreen);
  TSeen seen;
  box.SetOnPaint(Recorder(seen));
  RenderOverMagenta(box);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.sender, &box);
  EXPECT_EQ(seen.pen.Color, clBlack);
  EXPECT_EQ(seen.pen.Style, psSolid);
  EXPECT_EQ(seen.pen.Width, 1);
  EXPECT_EQ(seen.brush, clMoneyGreen);
  EXPECT_EQ(seen.font, box.font());
  EXPECT_EQ(seen.clip, (TRect{0, 0, 30, 12}));
}

TEST(FFPBoxTest, WhatTheHandlerDrawsReachesTheScreenAtItsLogicalPlace) {
  TFlickerFreePaintBox box;
  box.resize(20, 10);
  box.SetColor(clWhite);
  box.SetOnPaint([](TFlickerFreePaintBox*, TCanvas& c) {
    c.Brush.Color = clRed;
    // Right and bottom are exclusive: columns 5 to 7 and rows 2 to 3 turn red, so (7, 3) is the
    // last red pixel and (8, 3) is still white.
    c.FillRect(TRect{5, 2, 8, 4});
  });
  const QImage img = RenderOverMagenta(box);
  EXPECT_EQ(img.pixel(5, 2), ColorToQColor(clRed).rgb());
  EXPECT_EQ(img.pixel(7, 3), ColorToQColor(clRed).rgb());
  EXPECT_EQ(img.pixel(8, 3), ColorToQColor(clWhite).rgb());
  EXPECT_EQ(img.pixel(4, 2), ColorToQColor(clWhite).rgb());
}

TEST(FFPBoxTest, PaintToPaintsAnyLogicalRectangle) {
  TFlickerFreePaintBox box;
  box.SetColor(clNavy);
  TSeen seen;
  box.SetOnPaint(Recorder(seen));
  QImage img(64, 16, QImage::Format_RGB32);
  // The point is the logical place of the image's top left corner, and the image gives the size:
  // 20000000 + 64 = 20000064 and 3 + 16 = 19.
  ASSERT_TRUE(box.PaintTo(img, QPoint(20000000, 3)));
  EXPECT_EQ(seen.clip, (TRect{20000000, 3, 20000064, 19}));
  EXPECT_TRUE(AllPixels(img, ColorToQColor(clNavy).rgb()));

  // A box of no size still calls its handler, with an empty picture.
  QImage empty(0, 0, QImage::Format_RGB32);
  ASSERT_TRUE(box.PaintTo(empty, QPoint(0, 0)));
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.clip.Width(), 0);
}

// Makes the protected paintEvent callable, so the error reaches the test directly instead of
// passing through Qt's event dispatch, which does not support exceptions.
struct TThrowingBox : TFlickerFreePaintBox {
  using TFlickerFreePaintBox::paintEvent;
};

TEST(FFPBoxTest, AHandlersErrorPropagates) {
  TThrowingBox box;
  box.resize(10, 10);
  box.SetOnPaint([](TFlickerFreePaintBox*, TCanvas&) { throw EZeroDivide(); });
  QImage img(4, 4, QImage::Format_RGB32);
  EXPECT_THROW(box.PaintTo(img, QPoint()), EZeroDivide);
  QPaintEvent event(QRect(0, 0, 10, 10));
  try {
    box.paintEvent(&event);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Floating point division by zero");
  }
}

TEST(FFPBoxTest, NeverTakesTheFocus) {
  TFlickerFreePaintBox box;
  EXPECT_EQ(box.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(box.testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_FALSE(box.autoFillBackground());
}

TEST(FFPBoxTest, TakesItsParentsColourUntilGivenOne) {
  TScrollBox sb;
  // Owned by `sb` as its child, so it is not deleted here.
  auto* box = new TFlickerFreePaintBox(&sb);
  EXPECT_TRUE(box->ParentColor());
  EXPECT_EQ(box->Color(), clBlack);
  sb.SetColor(clOlive);
  EXPECT_EQ(box->Color(), clOlive);
  box->SetColor(clAqua);
  EXPECT_FALSE(box->ParentColor());
  sb.SetColor(clPurple);
  EXPECT_EQ(box->Color(), clAqua);
  // Following the parent again takes its present colour at once, here the purple set while the box
  // had its own.
  box->SetParentColor(true);
  EXPECT_EQ(box->Color(), clPurple);
}

TEST(FFPBoxTest, OutsideAScrollBoxTheWidthIsTheWidgets) {
  QWidget parent;
  parent.resize(300, 200);
  auto* box = new TFlickerFreePaintBox(&parent);
  box->SetWidth(123);
  EXPECT_EQ(box->Width(), 123);
  EXPECT_EQ(box->width(), 123);
  box->resize(77, 20);
  EXPECT_EQ(box->Width(), 77);
  EXPECT_EQ(box->Left(), 0);
}

// A 400 x 100 scroll box with a paint box child that records what it paints.
class FFPBoxScrolledTest : public testing::Test {
 protected:
  void SetUp() override {
    FSb.resize(400, 100);
    FBox = new TFlickerFreePaintBox(&FSb);
    FBox->SetOnPaint(Recorder(FSeen));
    FSb.show();
    // Delivers the events pending from show() before any test looks at geometry.
    QApplication::processEvents();
  }
  void Paint() {
    // Showing the scroll box may already have called the handler; the reset makes `calls` count
    // this rendering alone.
    FSeen = TSeen();
    RenderOverMagenta(*FBox);
  }
  TScrollBox FSb;
  TFlickerFreePaintBox* FBox = nullptr;
  TSeen FSeen;
};

TEST_F(FFPBoxScrolledTest, AWidthBeyondAnyWidgetPaintsOnlyTheVisiblePart) {
  // Qt limits a widget to 16777215 pixels, so the logical width has to be kept apart from the
  // geometry, which spans just the 400 visible columns.
  FBox->SetWidth(30000000);
  FSb.SetHorzRange(30000000);
  FSb.SetHorzPosition(29000000);
  EXPECT_EQ(FBox->Width(), 30000000);
  EXPECT_EQ(FBox->Left(), 29000000);
  // Read once the range is set, and not assumed to be the 100 px seen where the range fits the
  // view.
  const int ch = FSb.ClientHeight();
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 400, ch));
  EXPECT_EQ(FBox->Height(), ch);
  Paint();
  ASSERT_EQ(FSeen.calls, 1);
  EXPECT_EQ(FSeen.clip, (TRect{29000000, 0, 29000400, ch}));

  // At the far end.
  FSb.SetHorzPosition(2147483647);
  // The request is held at range less view width: 30000000 - 400 = 29999600.
  EXPECT_EQ(FSb.HorzPosition(), 29999600);
  Paint();
  EXPECT_EQ(FSeen.clip, (TRect{29999600, 0, 30000000, ch}));
}

TEST_F(FFPBoxScrolledTest, ABoxNarrowerThanTheViewCoversOnlyItsWidth) {
  FBox->SetWidth(250);
  FSb.SetHorzRange(250);
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 250, 100));
  Paint();
  EXPECT_EQ(FSeen.clip, (TRect{0, 0, 250, 100}));
}

// The window's plot box: a record shorter than the view leaves room right of its end, which the
// handler paints as well; scrolled, such a box is placed as any other.
TEST_F(FFPBoxScrolledTest, ABoxThatFillsTheViewCoversItAndPaintsPastItsWidth) {
  FBox->SetFillsView(true);
  FBox->SetWidth(250);
  FSb.SetHorzRange(250);
  EXPECT_EQ(FBox->Width(), 250);
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 400, 100));
  Paint();
  // The clip runs to column 400 though Width() is 250, so a handler must cope with columns 250 to
  // 399.
  EXPECT_EQ(FSeen.clip, (TRect{0, 0, 400, 100}));

  FBox->SetWidth(5000);
  FSb.SetHorzRange(5000);
  FSb.SetHorzPosition(5000);
  const int ch = FSb.ClientHeight();
  // Position 5000 is held at 5000 - 400 = 4600.
  EXPECT_EQ(FBox->Left(), 4600);
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 400, ch));
  Paint();
  EXPECT_EQ(FSeen.clip, (TRect{4600, 0, 5000, ch}));

  // Switched off, it covers its own columns only again.
  FBox->SetWidth(250);
  FSb.SetHorzRange(250);
  // Switched off last, so this call alone has to shrink the geometry from 400 to 250.
  FBox->SetFillsView(false);
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 250, 100));
}

TEST_F(FFPBoxScrolledTest, AnExposedStripIsPaintedAtItsLogicalPlace) {
  FBox->SetWidth(5000);
  FSb.SetHorzRange(5000);
  FSb.SetHorzPosition(1234);
  FSeen = TSeen();
  QImage img(30, 10, QImage::Format_RGB32);
  // Renders just a strip, which Paint() cannot do. Its left edge lies at 1234 + 100 = 1334 and its
  // right at 1334 + 30 = 1364; rows are not shifted.
  FBox->render(&img, QPoint(), QRegion(100, 20, 30, 10), QWidget::RenderFlags());
  ASSERT_EQ(FSeen.calls, 1);
  EXPECT_EQ(FSeen.clip, (TRect{1334, 20, 1364, 30}));
}

}  // namespace
