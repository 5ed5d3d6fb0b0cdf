#include "view/ScrollBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "view/FFPBox.h"

namespace {

class ScrollBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    FSb.resize(1000, 200);
    FBox = new TFlickerFreePaintBox(&FSb);
    FSb.show();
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
  FSb.SetHorzRange(-2147483647 - 1);
  EXPECT_EQ(FSb.HorzRange(), 0);
}

struct TPositionCase {
  int32_t range, asked, held;
};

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
  FSb.SetHorzRange(4000);
  EXPECT_EQ(FSb.HorzPosition(), 3000);
  FSb.resize(1500, 200);
  QApplication::processEvents();
  EXPECT_EQ(FSb.HorzPosition(), 2500);
  FSb.resize(5000, 200);
  QApplication::processEvents();
  EXPECT_EQ(FSb.HorzPosition(), 0);
}

TEST_F(ScrollBoxTest, TheBarShowsWhileTheRangeExceedsTheClientWidth) {
  FBox->SetWidth(1000);
  FSb.SetHorzRange(1000);
  EXPECT_FALSE(FSb.HorzScrollBarVisible());
  EXPECT_EQ(FBox->height(), 200);
  FSb.SetHorzRange(1001);
  EXPECT_TRUE(FSb.HorzScrollBarVisible());
  EXPECT_TRUE(FSb.HorzScrollBar()->isVisible());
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
  EXPECT_EQ(FBox->geometry(), QRect(0, 0, 1000, FSb.ClientHeight()));
  FSb.HorzScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(FSb.HorzPosition(), 2000);
  EXPECT_EQ(FSb.HorzScrollBar()->pageStep(), 1000);
}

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
  FSb.SetHorzPosition(1000);
  for (QWidget* target : {static_cast<QWidget*>(FSb.HorzScrollBar()), static_cast<QWidget*>(&FSb),
                          static_cast<QWidget*>(FBox)}) {
    for (int delta : {120, -120}) {
      const QPointF at(target->width() / 2.0, target->height() / 2.0);
      QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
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
  FSb.SetHorzRange(600);
  const QImage img = FSb.grab().toImage();
  EXPECT_EQ(img.pixel(10, 10), ColorToQColor(clYellow).rgb());
  EXPECT_EQ(img.pixel(599, 199), ColorToQColor(clYellow).rgb());
  EXPECT_EQ(img.pixel(600, 10), ColorToQColor(clNavy).rgb());
  EXPECT_EQ(img.pixel(999, 199), ColorToQColor(clNavy).rgb());
}

TEST_F(ScrollBoxTest, AColourChangeRepaintsWithTheNewColour) {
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
