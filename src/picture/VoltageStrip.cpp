/*
 * Places each label on its level's row, keeps the texts apart and paints the result. The painter
 * asks for the labels with the canvas's own text height; the list is filled channel by channel,
 * and overlaps are settled once it is complete. Positions therefore rest on the font the canvas
 * has at that moment, and long texts are narrowed only while painting. Levels map over the plot's
 * height when one is given, while the corner labels and the overlap check go by the strip's
 * height.
 */
#include "VoltageStrip.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "OverlayLook.h"
#include "RectUtils.h"
#include "canvas/QtColor.h"
#include "platform/Checked.h"
#include "platform/Format.h"

std::vector<TStripLabel> VoltageStripLabels(const TVoltageStripInput& In, const TTextHeightFn& TextHeight) {
  std::vector<TStripLabel> labels;
  if (!In.Recording) return labels;
  const TRecording& Recording = *In.Recording;
  const TIntRange vRange = RVRange(TRect{0, 0, In.Width, In.PlotHeight > 0 ? In.PlotHeight : In.Height});
  for (const TChannel ch : AnalogChannels(Recording)) {
    const int i = ch;
    // Scaled volts: the reader's volts times the probe factor, in extended precision.
    const long double att = Recording.ProbeFactor(ch);
    const double chScale4 = ToDouble(att * (static_cast<long double>(Recording.Scale(ch)) * 4.0L));
    // The range runs from plus to minus four divisions, so higher voltages get smaller rows: at 1
    // V per division and a height of 400, 1 V lies on row 150.
    const TFloatRange lRange = FloatRange(chScale4, -chScale4);
    const double DataPt = ToDouble(att * static_cast<long double>(Recording.Pos(ch)));

    // A dashed line at the level and the text centred on it.
    auto TextAt = [&](TStripLabelKind kind, const QString& s, double val) {
      TStripLabel l;
      l.Channel = i;
      l.Kind = kind;
      l.Text = s;
      l.CellHeight = TextHeight(s);
      l.HasLine = true;
      l.LineY = MapVal2Range(val, lRange, vRange);
      // Half the height is rounded down: a cell 15 high starts 7 rows above its line.
      l.TextY = CheckedSub<int32_t>(l.LineY, l.CellHeight / 2);
      labels.push_back(l);
    };
    TextAt(TStripLabelKind::Zero, QStringLiteral("0V"), DataPt);
    if (In.aScanned[ch]) {
      const long double hi = att * static_cast<long double>(In.aMax[ch]);
      const long double lo = att * static_cast<long double>(In.aMin[ch]);
      // The text is relative to the zero level but the line is not: with the zero level at 1 V and
      // a maximum at 3 V, the label reads 2V and its line lies at 3 V.
      TextAt(TStripLabelKind::Max, Format(QStringLiteral("%6.3gV"), {hi - DataPt}), ToDouble(hi));
      TextAt(TStripLabelKind::Min, Format(QStringLiteral("%6.3gV"), {lo - DataPt}), ToDouble(lo));
    }
    TStripLabel perDiv;
    perDiv.Channel = i;
    perDiv.Kind = TStripLabelKind::PerDiv;
    const long double vPerDiv = att * static_cast<long double>(Recording.Scale(ch));
    // Placed by the height of "gV", not of its own text: channel 1 at the top and channel 3 below
    // it, channel 2 at the bottom and channel 4 above it.
    switch (i) {
      case 1:
        perDiv.Text = Format(QStringLiteral("%6.3gV/Div"), {vPerDiv});
        perDiv.TextY = 0;
        break;
      case 2:
        perDiv.Text = Format(QStringLiteral("%6.3gV/div"), {vPerDiv});
        perDiv.TextY = CheckedSub<int32_t>(In.Height, TextHeight(QStringLiteral("gV")));
        break;
      case 3:
        perDiv.Text = Format(QStringLiteral("%6.3gV/div"), {vPerDiv});
        perDiv.TextY = TextHeight(QStringLiteral("gV"));
        break;
      default:
        perDiv.Text = Format(QStringLiteral("%6.3gV/div"), {vPerDiv});
        perDiv.TextY =
            CheckedSub<int32_t>(In.Height, CheckedMul<int32_t>(TextHeight(QStringLiteral("gV")), 2));
        break;
    }
    perDiv.CellHeight = TextHeight(perDiv.Text);
    labels.push_back(perDiv);
  }
  // Runs after the loop because a later channel's volts-per-division or zero label can displace an
  // earlier channel's maximum or minimum.
  SeparateStripLabels(labels, In.Height);
  return labels;
}

namespace {

// The rows [Top, Bottom) of a strip Height high that a cell from row y, h high, covers.
struct TRows {
  int64_t Top = 0, Bottom = 0;
  // An empty range meets nothing, so a label of no height or wholly outside the strip neither
  // blocks others nor is blocked.
  bool Meets(const TRows& o) const {
    return Top < Bottom && o.Top < o.Bottom && Top < o.Bottom && o.Top < Bottom;
  }
};
// Clips the cell to the strip: y = -5 with h = 12 covers [0, 7), while y = -20 gives Top 0 and
// Bottom -8, which counts as empty.
TRows RowsIn(int64_t y, int64_t h, int32_t Height) {
  return {std::max<int64_t>(y, 0), std::min<int64_t>(y + std::max<int64_t>(h, 0), Height)};
}

// Lower values are placed first and so keep their rows.
int Importance(const TStripLabel& l) {
  switch (l.Kind) {
    case TStripLabelKind::PerDiv:
      return 0;
    case TStripLabelKind::Zero:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

void SeparateStripLabels(std::vector<TStripLabel>& Labels, int32_t Height) {
  std::vector<size_t> order(Labels.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Sorts indices rather than labels, so the list stays in drawing order. Being stable, the sort
  // leaves a channel's maximum ahead of its minimum, as they were added.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int ia = Importance(Labels[a]), ib = Importance(Labels[b]);
    return ia != ib ? ia < ib : Labels[a].Channel < Labels[b].Channel;
  });
  std::vector<TRows> placed;
  for (const size_t k : order) {
    TStripLabel& l = Labels[k];
    const int64_t h = l.CellHeight, y0 = l.TextY;
    auto free = [&](int64_t y) {
      const TRows r = RowsIn(y, h, Height);
      return std::none_of(placed.begin(), placed.end(), [&](const TRows& p) { return r.Meets(p); });
    };
    std::optional<int64_t> at;
    if (free(y0)) {
      at = y0;
    } else if (l.HasLine && h > 0) {
      // Its line stays on one of its rows: y <= LineY <= y + h - 1.
      const int64_t lo = std::max<int64_t>({int64_t(l.LineY) - h + 1, 0}),
                    hi = std::min<int64_t>(l.LineY, int64_t(Height) - h);
      // Only places directly below or above a placed label are tried, since the shortest move out
      // of an overlap ends touching one. With rows [0, 15) taken, a 15-high label with its line on
      // row 17 starts at 10 and may lie from 3 to 17, so it moves to 15. Of two equally near
      // places the upper one wins, whatever the order of the placed labels.
      for (const TRows& p : placed)
        for (const int64_t y : {p.Bottom, p.Top - h})
          if (y >= lo && y <= hi && free(y) &&
              (!at || std::abs(y - y0) < std::abs(*at - y0) ||
               (std::abs(y - y0) == std::abs(*at - y0) && y < *at)))
            at = y;
    }
    // A dropped text is not added to the placed ones, so it takes no room from the labels after
    // it.
    if (!at) {
      l.Shown = false;
      continue;
    }
    l.TextY = static_cast<int32_t>(*at);
    placed.push_back(RowsIn(*at, h, Height));
  }
}

TColor StripLabelTextColor(TColor Cell) {
  const QColor c = ColorToQColor(Cell);
  const double onBlack = ContrastRatio(c, Qt::black), onWhite = ContrastRatio(c, Qt::white);
  return onBlack >= 4.5 || onBlack >= onWhite ? clBlack : clWhite;
}

void PaintVoltageStrip(const TVoltageStripInput& In, TCanvas& Canvas, const TColorScheme& Colors) {
  // Worked out before the first stroke, so an exception here leaves the canvas untouched.
  const std::vector<TStripLabel> labels =
      VoltageStripLabels(In, [&Canvas](const QString& s) { return Canvas.TextHeight(s); });
  Canvas.Pen.Style = psClear;
  Canvas.Brush.Color = In.Color;
  Canvas.Rectangle(0, 0, In.Width, In.Height);
  // The lines use the pen the canvas has: only its style is set here.
  Canvas.Pen.Style = psDash;
  for (const TStripLabel& l : labels) {
    Canvas.Brush.Color = Colors.Trace(l.Channel);
    if (l.HasLine) {
      Canvas.MoveTo(0, l.LineY);
      Canvas.LineTo(In.Width, l.LineY);
    }
    // Tested only after the line is drawn, so a level whose text was dropped keeps its mark.
    if (!l.Shown) continue;
    // Saved for each label and put back below; otherwise one label's narrowing would carry over to
    // the next.
    const QFont font = Canvas.Font;
    const TColor textColor = Canvas.FontColor;
    Canvas.Font = StripLabelFont(font, l.Text, In.Width);
    Canvas.FontColor = StripLabelTextColor(Colors.Trace(l.Channel));
    Canvas.TextOut(0, l.TextY, l.Text);
    Canvas.Font = font;
    Canvas.FontColor = textColor;
  }
}

QFont StripLabelFont(const QFont& Font, const QString& Text, int Width) {
  const int natural = QFontMetrics(Font).horizontalAdvance(Text);
  // A text without width or a strip without width leaves nothing to scale, and a zero natural
  // width would divide by zero below.
  if (natural <= Width || natural <= 0 || Width <= 0) return Font;
  // Qt reports a stretch of 0 for a font that sets none; it counts as the normal 100 here.
  const int base = Font.stretch() > 0 ? Font.stretch() : 100;
  // The advance shrinks in proportion to the stretch, but rounds per glyph: step down from the
  // proportional guess until the text fits.
  QFont narrow = Font;
  // A text 80 wide in 60 pixels starts at 100 * 60 / 80 = 75; the cap of base - 1 makes the first
  // try narrower than the given font even when the division would return base.
  for (int stretch = std::min(base - 1, base * Width / natural); stretch >= 1; --stretch) {
    narrow.setStretch(stretch);
    if (QFontMetrics(narrow).horizontalAdvance(Text) <= Width) return narrow;
  }
  // Reached when no tried stretch fits: the narrowest one is returned and the text may still run
  // past Width.
  return narrow;
}
