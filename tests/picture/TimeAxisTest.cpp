// The ruler's ticks as a pure function of the visible time span and width, including the visible
// parts of a long recording at zoom 10 and 4000; and the read-outs of the pointer and the cursors.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <algorithm>

#include <cmath>

#include "measure/SampleTime.h"
#include "picture/PlotSamples.h"
#include "picture/Readout.h"
#include "picture/RectUtils.h"
#include "picture/TimeAxis.h"
#include "platform/Format.h"
#include "support/SeparatorScope.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "wfm/WfmTestHelpers.h"

namespace {

QStringList Labels(const TRuler& r) {
  QStringList l;
  for (const TRulerTick& t : r.Ticks) l << t.Label;
  return l;
}

TEST(TimeAxisTest, StepsUnitsAndLabels) {
  TSeparatorScope point(QLatin1Char('.'));
  struct {
    const char* name;
    double t0, t1;
    int32_t width;
    double step;
    const char* unit;
    QStringList labels;
    std::optional<int32_t> zeroX;
  } const cases[] = {
      // The largest label, 1000 ms, has four digits: seconds.
      {"a second either side",
       -1,
       1,
       1000,
       0.2,
       "s",
       {"−1 s", "−0.8 s", "−0.6 s", "−0.4 s", "−0.2 s", "0 s", "0.2 s", "0.4 s", "0.6 s", "0.8 s", "1 s"},
       500},
      {"ten seconds, all after the trigger",
       2,
       12,
       500,
       2,
       "s",
       {"2 s", "4 s", "6 s", "8 s", "10 s", "12 s"},
       {}},
      {"microseconds",
       -3e-6,
       7e-6,
       1000,
       1e-6,
       "µs",
       {"−3 µs", "−2 µs", "−1 µs", "0 µs", "1 µs", "2 µs", "3 µs", "4 µs", "5 µs", "6 µs", "7 µs"},
       300},
      {"nanoseconds",
       100e-9,
       600e-9,
       1000,
       50e-9,
       "ns",
       {"100 ns", "150 ns", "200 ns", "250 ns", "300 ns", "350 ns", "400 ns", "450 ns", "500 ns", "550 ns",
        "600 ns"},
       {}},
      // A step of 200 ns far from the trigger: microseconds with a decimal, not -81800 ns.
      {"a fine step far from the trigger",
       -82e-6,
       -80e-6,
       1000,
       200e-9,
       "µs",
       {"−82 µs", "−81.8 µs", "−81.6 µs", "−81.4 µs", "−81.2 µs", "−81 µs", "−80.8 µs", "−80.6 µs",
        "−80.4 µs", "−80.2 µs", "−80 µs"},
       {}},
      {"up to one microsecond exactly",
       0,
       1e-6,
       1000,
       100e-9,
       "µs",
       {"0 µs", "0.1 µs", "0.2 µs", "0.3 µs", "0.4 µs", "0.5 µs", "0.6 µs", "0.7 µs", "0.8 µs", "0.9 µs",
        "1 µs"},
       0},
      {"a step of two", 0.0101, 0.0149, 400, 0.002, "ms", {"12 ms", "14 ms"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRuler r = RulerTicks(c.t0, c.t1, c.width);
    EXPECT_DOUBLE_EQ(r.Step, c.step);
    EXPECT_EQ(r.Unit, QString::fromUtf8(c.unit));
    EXPECT_EQ(Labels(r), c.labels);
    EXPECT_EQ(r.ZeroX, c.zeroX);
    for (size_t k = 1; k < r.Ticks.size(); ++k) EXPECT_GE(r.Ticks[k].X - r.Ticks[k - 1].X, 89);
  }
}

TEST(TimeAxisTest, MinorTicksFallAtFifthsOfTheStep) {
  const struct {
    double T0, T1;
    int32_t Width;
  } cases[] = {{-0.04096, 0.04095, 1000}, {-5e-6, 3e-6, 700}, {0.0123, 0.0125, 333}, {-1, 1, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.T0 << " .. " << c.T1 << " in " << c.Width);
    const TRuler r = RulerTicks(c.T0, c.T1, c.Width);
    ASSERT_FALSE(r.Ticks.empty());
    ASSERT_GE(r.MinorX.size(), 5 * (r.Ticks.size() - 1));       // the fifths between the labelled ticks
    const double fifth = r.Step / 5 / (c.T1 - c.T0) * c.Width;  // pixels between minor ticks
    for (size_t k = 0; k < r.MinorX.size(); ++k) {
      EXPECT_GE(r.MinorX[k], 0);
      EXPECT_LT(r.MinorX[k], c.Width);
      if (k > 0) {
        EXPECT_NEAR(r.MinorX[k] - r.MinorX[k - 1], fifth, 1.5);  // two columns, each rounded
      }
    }
    // Every labelled tick inside the ruler has a minor one on its column: the fifths run through
    // the steps.
    for (const TRulerTick& t : r.Ticks) {
      if (t.X < c.Width) {
        EXPECT_NE(std::find(r.MinorX.begin(), r.MinorX.end(), t.X), r.MinorX.end()) << t.X;
      }
    }
  }
  EXPECT_TRUE(RulerTicks(1, 0, 100).MinorX.empty());
}

TEST(TimeAxisTest, NothingForEmptyOrBrokenSpans) {
  struct {
    double t0, t1;
    int32_t width;
  } const cases[] = {{1, 1, 100}, {2, 1, 100}, {0, 1, 0}, {0, NAN, 100}, {-INFINITY, 1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t0);
    EXPECT_TRUE(RulerTicks(c.t0, c.t1, c.width).Ticks.empty());
  }
}

// Every drawn label lies whole inside the ruler, clear of its neighbours; one that fits right of
// its tick stays there; the last tick's label, right on the edge, is drawn whole ("40 ms" of a
// 0 to 40 ms view, once cut to "4").
TEST(TimeAxisTest, DrawnLabelsLieWholeInsideTheRuler) {
  TSeparatorScope point(QLatin1Char('.'));
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(13);
  const QFontMetrics fm(font);
  const auto fontWidth = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
  const auto wide = [](const QString& s) { return int(s.size()) * 12; };  // wider than any real font
  struct {
    double t0, t1;
    int32_t width;
  } const cases[] = {
      {0, 0.04, 1066}, {0, 0.04, 1000},     {-0.006, 0.006, 1066}, {-81.8e-6, 40e-6, 700},
      {0, 1.2e-3, 90}, {0, 1, 91},          {0, 0.1, 250},         {0.0123, 0.0456, 1066},
      {-1, 0, 400},    {0, 2.4e-3, 1920},   {0, 5e-9, 180},        {-12, 40, 333},
      {0, 0.04, 30},   {0.001, 0.002, 100}, {-0.02, 0.02, 1066},   {0, 100, 4000},
  };
  for (const auto& c : cases)
    for (const auto& width : {TRulerTextWidthFn(fontWidth), TRulerTextWidthFn(wide)}) {
      SCOPED_TRACE(std::to_string(c.t0) + " .. " + std::to_string(c.t1) + " in " + std::to_string(c.width));
      const TRuler ruler = RulerTicks(c.t0, c.t1, c.width);
      const std::vector<TRulerLabel> labels = RulerLabels(ruler, c.width, width);
      int32_t end = -1;
      for (const TRulerLabel& l : labels) {
        SCOPED_TRACE(l.Text.toStdString());
        EXPECT_GE(l.X, 0);
        EXPECT_LE(l.X + width(l.Text), c.width);
        EXPECT_GT(l.X, end) << "meets the label before";
        end = l.X + width(l.Text);
      }
      // A label that fits right of its tick is drawn there, as it always was, where the labels are
      // narrower than the ticks' spacing of at least 90 pixels (as they are in the ruler's font).
      bool narrow = true;
      for (const TRulerTick& t : ruler.Ticks) narrow = narrow && width(t.Label) < 80;
      size_t k = 0;
      for (const TRulerTick& t : ruler.Ticks) {
        if (!narrow) break;
        if (t.X + 3 + width(t.Label) > c.width) continue;
        while (k < labels.size() && labels[k].Text != t.Label) ++k;
        ASSERT_LT(k, labels.size()) << t.Label.toStdString() << " fits but is not drawn";
        EXPECT_EQ(labels[k].X, t.X + 3);
      }
    }
  // 0 to 40 ms over the plot's default width: "40 ms" on the right edge, whole.
  const TRuler r = RulerTicks(0, 0.04, 1066);
  ASSERT_EQ(r.Ticks.back().Label.toStdString(), "40 ms");
  const std::vector<TRulerLabel> labels = RulerLabels(r, 1066, fontWidth);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back().Text.toStdString(), "40 ms");
  EXPECT_EQ(labels.back().X + fontWidth(labels.back().Text), 1066);
}

// A recording of 1,048,576 samples at 1 MSa/s, 20 ms/div, in a 1000-px view scrolled to its middle.
TEST(TimeAxisTest, LongRecordingAtZoom10And4000) {
  TSeparatorScope point(QLatin1Char('.'));
  const uint32_t n = 1048576;
  const TSampleClock clock(n, 1e6, 0);
  const int32_t tag = int32_t(1000.0L * n / (1e6L * 12 * 0.02));  // width at zoom 100
  struct {
    int zoom;
    double step;
    const char* unit;
    const char* firstLabel;
    const char* lastLabel;
    int count;
  } const cases[] = {
      {10, 0.1, "ms", "−500 ms", "500 ms", 11},
      {4000, 0.001, "ms", "−3 ms", "3 ms", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    const int32_t width = std::max<int32_t>(int32_t(int64_t(tag) * c.zoom / 100), 1001);
    const int32_t visible = std::min(width, 1000);
    const int32_t left = (width - visible) / 2;
    const double t0 = clock.TimeOf(SampleAtX(left, width, n));
    const double t1 = clock.TimeOf(SampleAtX(left + visible, width, n));
    const TRuler r = RulerTicks(t0, t1, visible);
    EXPECT_DOUBLE_EQ(r.Step, c.step);
    EXPECT_EQ(r.Unit, QString::fromUtf8(c.unit));
    ASSERT_EQ(int(r.Ticks.size()), c.count);
    EXPECT_EQ(r.Ticks.front().Label, QString::fromUtf8(c.firstLabel));
    EXPECT_EQ(r.Ticks.back().Label, QString::fromUtf8(c.lastLabel));
    ASSERT_TRUE(r.ZeroX);
    // Each tick stands where the plot draws the sample of its time.
    for (size_t k = 0; k < r.Ticks.size(); ++k) {
      const double t = (std::ceil(t0 / r.Step) + double(k)) * r.Step;
      const int32_t plotX = XOfSample(clock.IndexAt(t), width, n) - left;
      EXPECT_NEAR(r.Ticks[k].X, plotX, 1) << r.Ticks[k].Label.toStdString();
    }
    EXPECT_NEAR(*r.ZeroX, XOfSample(n / 2, width, n) - left, 1);
  }
}

// The samples of columns are those the plot draws there: by its own mapping (the naive plot's
// MapVal2Range(j, (0, N), (0, W)), ties and the double quotient included), with the samples it puts
// at column W, beyond the box, counted in the box's last column, so the box's columns together hold
// the whole record.
TEST(TimeAxisTest, SamplesInColumnsAreThoseThePlotDrawsThere) {
  struct {
    int32_t width;
    uint32_t n;
  } const boxes[] = {
      {100, 1000},    // ten per column, ties at every half
      {1000, 1000},   // one per column
      {10000, 1000},  // zoomed in: most columns hold none
      {819, 16384},   // zoomed to fit: the last ten samples round to column 819
      {1001, 12000},  //
      {3, 7},         //
      {2, 8},         // exact ties
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(testing::Message() << b.width << " px, " << b.n << " samples");
    auto columnOf = [&](uint32_t j) {
      return std::min(MapVal2Range(j, FloatRange(0, b.n), IntRange(0, b.width)), b.width - 1);
    };
    uint32_t next = 0;
    for (int32_t x = 0; x < b.width; ++x) {
      const TSampleRange r = SamplesInColumns(b.width, b.n, x, x + 1);
      uint32_t expectedLast = next;
      while (expectedLast < b.n && columnOf(expectedLast) == x) ++expectedLast;
      ASSERT_EQ(r.Count(), expectedLast - next) << "column " << x;
      if (!r.Empty()) {
        ASSERT_EQ(r.First, next) << "column " << x;
      }
      next = expectedLast;
    }
    EXPECT_EQ(next, b.n);  // every sample lies in one of the box's columns
    EXPECT_EQ(SamplesInColumns(b.width, b.n, 0, b.width), (TSampleRange{0, b.n}));
  }
  struct {
    int32_t width;
    uint32_t n;
    int32_t from, to;
    TSampleRange expected;
  } const cases[] = {
      {819, 16384, 719, 819, {14374, 16384}},  // scrolled to the end: to the last sample
      {819, 16384, 818, 819, {16354, 16384}},  // the last column with the ten beyond the edge
      {10000, 1000, 5000, 5001, {500, 501}},   // zoomed in: sample 500 lies on column 5000
      {10000, 1000, 5001, 5010, {}},           // and the next nine columns hold none
      {100, 1000, 90, 200, {895, 1000}},       // clipped to the box
      {100, 1000, -20, 1, {0, 5}},             //
      {100, 1000, 100, 120, {}},               // beside the box
      {100, 1000, 50, 50, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.from << ".." << c.to);
    const TSampleRange r = SamplesInColumns(c.width, c.n, c.from, c.to);
    EXPECT_EQ(r.Count(), c.expected.Count());
    if (!c.expected.Empty()) {
      EXPECT_EQ(r, c.expected);
    }
  }
}

TEST(ReadoutTest, PointerAndCursors) {
  TSeparatorScope point(QLatin1Char('.'));
  // Channel 1 a ramp of codes (sample j has code j % 256), channel 2 flat at code 100 (+1 V) and
  // inverted (-1 V); 1000 samples at 1 MSa/s.
  TWfmFields f;
  f.noDatapoints = 1000;
  f.ch2.written = 1;
  f.ch2.inverted = 1;
  std::vector<uint8_t> ramp(1000);
  for (uint32_t j = 0; j < 1000; ++j) ramp[j] = uint8_t(j % 256);
  TTestDir dir;
  const auto recording =
      OpenBytes(dir, QStringLiteral("r.wfm"), BuildWfm(f, ramp, std::vector<uint8_t>(1000, 100)));
  struct {
    const char* name;
    int32_t width, x;
    const char* expected;
  } const pointer[] = {
      // Column 50 of 100 holds samples 496..504 (495 is drawn in column 49): codes 240..248; the
      // flat channel 2 reads one value.
      {"many samples in the column", 100, 50, "t = 0 s   CH1: −4.92 V…−4.6 V   CH2: −1 V"},
      // Column 99 holds 986..994 and the five the plot puts at column 100, beyond the edge:
      // codes 218..231.
      {"the last column", 100, 99, "t = 490 µs   CH1: −4.24 V…−3.72 V   CH2: −1 V"},
      {"one sample", 1000, 300, "t = −200 µs   CH1: 3.24 V   CH2: −1 V"},
      {"a header sample", 1000, 3, "t = −497 µs   CH1: —   CH2: —"},
      {"outside the record", 1000, 1200, "t = 700 µs   CH1: —   CH2: —"},
  };
  for (const auto& c : pointer) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointerReadout(*recording, c.width, c.x).toStdString(), c.expected);
  }
  const QStringList lines = CursorReadout(*recording, 300, 400);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].toStdString(), "A: −200 µs   B: −100 µs   Δt: 100 µs   1/Δt: 10 kHz");
  // Sample 300 has code 44 (+3.24 V), 400 code 144 (-0.76 V).
  EXPECT_EQ(lines[1].toStdString(), "CH1: A 3.24 V   B −760 mV   ΔV −4 V");
  EXPECT_EQ(lines[2].toStdString(), "CH2: A −1 V   B −1 V   ΔV 0 V");
  EXPECT_TRUE(CursorReadout(*recording, 300, 300)[0].endsWith(QStringLiteral("1/Δt: —")));
}

}  // namespace
