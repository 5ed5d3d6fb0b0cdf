#include "VoltageStrip.h"

#include <QFontMetrics>
#include <algorithm>

#include "RectUtils.h"
#include "platform/Checked.h"
#include "platform/Format.h"

std::vector<TStripLabel> VoltageStripLabels(const TVoltageStripInput& In, const TTextHeightFn& TextHeight) {
  std::vector<TStripLabel> labels;
  if (!In.RigolFile) return labels;
  const TRecording& rf = *In.RigolFile;
  const TIntRange vRange = RVRange(TRect{0, 0, In.Width, In.PlotHeight > 0 ? In.PlotHeight : In.Height});
  for (int i = 1; i <= rf.ChannelCount(); ++i) {
    const TChannel ch(i);
    if (!rf.Recorded(ch)) continue;
    // Scaled volts: the reader's volts times the probe factor, in extended precision.
    const long double att = rf.ProbeFactor(ch);
    const double chScale4 = ToDouble(att * (static_cast<long double>(rf.Scale(ch)) * 4.0L));
    const TFloatRange lRange = FloatRange(chScale4, -chScale4);
    const double DataPt = ToDouble(att * static_cast<long double>(rf.Pos(ch)));

    // A dashed line at the level and the text centred on it.
    auto TextAt = [&](const QString& s, double val) {
      TStripLabel l;
      l.Channel = i;
      l.Text = s;
      l.HasLine = true;
      l.LineY = MapVal2Range(val, lRange, vRange);
      l.TextY = CheckedSub<int32_t>(l.LineY, TextHeight(s) / 2);
      labels.push_back(l);
    };
    TextAt(QStringLiteral("0V"), DataPt);
    if (In.aScanned[ch]) {
      const long double hi = att * static_cast<long double>(In.aMax[ch]);
      const long double lo = att * static_cast<long double>(In.aMin[ch]);
      TextAt(Format(QStringLiteral("%6.3gV"), {hi - DataPt}), ToDouble(hi));
      TextAt(Format(QStringLiteral("%6.3gV"), {lo - DataPt}), ToDouble(lo));
    }
    TStripLabel perDiv;
    perDiv.Channel = i;
    const long double vPerDiv = att * static_cast<long double>(rf.Scale(ch));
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
    labels.push_back(perDiv);
  }
  return labels;
}

void PaintVoltageStrip(const TVoltageStripInput& In, TCanvas& Canvas, const TColorScheme& Colors) {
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
    const QFont font = Canvas.Font;
    Canvas.Font = StripLabelFont(font, l.Text, In.Width);
    Canvas.TextOut(0, l.TextY, l.Text);
    Canvas.Font = font;
  }
}

QFont StripLabelFont(const QFont& Font, const QString& Text, int Width) {
  const int natural = QFontMetrics(Font).horizontalAdvance(Text);
  if (natural <= Width || natural <= 0 || Width <= 0) return Font;
  const int base = Font.stretch() > 0 ? Font.stretch() : 100;
  // The advance shrinks in proportion to the stretch, but rounds per glyph: step down from the
  // proportional guess until the text fits.
  QFont narrow = Font;
  for (int stretch = std::min(base - 1, base * Width / natural); stretch >= 1; --stretch) {
    narrow.setStretch(stretch);
    if (QFontMetrics(narrow).horizontalAdvance(Text) <= Width) return narrow;
  }
  return narrow;
}
