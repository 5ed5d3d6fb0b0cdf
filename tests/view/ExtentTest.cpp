/*
 * Checks the width and the starting scroll position of a plot, first as bare arithmetic and then
 * on real widgets. The table and error tests call HorzExtentRange and pass its result to
 * HorzExtentPosition. The holder tests write a small recording, open it in a tab whose scroll box
 * has a known width, call SetHorzExtent and read the sizes back from the scroll box and the paint
 * box.
 */
#include "geometry/Extent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"

namespace {

// The time scale as the reader gives it for a field in picoseconds.
double TimeScaleOf(uint64_t picoseconds) {
  // The product is formed in long double and rounded to double once, at the end.
  return static_cast<double>(static_cast<long double>(picoseconds) * 1e-12L);
}

struct TExtentCase {
  uint64_t timeScalePs;
  float fs;
  uint32_t n;
  int32_t w;
  int32_t range, position;
};

// The expected ranges follow n * w / (12 * time scale * fs), cut toward zero: 8192 * 1000 / 2400
// is 3413.33, giving 3413. The positions are (range - w) / 2, also cut toward zero: (3413 - 1000)
// / 2 is 1206.5, giving 1206, and (799 - 1000) / 2 is -100.5, giving -100.
TEST(ExtentTest, RangeAndPositionTable) {
  const TExtentCase cases[] = {
      // N * ratio falls just short of 2000 in extended precision.
      {1000000000, 1e6f, 24000, 1000, 1999, 499},
      {1000000000, 1e6f, 9600, 1000, 799, -100},
      {1000000000, 1e6f, 0, 1000, 0, -500},
      {1000000000, 1e6f, 12000, 1000, 999, 0},  // -0.5 truncates to 0
      {2000000000, 100000.0f, 8192, 1000, 3413, 1206},
      {1000000000, -1e6f, 24000, 1000, -1999, -1499},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeScalePs << " ps, " << c.fs << " Sa/s, N " << c.n << ", W "
                                    << c.w);
    const int32_t r = HorzExtentRange(TimeScaleOf(c.timeScalePs), c.fs, c.n, c.w);
    EXPECT_EQ(r, c.range);
    EXPECT_EQ(HorzExtentPosition(r, c.w), c.position);
  }
}

TEST(ExtentTest, Errors) {
  try {
    HorzExtentRange(0.0, 1e6, 24000, 1000);
    FAIL() << "no error";
  } catch (const EZeroDivide& e) {
    EXPECT_EQ(e.Message(), "Floating point division by zero");
  }
  // With a width of 0 as well, the division is zero by zero, which raises a different error from a
  // nonzero width over zero.
  EXPECT_THROW(HorzExtentRange(0.0, 1e6, 24000, 0), EInvalidOp);
  EXPECT_THROW(HorzExtentRange(0.001, 0.0, 24000, 1000), EZeroDivide);
  // 1 ns per division at 1 MSa/s: 83333 pixels per sample.
  try {
    HorzExtentRange(TimeScaleOf(1000), 1e6, 4000000, 1000);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "Range check error");
  }
  // The largest count that fits at this scale: one sample more would give 2147500000, above the
  // 32-bit limit of 2147483647.
  EXPECT_EQ(HorzExtentRange(TimeScaleOf(1000), 1e6, 25769, 1000), 2147416666);
  EXPECT_EQ(HorzExtentPosition(2147483647, 0), 1073741823);
  // The difference here is -4294967295, which does not fit in 32 bits, so it has to be taken in a
  // wider type before halving.
  EXPECT_EQ(HorzExtentPosition(-2147483647 - 1, 2147483647), -2147483647);
}

// A shown tab widget whose new pages get a scroll box exactly `scrollWidth` pixels wide.
class ExtentHolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The widget is shown and its events are processed so that the layout has given the pages real
    // sizes before they are measured.
    FTabs.resize(900, 400);
    FTabs.show();
    QApplication::processEvents();
  }
  std::unique_ptr<TRefHolder> Open(uint32_t n, int scrollWidth) {
    TWfmFields f;
    f.noDatapoints = n;
    const QString path = FDir.Write(QStringLiteral("f%1.wfm").arg(n), BuildWfm(f, {}, {}));
    // Size the tab widget so that the scroll box, which fills what the strip leaves, is as wide as
    // asked; the first page tells how much the frame takes.
    auto probe = TRefHolder::create(&FTabs, path, nullptr);
    // The scroll box gains or loses as many pixels as the tab widget does, so adding the shortfall
    // brings the next page's box to the width asked for.
    FTabs.resize(FTabs.width() + scrollWidth - probe->Scrollbox->Width(), FTabs.height());
    // Deleting the page takes it out of the tab widget, which leaves the second holder's page
    // alone there.
    delete probe->tab.data();
    QApplication::processEvents();
    auto ref = TRefHolder::create(&FTabs, path, nullptr);
    FTabs.setCurrentWidget(ref->tab);
    QApplication::processEvents();
    return ref;
  }
  QTabWidget FTabs;
  TTestDir FDir;
};

// The same numbers as the table's first row: a plot of 1999 pixels in a box of 1000 starts at 499,
// with as much hidden on the left as on the right, give or take a pixel.
TEST_F(ExtentHolderTest, CentresALongRecord) {
  auto ref = Open(24000, 1000);
  ASSERT_EQ(ref->Scrollbox->Width(), 1000);
  SetHorzExtent(*ref);
  EXPECT_EQ(ref->Scrollbox->HorzRange(), 1999);
  EXPECT_EQ(ref->PaintBox->Width(), 1999);
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 1999);
  EXPECT_EQ(ref->Scrollbox->HorzPosition(), 499);
  EXPECT_EQ(ref->PaintBox->Left(), 499);
  EXPECT_TRUE(ref->Scrollbox->HorzScrollBarVisible());
}

TEST_F(ExtentHolderTest, AShortRecordStartsAtItsBeginning) {
  auto ref = Open(9600, 1000);
  ASSERT_EQ(ref->Scrollbox->Width(), 1000);
  SetHorzExtent(*ref);
  EXPECT_EQ(ref->Scrollbox->HorzRange(), 799);
  EXPECT_EQ(ref->PaintBox->Width(), 799);
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 799);
  // The arithmetic alone gives -100 for this record, but the scroll box does not go below 0.
  EXPECT_EQ(ref->Scrollbox->HorzPosition(), 0);
  EXPECT_FALSE(ref->Scrollbox->HorzScrollBarVisible());
}

TEST_F(ExtentHolderTest, NoSamplesGiveAnEmptyPlot) {
  auto ref = Open(0, 1000);
  SetHorzExtent(*ref);
  EXPECT_EQ(ref->Scrollbox->HorzRange(), 0);
  EXPECT_EQ(ref->PaintBox->Width(), 0);
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 0);
  EXPECT_EQ(ref->Scrollbox->HorzPosition(), 0);
}

TEST_F(ExtentHolderTest, ANegativeRangeIsHeldAtZero) {
  TWfmFields f;
  f.noDatapoints = 24000;
  f.samplingFrequency = -1e6f;
  auto ref = TRefHolder::create(&FTabs, FDir.Write("neg.wfm", BuildWfm(f, {}, {})), nullptr);
  // A value other than 0 beforehand shows that SetHorzExtent really writes the 0 expected below.
  ref->PaintBox->SetUnzoomedWidth(7);
  SetHorzExtent(*ref);
  EXPECT_EQ(ref->Scrollbox->HorzRange(), 0);
  EXPECT_EQ(ref->PaintBox->Width(), 0);
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 0);
}

TEST_F(ExtentHolderTest, AZeroTimeScaleFailsBeforeAnythingChanges) {
  TWfmFields f;
  f.noDatapoints = 24000;
  f.timeScalePicoseconds = 0;
  auto ref = TRefHolder::create(&FTabs, FDir.Write("zero.wfm", BuildWfm(f, {}, {})), nullptr);
  // Kept from before the call, since the paint box must have the same width after the error.
  const int32_t width = ref->PaintBox->Width();
  EXPECT_THROW(SetHorzExtent(*ref), EZeroDivide);
  EXPECT_EQ(ref->Scrollbox->HorzRange(), 0);
  EXPECT_EQ(ref->PaintBox->Width(), width);
  EXPECT_EQ(ref->PaintBox->UnzoomedWidth(), 0);
}

}  // namespace
