// The voltage strip's labels as drawn: no two cover one another, on real recordings and on
// generated ones whose levels coincide; each text reads against its cell on every preset; and a
// strip in which nothing met keeps the look it always had.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <memory>
#include <set>
#include <vector>

#include "canvas/QtColor.h"
#include "picture/ColorSchemes.h"
#include "picture/OverlayLook.h"
#include "picture/RecordingPictures.h"
#include "picture/VoltageStrip.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "recording/OpenedRecording.h"
#include "support/SeparatorScope.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace {

constexpr int32_t W = kStripPanelWidth;

QFont StripFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(kPageFontPixelSize);
  return font;
}

// A recording opened as the window opens it, with its extremes.
struct TOpened {
  std::unique_ptr<TRecording> File;
  TExtremes Extremes;
  explicit TOpened(const QString& Path) : File(OpenValidRecording(Path)) {
    Extremes = ScanExtremes(*File, static_cast<int32_t>(File->FirstSignalSample()));
  }
  TVoltageStripInput Input(int32_t Height) const {
    return StripInput(*File, Extremes, TStripGeometry{W, Height, Height, kStripColor});
  }
};

// The labels whose text is drawn.
std::vector<TStripLabel> Labels(const TVoltageStripInput& In) {
  const QFontMetrics fm(StripFont());
  std::vector<TStripLabel> shown;
  for (const TStripLabel& l : VoltageStripLabels(In, [&fm](const QString&) { return fm.height(); }))
    if (l.Shown) shown.push_back(l);
  return shown;
}

// The rows of every label's line, of those whose text is left out too.
std::set<int> LineRows(const TVoltageStripInput& In) {
  const QFontMetrics fm(StripFont());
  std::set<int> rows;
  for (const TStripLabel& l : VoltageStripLabels(In, [&fm](const QString&) { return fm.height(); }))
    if (l.HasLine) rows.insert(l.LineY);
  return rows;
}

// The rectangle a label's cell covers in the strip: from x = 0 as wide as its text in the font it
// is drawn in, its cell's rows, clipped to the strip.
QRect CellRect(const TStripLabel& l, int32_t Height) {
  const QFont font = StripLabelFont(StripFont(), l.Text, W);
  const QRect cell(0, l.TextY, QFontMetrics(font).horizontalAdvance(l.Text), QFontMetrics(font).height());
  return cell.intersected(QRect(0, 0, W, Height));
}

void ExpectApart(const std::vector<TStripLabel>& labels, int32_t Height) {
  for (size_t a = 0; a < labels.size(); ++a) {
    const TStripLabel& l = labels[a];
    // Each label stays level with its line: the line runs along one of its cell's rows.
    if (l.HasLine) {
      EXPECT_GE(l.LineY, l.TextY) << l.Text.toStdString();
      EXPECT_LT(l.LineY, l.TextY + l.CellHeight) << l.Text.toStdString();
    }
    for (size_t b = a + 1; b < labels.size(); ++b)
      EXPECT_FALSE(CellRect(l, Height).intersects(CellRect(labels[b], Height)))
          << "channel " << l.Channel << " \"" << l.Text.toStdString() << "\" at " << l.TextY
          << " and channel " << labels[b].Channel << " \"" << labels[b].Text.toStdString() << "\" at "
          << labels[b].TextY;
  }
}

// The strip heights tried: a small window, the default window's, a tall one.
constexpr int32_t kHeights[] = {150, 400, 627, 900};

TEST(StripLabelLayout, RealRecordingsLabelsNeverMeet) {
  SKIP_WITHOUT_SHARED_DATA();
  TSeparatorScope dot(QLatin1Char('.'));
  for (const char* name : {
           "DS1000E-A.wfm",
           "DS1102D-A.wfm",
           "DS1102E-B.wfm",
           "DS1102E-D.wfm",
           "DS1102E-G.wfm",
           "DS1000Z/DS1054Z-A.wfm",
           "DS1000Z/DS1054Z-B.wfm",
           "DS1000Z/DS1054Z-ch1SquareCH2Uart.wfm",
           "DS1000Z/DS1054Z-ch1SquareCH4Uart.wfm",
           "DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm",
       }) {
    SCOPED_TRACE(name);
    const QString path = SharedData(QString::fromUtf8(name));
    const TOpened o(path);
    for (const int32_t h : kHeights) {
      SCOPED_TRACE(h);
      ExpectApart(Labels(o.Input(h)), h);
    }
  }
}

// Generated four-channel recordings: every channel on one level, levels a few pixels apart, and
// extremes on the zero line.
TEST(StripLabelLayout, CoincidingLevelsNeverMeet) {
  TSeparatorScope dot(QLatin1Char('.'));
  TTestDir dir;
  struct TCase {
    const char* name;
    std::array<uint8_t, 4> low, high;  // each channel's codes alternate between these
    std::array<float, 4> pos;
  } const cases[] = {
      {"all on one level", {116, 116, 116, 116}, {116, 116, 116, 116}, {0, 0, 0, 0}},
      {"all the same square", {90, 90, 90, 90}, {140, 140, 140, 140}, {0, 0, 0, 0}},
      {"levels a code apart", {100, 101, 102, 103}, {150, 151, 152, 153}, {0, 0.04f, 0.08f, 0.12f}},
      {"minima on the zero line", {116, 116, 116, 116}, {160, 150, 140, 130}, {0, 0, 0, 0}},
      {"the third's maximum on the fourth's minimum", {30, 60, 110, 116}, {80, 90, 130, 200}, {2, 1, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDs1000zFields z;
    for (int i = 0; i < 4; ++i)
      z.ch[i] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = c.pos[i]};
    const uint32_t n = 2000;
    std::array<std::vector<uint8_t>, 4> codes;
    for (int i = 0; i < 4; ++i)
      for (uint32_t k = 0; k < n; ++k) codes[i].push_back(k / 100 % 2 ? c.high[i] : c.low[i]);
    const TOpened o(dir.Write(QStringLiteral("four.wfm"), BuildDs1000z(z, codes, n)));
    for (const int32_t h : {30, 60, 150, 400, 627}) {
      SCOPED_TRACE(h);
      ExpectApart(Labels(o.Input(h)), h);
    }
  }
}

// What the canvas draws for one label alone on a strip of Height rows: its cell and text.
QImage LabelAlone(const TStripLabel& l, int32_t Height, TColor Cell) {
  QImage img(W, Height, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(img);
  c.Font = StripLabelFont(StripFont(), l.Text, W);
  c.Brush.Color = Cell;
  c.FontColor = StripLabelTextColor(Cell);
  c.TextOut(0, l.TextY, l.Text);
  return img;
}

QImage PaintedStrip(const TVoltageStripInput& In, const TColorScheme& Colors) {
  QImage img(W, In.Height, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c(img);
  c.Font = StripFont();
  PaintVoltageStrip(In, c, Colors);
  return img;
}

TColorScheme PresetColors(TColorPreset Preset) {
  return ReadColorScheme(TMemIniFile(QString(), QString()), Preset);
}

// In the painted strip of the four-channel recording, each label's cell shows whole, as it does
// drawn alone (but where another label's dashed line, drawn later, crosses it).
TEST(StripLabelLayout, EveryLabelShowsWholeInThePaintedStrip) {
  SKIP_WITHOUT_SHARED_DATA();
  TSeparatorScope dot(QLatin1Char('.'));
  const TOpened o(SharedData(QStringLiteral("DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm")));
  for (const TColorPreset preset : {TColorPreset::Program, TColorPreset::RigolInverted}) {
    const TColorScheme colors = PresetColors(preset);
    for (const int32_t h : kHeights) {
      SCOPED_TRACE(h);
      const TVoltageStripInput in = o.Input(h);
      const std::vector<TStripLabel> labels = Labels(in);
      const std::set<int> lineRows = LineRows(in);
      const QImage strip = PaintedStrip(in, colors);
      for (const TStripLabel& l : labels) {
        SCOPED_TRACE(l.Text.toStdString());
        const QImage alone = LabelAlone(l, h, colors.Trace(l.Channel));
        const QRect r = CellRect(l, h);
        int differing = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
          if (!lineRows.count(y))
            for (int x = r.left(); x <= r.right(); ++x) differing += strip.pixel(x, y) != alone.pixel(x, y);
        EXPECT_EQ(differing, 0) << "channel " << l.Channel << " at " << l.TextY;
      }
    }
  }
}

// Every label's text against its cell, as painted, on every preset and for every channel: at least
// 4.5:1; and black, as it always was, where black reaches that.
TEST(StripLabelLayout, TextReadsOnEveryPresetAndChannel) {
  TSeparatorScope dot(QLatin1Char('.'));
  TTestDir dir;
  // Four channels on levels far apart: each label's cell shows whole.
  TDs1000zFields z;
  const float pos[4] = {2.5f, -2.5f, 1, -1};
  for (int i = 0; i < 4; ++i) z.ch[i] = {.enabled = true, .probe = 6, .scaleVolts = 2.0f, .posVolts = pos[i]};
  const uint32_t n = 2000;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int i = 0; i < 4; ++i) codes[i] = std::vector<uint8_t>(n, 116);
  const TOpened o(dir.Write(QStringLiteral("four.wfm"), BuildDs1000z(z, codes, n)));
  const int32_t h = 627;
  const TVoltageStripInput in = o.Input(h);
  const std::vector<TStripLabel> labels = Labels(in);
  const std::set<int> lineRows = LineRows(in);
  for (const TColorPreset preset : {TColorPreset::Current, TColorPreset::User, TColorPreset::Program,
                                    TColorPreset::RigolInverted, TColorPreset::RigolStandard}) {
    SCOPED_TRACE(PresetSection(preset).toStdString());
    const TColorScheme colors = PresetColors(preset);
    const QImage strip = PaintedStrip(in, colors);
    std::set<int> seen;
    for (const TStripLabel& l : labels) {
      SCOPED_TRACE(l.Channel);
      seen.insert(l.Channel);
      const QColor cell = ColorToQColor(colors.Trace(l.Channel));
      const bool blackReads = ContrastRatio(cell, Qt::black) >= 4.5;
      const QRect r = CellRect(l, h);
      int textPixels = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
          const QColor px = QColor::fromRgb(strip.pixel(x, y));
          if (lineRows.count(y) || px == cell) continue;
          ++textPixels;
          ASSERT_GE(ContrastRatio(px, cell), 4.5) << l.Text.toStdString() << " at " << x << "," << y;
          if (blackReads) {
            ASSERT_EQ(px, QColor(Qt::black)) << l.Text.toStdString();
          }
        }
      EXPECT_GT(textPixels, 10) << l.Text.toStdString();
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
  }
}

// The rule itself over the presets' channel colours and a few user picks.
TEST(StripLabelLayout, TextColourRule) {
  struct {
    const char* name;
    TColor cell;
    TColor text;
  } const cases[] = {
      {"olive (Program channel 1)", clOlive, clBlack},
      {"teal (Program channel 2)", clTeal, clWhite},
      {"purple (light channel 4)", 0x800080, clWhite},
      {"dark green (light channel 3)", 0x008000, clWhite},
      {"fuchsia (Program channel 3)", clFuchsia, clBlack},
      {"orange (Program channel 4)", 0x00A5FF, clBlack},
      {"light blue (light channel 1)", 0xFF8B8B, clBlack},
      {"white", clWhite, clBlack},
      {"navy", clNavy, clWhite},
      {"black", clBlack, clWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StripLabelTextColor(c.cell), c.text);
    EXPECT_GE(ContrastRatio(ColorToQColor(StripLabelTextColor(c.cell)), ColorToQColor(c.cell)), 4.5);
  }
}

// The old rule, every text centred on its level in black: a strip where nothing met draws the very
// same pixels.
void PaintOldRule(const TVoltageStripInput& In, const std::vector<TStripLabel>& Labels, TCanvas& Canvas,
                  const TColorScheme& Colors) {
  Canvas.Pen.Style = psClear;
  Canvas.Brush.Color = In.Color;
  Canvas.Rectangle(0, 0, In.Width, In.Height);
  Canvas.Pen.Style = psDash;
  for (const TStripLabel& l : Labels) {
    Canvas.Brush.Color = Colors.Trace(l.Channel);
    if (l.HasLine) {
      Canvas.MoveTo(0, l.LineY);
      Canvas.LineTo(In.Width, l.LineY);
    }
    const QFont font = Canvas.Font;
    Canvas.Font = StripLabelFont(font, l.Text, In.Width);
    Canvas.TextOut(0, l.HasLine ? l.LineY - Canvas.TextHeight(l.Text) / 2 : l.TextY, l.Text);
    Canvas.Font = font;
  }
}

// A real single-channel recording and a generated two-channel one whose levels lie far apart, on
// presets where black text reaches 4.5:1 on every cell.
TEST(StripLabelLayout, AStripWhereNothingMetIsUnchanged) {
  SKIP_WITHOUT_SHARED_DATA();
  TSeparatorScope dot(QLatin1Char('.'));
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 4000;
  f.ch1.pos = 50;  // two divisions up
  f.ch2 = {.written = 1, .pos = -50};
  const QString apart = dir.Write(
      QStringLiteral("apart.wfm"),
      BuildWfm(f, GenerateWave(TWaveKind::Sine, 4000, 3, 30), GenerateWave(TWaveKind::Square, 4000, 5, 20)));
  struct {
    QString path;
    TColorPreset preset;
    size_t labels;
  } const cases[] = {
      {SharedData(QStringLiteral("DS1102E-B.wfm")), TColorPreset::Program, 4},
      {apart, TColorPreset::RigolInverted, 8},
      {apart, TColorPreset::User, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const TOpened o(c.path);
    TColorScheme colors = PresetColors(c.preset);
    // Program Standard's teal takes white text (black reaches 4.4:1 on it): channel 2 in olive.
    if (c.preset == TColorPreset::User) colors.Analog[1] = clOlive;
    // Tall enough that no two labels meet (in a strip of 150 rows some do).
    for (const int32_t h : {400, 627, 900}) {
      SCOPED_TRACE(h);
      const TVoltageStripInput in = o.Input(h);
      const std::vector<TStripLabel> labels = Labels(in);
      ASSERT_EQ(labels.size(), c.labels) << "a label's text was left out";
      const QImage now = PaintedStrip(in, colors);
      QImage old(W, h, QImage::Format_RGB32);
      old.fill(Qt::white);
      {
        TCanvas canvas(old);
        canvas.Font = StripFont();
        PaintOldRule(in, labels, canvas, colors);
      }
      int differing = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < W; ++x) differing += now.pixel(x, y) != old.pixel(x, y);
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
