#include "picture/VoltageStrip.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "support/SeparatorScope.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

// A recording of a few samples opened with the reader, and the strip's inputs over it.
struct TStrip {
  TTestDir dir;
  TRigolWFMFile recording;
  TVoltageStripInput in;
  TStrip(const TWfmFields& f, int32_t height) {
    recording.Open(dir.Write(QStringLiteral("s.wfm"), BuildWfm(f, {}, {})));
    in.Width = 60;
    in.Height = height;
    in.Recording = &recording;
  }
};

// Text heights without a font: 13 for every text, 11 for "gV" so that its use shows.
int FixedHeight(const QString& s) {
  return s == QStringLiteral("gV") ? 11 : 13;
}

struct TWant {
  int channel;
  const char* text;
  bool line;
  int32_t lineY, textY;
  bool shown = true;
};

struct TLabelCase {
  const char* name;
  TWfmFields fields;
  int32_t height;
  bool scanned1, scanned2;
  double min1, max1, min2, max2;
  std::vector<TWant> want;
};

TWfmFields Fields(uint32_t scale1, int16_t pos1, uint16_t att1, uint8_t written2 = 0,
                  uint32_t scale2 = 1000000, int16_t pos2 = 0, uint16_t att2 = 0x3F80, uint8_t written1 = 1) {
  TWfmFields f;
  f.noDatapoints = 100;
  f.ch1.written = written1;
  f.ch1.scaleMicroVolts = scale1;
  f.ch1.pos = pos1;
  f.ch1.attenuation = att1;
  f.ch2.written = written2;
  f.ch2.scaleMicroVolts = scale2;
  f.ch2.pos = pos2;
  f.ch2.attenuation = att2;
  return f;
}

// A level v lies on y = round(H * (chScale4 - v) / (2 * chScale4)); its text half a height above.
const TLabelCase kLabelCases[] = {
    // 0.5 V/div over 400 px: +2 V at the top. Position -0.5 V (-25/25 div at 0.5 V/div).
    {"one_channel",
     Fields(500000, -25, 0x3F80),
     400,
     true,
     false,
     -1.0,
     1.25,
     0,
     0,
     {{1, "0V", true, 250, 244},
      {1, "  1.75V", true, 75, 69},
      {1, "  -0.5V", true, 300, 294},
      {1, "   0.5V/Div", false, 0, 0}}},
    // Probe x10: every voltage ten times, the places unchanged.
    {"probe_factor_10",
     Fields(500000, 0, 0x4120),
     400,
     true,
     false,
     -1.0,
     1.0,
     0,
     0,
     {{1, "0V", true, 200, 194},
      {1, "    10V", true, 100, 94},
      {1, "   -10V", true, 300, 294},
      {1, "     5V/Div", false, 0, 0}}},
    // Channel 2 alone: nothing for channel 1, its scale label at the bottom by the height of "gV".
    // Its largest sample lies on the zero level, where the "0V" label keeps its place: its text is
    // left out, its line kept.
    {"channel_2_alone",
     Fields(1000000, 0, 0x3F80, 1, 2000000, 0, 0x3F80, 0),
     300,
     false,
     true,
     0,
     0,
     -4.0,
     0.0,
     {{2, "0V", true, 150, 144},
      {2, "     0V", true, 150, 144, false},
      {2, "    -4V", true, 225, 219},
      {2, "     2V/div", false, 0, 289}}},
    // Both channels in order; 605 px is not a multiple of 8: 302.5 rounds to the even 302. Both
    // maxima lie on row 76: channel 1's keeps its place, channel 2's text is left out.
    {"both_channels",
     Fields(1000000, 0, 0x3F80, 1, 200000, 50, 0x42C8),
     605,
     true,
     true,
     -2.0,
     3.0,
     0.2,
     0.6,
     {{1, "0V", true, 302, 296},
      {1, "     3V", true, 76, 70},
      {1, "    -2V", true, 454, 448},
      {1, "     1V/Div", false, 0, 0},
      {2, "0V", true, 151, 145},
      {2, "    20V", true, 76, 70, false},
      {2, "   -20V", true, 227, 221},
      {2, "    20V/div", false, 0, 594}}},
    // Extremes never scanned (15 samples or fewer): only the zero and scale labels.
    {"unscanned",
     Fields(5000, 0, 0x3F80),
     400,
     false,
     false,
     4294967295.0,
     -4294967295.0,
     0,
     0,
     {{1, "0V", true, 200, 194}, {1, " 0.005V/Div", false, 0, 0}}},
    // A zero level beyond +-4 divisions lies outside the strip; the labels still read from it.
    {"zero_level_outside",
     Fields(1000000, 250, 0x3F80),
     400,
     true,
     false,
     9.0,
     11.0,
     0,
     0,
     {{1, "0V", true, -300, -306},
      {1, "     1V", true, -350, -356},
      {1, "    -1V", true, -250, -256},
      {1, "     1V/Div", false, 0, 0}}},
};

void PrintTo(const TLabelCase& c, std::ostream* os) {
  *os << c.name;
}

class VoltageStripLabelsTest : public ::testing::TestWithParam<TLabelCase> {};

TEST_P(VoltageStripLabelsTest, TextsAndPlaces) {
  const TLabelCase& c = GetParam();
  TSeparatorScope dot(QLatin1Char('.'));  // labels read with '.' whatever the locale
  TStrip s(c.fields, c.height);
  s.in.aScanned[1] = c.scanned1;
  s.in.aScanned[2] = c.scanned2;
  s.in.aMin[1] = c.min1;
  s.in.aMax[1] = c.max1;
  s.in.aMin[2] = c.min2;
  s.in.aMax[2] = c.max2;
  const std::vector<TStripLabel> labels = VoltageStripLabels(s.in, FixedHeight);
  ASSERT_EQ(labels.size(), c.want.size());
  for (size_t k = 0; k < labels.size(); ++k) {
    SCOPED_TRACE(k);
    const TWant& w = c.want[k];
    EXPECT_EQ(labels[k].Channel, w.channel);
    EXPECT_EQ(labels[k].Text.toStdString(), w.text);
    EXPECT_EQ(labels[k].HasLine, w.line);
    if (w.line) {
      EXPECT_EQ(labels[k].LineY, w.lineY);
    }
    EXPECT_EQ(labels[k].TextY, w.textY);
    EXPECT_EQ(labels[k].Shown, w.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VoltageStripLabelsTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoltageStripTest, ErrorsPassThrough) {
  TSeparatorScope dot(QLatin1Char('.'));  // labels read with '.' whatever the locale
  {
    SCOPED_TRACE("unknown probe code");
    TStrip s(Fields(1000000, 0, 0x1234), 400);
    try {
      VoltageStripLabels(s.in, FixedHeight);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unknown attenuation used."));
    }
  }
  {
    SCOPED_TRACE("scale 0: an empty level range, 0 / 0 at the zero label");
    TStrip s(Fields(0, 0, 0x3F80), 400);
    EXPECT_THROW(VoltageStripLabels(s.in, FixedHeight), EInvalidOp);
  }
  {
    SCOPED_TRACE("unscanned extremes used anyway map beyond 32 bits");
    TStrip s(Fields(5000, 0, 0x3F80), 400);
    s.in.aScanned[1] = true;
    s.in.aMin[1] = 4294967295.0;
    s.in.aMax[1] = -4294967295.0;
    EXPECT_THROW(VoltageStripLabels(s.in, FixedHeight), ERangeError);
  }
  {
    SCOPED_TRACE("the bottom label's place is overflow-checked");
    TStrip s(Fields(1000000, 0, 0x3F80, 1, 1000000, 0, 0x3F80, 0), std::numeric_limits<int32_t>::min() + 5);
    EXPECT_THROW(VoltageStripLabels(s.in, FixedHeight), EIntOverflow);
  }
}

TEST(VoltageStripTest, NoReaderNoLabels) {
  TVoltageStripInput in;
  in.Width = 60;
  in.Height = 400;
  EXPECT_TRUE(VoltageStripLabels(in, FixedHeight).empty());
}

// ---------------------------------------------------------------------------------------------
// Pixels of a painted strip.

class VoltageStripPaintTest : public ::testing::Test {
 protected:
  static constexpr int W = 60, H = 400;
  // Paints the strip; textHeight receives the height of "gV", textRight the right edge of the
  // widest label on a line.
  QImage PaintStrip(TStrip& s, int* textHeight = nullptr, int* textRight = nullptr) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(img);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    c.Font = font;
    if (textHeight) *textHeight = c.TextHeight(QStringLiteral("gV"));
    if (textRight) {
      *textRight = 0;
      for (const TStripLabel& l : VoltageStripLabels(s.in, [&](const QString& t) { return c.TextHeight(t); }))
        if (l.HasLine) *textRight = std::max(*textRight, c.TextWidth(l.Text));
    }
    PaintVoltageStrip(s.in, c, TColorScheme(clRed, clBlue, clBlack, clSilver, true));
    return img;
  }
  static constexpr QRgb kSilver = 0xFFC0C0C0, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;
  TSeparatorScope dot{QLatin1Char('.')};  // labels read with '.' whatever the locale
};

TEST_F(VoltageStripPaintTest, BackgroundLinesAndLabelCells) {
  TStrip s(Fields(1000000, 0, 0x3F80), H);
  s.in.Color = clSilver;
  s.in.aScanned[1] = true;
  s.in.aMax[1] = 2.0;
  s.in.aMin[1] = -2.0;
  int th = 0, right = 0;
  const QImage img = PaintStrip(s, &th, &right);
  ASSERT_LT(right, W - 10);
  EXPECT_EQ(img.pixel(W - 1, H - 1), kSilver);  // the strip's own colour, not the canvas's white
  // Lines at 200 (0 V), 100 (+2 V), 300 (-2 V): 18 px of the pen's black, 6 of the channel's red,
  // where no label covers them.
  for (int y : {100, 200, 300})
    for (int x = right; x < W; ++x) ASSERT_EQ(img.pixel(x, y), x % 24 < 18 ? kBlack : kRed) << x << "," << y;
  EXPECT_EQ(img.pixel(W - 1, 199), kSilver);
  // The volts-per-division label's cell at the top lies on red.
  bool cell = false;
  for (int x = 0; x < W && !cell; ++x) cell = img.pixel(x, 1) == kRed;
  EXPECT_TRUE(cell);
}

TEST_F(VoltageStripPaintTest, OnlyChannel2DrawsNothingAtTheTop) {
  TStrip s(Fields(1000000, 0, 0x3F80, 1, 1000000, -50, 0x3F80, 0), H);
  s.in.Color = clSilver;
  s.in.aScanned[2] = true;
  s.in.aMax[2] = -1.0;
  s.in.aMin[2] = -3.0;
  int th = 0;
  const QImage img = PaintStrip(s, &th);
  ASSERT_GT(th, 0);
  // Levels -1, -2 (zero), -3 V lie at 250, 300, 350: the top stays the strip's colour.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(img.pixel(x, y), kSilver) << x << "," << y;
  // The scale label's cell at the bottom, placed by the height of "gV", lies on blue.
  bool cell = false;
  for (int x = 0; x < W && !cell; ++x) cell = img.pixel(x, H - th) == kBlue;
  EXPECT_TRUE(cell);
  for (int x = 0; x < W; ++x) ASSERT_NE(img.pixel(x, 300), kRed);
}

TEST_F(VoltageStripPaintTest, AnErrorDrawsNothing) {
  TStrip s(Fields(1000000, 0, 0x1234), H);
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(img);
  EXPECT_THROW(PaintVoltageStrip(s.in, c, TColorScheme(clRed, clBlue, clBlack, clSilver, true)), Exception);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(img.pixel(x, y), 0xFFFFFFFFu);
}

}  // namespace
