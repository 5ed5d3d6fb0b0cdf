// The overlay's colours against the plot's background, and the corner the cursors' read-out takes
// where the traces leave room for it.
#include "canvas/QtColor.h"
#include "picture/OverlayLook.h"

#include <gtest/gtest.h>

#include <QFont>

#include "picture/ColorSchemes.h"
#include "platform/IniFile.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"
#include "wfm/WfmTestHelpers.h"

namespace {

// Marks drawn as lines and shapes need a contrast of at least 3:1 to their background to be seen.
constexpr double kMarkContrast = 3.0;

TEST(OverlayLookTest, MarkersStandOutOnDarkAndLightBackgrounds) {
  struct {
    const char* name;
    TColor background;
    bool light;
  } const cases[] = {
      {"black (Program Standard, Rigol Standard)", clBlack, false},
      {"navy", clNavy, false},
      {"maroon", clMaroon, false},
      {"purple", clPurple, false},
      {"white (Rigol Inverted)", clWhite, true},
      {"cream", clCream, true},
      {"sky blue", clSkyBlue, true},
      {"money green", clMoneyGreen, true},
      {"silver", clSilver, true},
      {"yellow", clYellow, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsLightBackground(c.background), c.light);
    const QColor bk = ColorToQColor(c.background);
    const TOverlayColors k = OverlayColors(c.background);
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(ContrastRatio(k.Cursor[i], bk), kMarkContrast) << "cursor " << i;
      // The letter on the cursor's name box reads as text does.
      EXPECT_GE(ContrastRatio(k.CursorName[i], k.Cursor[i]), 4.5) << "cursor name " << i;
    }
    EXPECT_GE(ContrastRatio(k.Zero, bk), kMarkContrast) << "trigger mark";
    // Text on the ruler's band and the read-out's box, each blended over the background.
    auto over = [&](const QColor& top) {
      const double a = top.alphaF();
      return QColor::fromRgbF(float(top.redF() * a + bk.redF() * (1 - a)),
                              float(top.greenF() * a + bk.greenF() * (1 - a)),
                              float(top.blueF() * a + bk.blueF() * (1 - a)));
    };
    EXPECT_GE(ContrastRatio(k.RulerText, over(k.RulerBand)), 4.5);
    EXPECT_GE(ContrastRatio(k.ReadoutText, over(k.ReadoutBox)), 4.5);
    EXPECT_GE(ContrastRatio(k.Zero, over(k.RulerBand)), kMarkContrast)
        << "the trigger's triangle on the band";
  }
  // Over a dark background the overlay looks as it always did.
  const TOverlayColors dark = OverlayColors(clBlack);
  EXPECT_EQ(dark.Cursor[0], QColor(255, 140, 0));
  EXPECT_EQ(dark.Cursor[1], QColor(0, 200, 255));
  EXPECT_EQ(dark.CursorName[0], QColor(Qt::black));
  EXPECT_EQ(dark.Zero, QColor(255, 230, 0));
  EXPECT_EQ(dark.RulerBand, QColor(0, 0, 0, 170));
  EXPECT_EQ(dark.ReadoutBox, QColor(0, 0, 0, 190));
}

// The overlay's text over the traces themselves, on every preset and over every channel's trace
// colour: the ruler's labels on its band, where a trace runs under it, and the read-out in its
// thinner box, taken where no corner is free of traces.
TEST(OverlayLookTest, TextReadsOverEveryPresetsTraces) {
  const TMemIniFile none{QString(), QString()};
  for (const TColorPreset preset :
       {TColorPreset::Program, TColorPreset::RigolInverted, TColorPreset::RigolStandard}) {
    SCOPED_TRACE(PresetSection(preset).toStdString());
    const TColorScheme colors = ReadColorScheme(none, preset);
    const TOverlayColors k = OverlayColors(colors.BkGnd);
    for (int ch = 1; ch <= 4; ++ch) {
      SCOPED_TRACE(ch);
      const QColor trace = ColorToQColor(colors.Trace(ch));
      auto over = [&](const QColor& top) {
        const double a = top.alphaF();
        return QColor::fromRgbF(float(top.redF() * a + trace.redF() * (1 - a)),
                                float(top.greenF() * a + trace.greenF() * (1 - a)),
                                float(top.blueF() * a + trace.blueF() * (1 - a)));
      };
      EXPECT_GE(ContrastRatio(k.RulerText, over(k.RulerBand)), 4.5) << "ruler";
      EXPECT_GE(ContrastRatio(k.ReadoutText, over(k.ReadoutBoxOverTraces)), 4.5) << "read-out over traces";
      EXPECT_GE(ContrastRatio(k.ReadoutText, over(k.ReadoutBox)), 4.5) << "read-out";
    }
  }
}

TEST(OverlayLookTest, ReadoutLinesBreakAtTheirGapsInANarrowView) {
  const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), 9));
  const QStringList lines = {QStringLiteral("A: −6.66 ms   B: −1.29 ms   Δt: 5.37 ms   1/Δt: 186.2 Hz"),
                             QStringLiteral("CH1: A 4.32 V   B −3.36 V   ΔV −7.68 V")};
  const int whole = fm.horizontalAdvance(lines[0]);
  struct {
    const char* name;
    int maxWidth;
    int count;  // lines after fitting
  } const cases[] = {
      {"room for all", whole, 2},
      {"the first line in two",
       fm.horizontalAdvance(QStringLiteral("A: −6.66 ms   B: −1.29 ms   Δt: 5.37 ms")), 3},
      {"one item a line where nothing fits", 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList fitted = FitReadoutLines(lines, fm, c.maxWidth);
    EXPECT_EQ(fitted.size(), c.count) << fitted.join(QLatin1Char('|')).toStdString();
    // Nothing is lost or reordered: joined at the gaps, the lines are the items in their order.
    EXPECT_EQ(fitted.join(QStringLiteral("   ")), lines.join(QStringLiteral("   ")));
    for (const QString& l : fitted)
      if (l.contains(QStringLiteral("   "))) {
        EXPECT_LE(fm.horizontalAdvance(l), c.maxWidth) << l.toStdString();
      }
  }
}

// A plot of 1000 x 600 showing a 12000-sample recording whole; the read-out's box 400 x 60.
class ReadoutPlaceTest : public ::testing::Test {
 protected:
  // Channel 1 at code `code` all along, or the given codes.
  void Record(std::vector<uint8_t> codes) {
    TWfmFields f;
    f.noDatapoints = 12000;
    FFile = OpenBytes(FDir, QStringLiteral("r.wfm"), BuildWfm(f, codes, {}));
    FPlot = {FFile.get(), 1000, 600, 1000, 0, 3};
  }
  TReadoutPlace Place(TCorner current = TCorner::BottomRight) const {
    return PlaceReadout(FPlot, QSize(1000, 600), QSize(400, 60), 4, 24, 24, current);
  }
  TTestDir FDir;
  std::unique_ptr<TRigolWFMFile> FFile;
  TPlotView FPlot;
};

TEST_F(ReadoutPlaceTest, TakesTheCornerTheTracesLeaveFree) {
  // Code 25 draws at the top row, 125 in the middle, 215 near the bottom (3.6 divisions down).
  struct {
    const char* name;
    std::vector<uint8_t> codes;
    TCorner current;
    TCorner expected;
  } const cases[] = {
      {"a trace along the top: the bottom right as always", std::vector<uint8_t>(12000, 30),
       TCorner::BottomRight, TCorner::BottomRight},
      {"a trace along the bottom: up to the top right", std::vector<uint8_t>(12000, 215),
       TCorner::BottomRight, TCorner::TopRight},
      {"a free corner keeps the box", std::vector<uint8_t>(12000, 125), TCorner::TopLeft, TCorner::TopLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record(c.codes);
    const TReadoutPlace p = Place(c.current);
    EXPECT_EQ(p.Corner, c.expected);
    EXPECT_EQ(p.TracePixels, 0);
    EXPECT_EQ(p.Box, ReadoutBoxAt(c.expected, QSize(1000, 600), QSize(400, 60), 4, 24, 24));
    EXPECT_EQ(TracePixelsIn(FPlot, p.Box), 0);
  }
  // A trace along the top that falls to the bottom in its right half (a step at the middle): the
  // bottom left is as free as the top right, and the nearer of the two to the place the box had.
  std::vector<uint8_t> step(12000, 30);
  std::fill(step.begin() + 6000, step.end(), 215);
  Record(step);
  EXPECT_EQ(Place().Corner, TCorner::BottomLeft);
  EXPECT_GT(TracePixelsIn(FPlot, ReadoutBoxAt(TCorner::BottomRight, {1000, 600}, {400, 60}, 4, 24, 24)), 0);
}

TEST_F(ReadoutPlaceTest, WithoutAFreeCornerTheOneCoveringTheLeast) {
  // Noise over the whole height, quieter on the left half of the record.
  std::vector<uint8_t> codes = GenerateWave(TWaveKind::Noise, 12000, 1, 100, 7);
  for (size_t j = 0; j < 6000; j += 2) codes[j] = 125;
  Record(codes);
  const TReadoutPlace p = Place();
  ASSERT_GT(p.TracePixels, 0);
  for (const TCorner c : {TCorner::BottomRight, TCorner::BottomLeft, TCorner::TopRight, TCorner::TopLeft})
    EXPECT_LE(p.TracePixels, TracePixelsIn(FPlot, ReadoutBoxAt(c, {1000, 600}, {400, 60}, 4, 24, 24)));
  // Scrolled so the box lies over another part of the record, the count follows the traces there.
  FPlot.Left = 0;
  const int64_t atStart = TracePixelsIn(FPlot, QRect(0, 0, 10, 600));
  EXPECT_GT(atStart, 0);
  EXPECT_EQ(TracePixelsIn(FPlot, QRect(0, 0, 0, 600)), 0);
  EXPECT_EQ(TracePixelsIn(FPlot, QRect(2000, 0, 50, 600)), 0) << "beside the plot";
}

}  // namespace
