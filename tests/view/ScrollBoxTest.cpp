/*
 * Drives a scroll box with a paint box as its child through setters, its live scroll bar and Qt
 * events, then reads the result back from the widgets. The position, the bar's value and the paint
 * box's Left are views of one scroll offset, so the tests compare them after a move. That offset
 * is held between 0 and the range less the client width, which is where the expected numbers come
 * from. Events are sent synchronously, so their effect can be checked on the next line, while a
 * resize is followed by a round of event processing.
 */
#include "canvas/QtColor.h"
#include "view/ScrollBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

#include "view/FFPBox.h"

namespace {

class ScrollBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    // The numbers in the tests rest on this size: with a client width of 1000, a range of 1999
    // leaves positions 0 to 999.
    FSb.resize(1000, 200);
    FBox = new TFlickerFreePaintBox(&FSb);
    FSb.show();
    // Lets the pending show and layout events run, so that sizes and visibility are settled before
    // a test reads them.
    QApplication::processEvents();
  }
  TScrollBox FSb;
  TFlickerFreePaintBox* FBox = nullptr;
};

TEST_F(ScrollBoxTest, StartsBlackAndEmpty) {
  EXPECT_EQ(FSb.Color(), clBlack);
  EXPECT_EQ(FSb.HorzRange(), 0);
  EXPECT_EQ(FSb.HorzPosition(), 0);
  EXPECT_EQ(FSb.Width(), 1000);
  EXPECT_FALSE(FSb.HorzScrollBarVisible());
  EXPECT_FALSE(FSb.HorzScrollBar()->isVisible());
  EXPECT_EQ(FSb.ClientHeight(), 200);
}

TEST_F(ScrollBoxTest, ANegativeRangeIsKeptAtZero) {
  FSb.SetHorzRange(-5);
  EXPECT_EQ(FSb.HorzRange(), 0);
  FSb.SetHorzRange(1999);
  // The smallest int32_t, written as a subtraction because 2147483648 does not fit an int literal.
  // It follows a positive range, so the zero must come from this call and not from the initial
  // state.
  FSb.SetHorzRange(-2147483647 - 1);
  EXPECT_EQ(FSb.HorzRange(), 0);
}

struct TPositionCase {
  int32_t range, asked, held;
};

// The highest position is the range less 1000, or 0 if the range is smaller: 1999 gives 999, 1001
// gives 1, 799 gives 0. The largest int32_t as range and position gives 2147482647, so the clamp
// must not overflow. The cases share one box, so each starts from the position the last one left.
TEST_F(ScrollBoxTest, ThePositionStaysWithinTheRangeLessTheClientWidth) {
  const TPositionCase cases[] = {
      {1999, 499, 499},  {1999, -100, 0},
      {1999, 5000, 999}, {1999, 999, 999},
      {799, -100, 0},    {799, 300, 0},
      {1000, 1, 0},      {1001, 1, 1},
      {0, 7, 0},         {2147483647, 2147483647, 2147482647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.range << " asked " << c.asked);
    FSb.SetHorzRange(c.range);
    FSb.SetHorzPosition(c.asked);
    EXPECT_EQ(FSb.HorzPosition(), c.held);
    EXPECT_EQ(FSb.HorzScrollBar()->value(), c.held);
    EXPECT_EQ(FBox->Left(), c.held);
  }
}

TEST_F(ScrollBoxTest, ShrinkingTheRangeOrWideningTheBoxPullsThePositionBack) {
  FSb.SetHorzRange(5000);
  FSb.SetHorzPosition(3500);
  // The highest position falls from 4000 to 3000, below the 3500 held, so setting the range alone
  // must move the position.
  FSb.SetHorzRange(4000);
  EXPECT_EQ(FSb.HorzPosition(), 3000);
  // A wider client lowers the limit too: 4000 - 1500 = 2500. At a width of 5000 the whole range
  // fits and the position returns to 0.
  FSb.resize(1500, 200);
  QApplication::processEvents();
  EXPECT_EQ(FSb.HorzPosition(), 2500);
  FSb.resize(5000, 200);
  QApplication::processEvents();
  EXPECT_EQ(FSb.HorzPosition(), 0);
}

TEST_F(ScrollBoxTest, TheBarShowsWhileTheRangeExceedsTheClientWidth) {
  FBox->SetWidth(1000);
  // A range equal to the client width still fits, so the bar appears from 1001 on and not at 1000.
  FSb.SetHorzRange(1000);
  EXPECT_FALSE(FSb.HorzScrollBarVisible());
  EXPECT_EQ(FBox->height(), 200);
  FSb.SetHorzRange(1001);
  EXPECT_TRUE(FSb.HorzScrollBarVisible());
  EXPECT_TRUE(FSb.HorzScrollBar()->isVisible());
  // The bar's height depends on the widget style, so it is read from the bar. The client area and
  // the paint box must give up exactly that much of the 200.
  const int bar = FSb.HorzScrollBar()->height();
  EXPECT_GT(bar, 0);
  EXPECT_EQ(FSb.ClientHeight(), 200 - bar);
  EXPECT_EQ(FBox->height(), 200 - bar);
  EXPECT_EQ(FSb.HorzScrollBar()->geometry(), QRect(0, 200 - bar, 1000, bar));
}

TEST_F(ScrollBoxTest, MovingTheBarScrollsTheBox) {
  FBox->SetWidth(3000);
  FSb.SetHorzRange(3000);
  FSb.HorzScrollBar()->setValue(1200);
  EXPECT_EQ(FSb.HorzPosition(), 1200);
  EXPECT_EQ(FBox->Left(), 1200);
  // The paint box stays at x = 0 as it scrolls: Left carries the offset, and the widget is no
  // wider than the client area although its content is 3000 wide.
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 1000, FSb.ClientHeight()));
  FSb.HorzScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(FSb.HorzPosition(), 2000);
  EXPECT_EQ(FSb.HorzScrollBar()->pageStep(), 1000);
}

// The widget's width is what remains of the content right of the position, up to the client width:
// 1500 - 1200 = 300. At 1600 the content is wholly scrolled past and the width is 0, not negative.
// Widening the content to 2500 brings back 900 without another scroll.
TEST_F(ScrollBoxTest, TheBoxCoversOnlyItsVisiblePart) {
  FBox->SetWidth(1500);
  FSb.SetHorzRange(3000);
  FSb.SetHorzPosition(1200);
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 300, FSb.ClientHeight()));
  FSb.SetHorzPosition(1600);
  EXPECT_EQ(FBox->width(), 0);
  FBox->SetWidth(2500);
  EXPECT_EQ(FBox->width(), 900);
}

TEST_F(ScrollBoxTest, TheWheelNeverScrolls) {
  FBox->SetWidth(3000);
  FSb.SetHorzRange(3000);
  // The middle of the 0 to 2000 span, so that a scroll in either direction would show.
  FSb.SetHorzPosition(1000);
  for (QWidget* target : {static_cast<QWidget*>(FSb.HorzScrollBar()), static_cast<QWidget*>(&FSb),
                          static_cast<QWidget*>(FBox)}) {
    for (int delta : {120, -120}) {
      const QPointF at(target->width() / 2.0, target->height() / 2.0);
      QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
      // The event must also stay unaccepted, which leaves it free for a widget further up to
      // handle.
      EXPECT_FALSE(wheel.isAccepted());
      EXPECT_EQ(FSb.HorzPosition(), 1000);
    }
  }
}

TEST_F(ScrollBoxTest, TheAreaTheBoxLeavesShowsTheColour) {
  FSb.SetColor(clNavy);
  FBox->SetOnPaint([](TFlickerFreePaintBox*, TCanvas& c) {
    c.Brush.Color = clYellow;
    c.FillRect(c.ClipRect());
  });
  FBox->SetWidth(600);
  // The range is below the client width, so no bar takes space and row 199 is still client area.
  // Column 599 is the paint box's last, 600 the first of the uncovered area.
  FSb.SetHorzRange(600);
  const QImage img = FSb.grab().toImage();
  EXPECT_EQ(img.pixel(10, 10), ColorToQColor(clYellow).rgb());
  EXPECT_EQ(img.pixel(599, 199), ColorToQColor(clYellow).rgb());
  EXPECT_EQ(img.pixel(600, 10), ColorToQColor(clNavy).rgb());
  EXPECT_EQ(img.pixel(999, 199), ColorToQColor(clNavy).rgb());
}

TEST_F(ScrollBoxTest, AColourChangeRepaintsWithTheNewColour) {
  // A handler that draws nothing leaves the background visible inside the paint box. Column 100
  // tests that background, column 700 the area beside the box, and both must follow the colour.
  FBox->SetOnPaint([](TFlickerFreePaintBox*, TCanvas&) {});
  FBox->SetWidth(500);
  FSb.SetHorzRange(500);
  FSb.SetColor(clMaroon);
  QImage img = FSb.grab().toImage();
  EXPECT_EQ(img.pixel(100, 100), ColorToQColor(clMaroon).rgb());
  EXPECT_EQ(img.pixel(700, 100), ColorToQColor(clMaroon).rgb());
  FSb.SetColor(clGreen);
  img = FSb.grab().toImage();
  EXPECT_EQ(img.pixel(100, 100), ColorToQColor(clGreen).rgb());
  EXPECT_EQ(img.pixel(700, 100), ColorToQColor(clGreen).rgb());
}

}  // namespace

namespace {

// Sends one mouse event at a fixed height. As Qt defines them, button is the one that changed
// (none for a move) and held is the state after the event, so a release of the left button passes
// no held buttons.
void Mouse(QWidget* target, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF at(x, 50);
  QMouseEvent ev(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &ev);
}

// The vectors run in parallel: expected needs an entry for each entry of toX, as the test indexes
// both with the same k.
struct TDragCase {
  int32_t range, start, fromX;
  std::vector<int> toX;           // the pointer's way
  std::vector<int32_t> expected;  // the position after each step
};

// The position is the start plus the way the pointer went left since the press, then clamped:
// 20000 + (500 - 480) = 20020. It is measured from the press, not from the last step: in the third
// case the pointer goes from 100 back to 500 and the position stays at 42690, since 42600 + 100 is
// still past the end.
TEST_F(ScrollBoxTest, DraggingOnThePaintBoxPansColumnForColumnWithinTheRange) {
  const TDragCase cases[] = {
      {43690, 20000, 500, {480, 400, 700, 500}, {20020, 20100, 19800, 20000}},
      {43690, 100, 300, {500, 900}, {0, 0}},                      // held at the start
      {43690, 42600, 600, {100, 500, 0}, {42690, 42690, 42690}},  // held at the end
      {1001, 0, 500, {499, 300, 900}, {1, 1, 0}},                 // the smallest plot: one column to go
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "range " << c.range << " from " << c.start);
    FBox->SetWidth(c.range);
    FSb.SetHorzRange(c.range);
    FSb.SetHorzPosition(c.start);
    // The expected positions count from the start, so a start that was clamped would make the
    // steps below meaningless.
    ASSERT_EQ(FSb.HorzPosition(), c.start);
    Mouse(FBox, QEvent::MouseButtonPress, c.fromX, Qt::LeftButton, Qt::LeftButton);
    for (size_t k = 0; k < c.toX.size(); ++k) {
      Mouse(FBox, QEvent::MouseMove, c.toX[k], Qt::NoButton, Qt::LeftButton);
      EXPECT_EQ(FSb.HorzPosition(), c.expected[k]) << "step " << k;
      EXPECT_EQ(FSb.HorzScrollBar()->value(), c.expected[k]) << "step " << k;
    }
    Mouse(FBox, QEvent::MouseButtonRelease, c.toX.back(), Qt::LeftButton, Qt::NoButton);
    // Once released, moving the pointer moves nothing.
    const int32_t after = FSb.HorzPosition();
    Mouse(FBox, QEvent::MouseMove, 10, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(FSb.HorzPosition(), after);
  }
}

TEST_F(ScrollBoxTest, OtherButtonsDoNotPan) {
  FBox->SetWidth(43690);
  FSb.SetHorzRange(43690);
  FSb.SetHorzPosition(20000);
  // With the left button this drag of 400 columns would end at 20400.
  for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
    Mouse(FBox, QEvent::MouseButtonPress, 500, b, b);
    Mouse(FBox, QEvent::MouseMove, 100, Qt::NoButton, b);
    Mouse(FBox, QEvent::MouseButtonRelease, 100, b, Qt::NoButton);
    EXPECT_EQ(FSb.HorzPosition(), 20000);
  }
}

// A paint box that handles presses itself, as one that lets the user grab something drawn on it.
class TGrabbingBox : public TFlickerFreePaintBox {
 public:
  using TFlickerFreePaintBox::TFlickerFreePaintBox;

 protected:
  // Qt does not pass an accepted mouse event on to the parent widget, so the scroll box gets no
  // press to start a pan from.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

// Builds its own scroll box because the fixture's child is a plain paint box. The drag is the one
// that would pan to 20400 if the press reached the scroll box.
TEST(ScrollBoxDragTest, APressThePaintBoxAcceptsIsNotAPan) {
  TScrollBox sb;
  sb.resize(1000, 200);
  auto* box = new TGrabbingBox(&sb);
  sb.show();
  QApplication::processEvents();
  box->SetWidth(43690);
  sb.SetHorzRange(43690);
  sb.SetHorzPosition(20000);
  Mouse(box, QEvent::MouseButtonPress, 500, Qt::LeftButton, Qt::LeftButton);
  Mouse(box, QEvent::MouseMove, 100, Qt::NoButton, Qt::LeftButton);
  Mouse(box, QEvent::MouseButtonRelease, 100, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(sb.HorzPosition(), 20000);
}

}  // namespace
