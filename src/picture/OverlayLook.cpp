/*
 * Two separate jobs meet here. One derives a set of overlay colours from the plot's background:
 * luminance gives a contrast ratio, and the ratio picks the dark or light set. The other places
 * the read-out box: each corner tried is scored by repainting the plot under the box off screen
 * and counting lit pixels, and the lowest count wins. No state is kept between calls, so a new
 * background, zoom or scroll position needs a new call.
 */
#include "OverlayLook.h"

#include <QImage>
#include <cmath>

#include "WavePlot.h"
#include "canvas/Canvas.h"
#include "canvas/QtColor.h"
#include "platform/Errors.h"

namespace {

double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Black or white, whichever stands out more on c.
QColor TextOn(const QColor& c) {
  // Orange (255, 140, 0) has a luminance near 0.40: about 9 to black against 2.3 to white, so its
  // letter is black.
  return ContrastRatio(c, Qt::black) >= ContrastRatio(c, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace

double ContrastRatio(const QColor& A, const QColor& B) {
  const double a = Luminance(A), b = Luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The two ratios meet at a luminance of about 0.179, well below the middle of the scale, so many
// mid-tones count as light.
bool IsLightBackground(TColor Background) {
  const QColor c = ColorToQColor(Background);
  return ContrastRatio(c, Qt::black) > ContrastRatio(c, Qt::white);
}

TOverlayColors OverlayColors(TColor Background) {
  TOverlayColors k;
  if (!IsLightBackground(Background)) {
    k.Cursor = {QColor(255, 140, 0), QColor(0, 200, 255)};
    k.Zero = QColor(255, 230, 0);
    k.RulerBand = QColor(0, 0, 0, 170);
    k.RulerTick = QColor(200, 200, 200);
    k.RulerText = Qt::white;
    k.ReadoutBox = QColor(0, 0, 0, 190);
    // Thin enough for the traces to show, thick enough for 4.5:1 text over the brightest of them.
    k.ReadoutBoxOverTraces = QColor(0, 0, 0, 120);
    k.ReadoutText = QColor(230, 230, 230);
  } else {
    // The same hues, dark enough for at least 3:1 against white, cream, sky blue or silver.
    k.Cursor = {QColor(160, 60, 0), QColor(0, 90, 190)};
    k.Zero = QColor(120, 85, 0);
    k.RulerBand = QColor(255, 255, 255, 200);
    k.RulerTick = QColor(70, 70, 70);
    k.RulerText = Qt::black;
    k.ReadoutBox = QColor(255, 255, 255, 215);
    k.ReadoutBoxOverTraces = QColor(255, 255, 255, 130);
    k.ReadoutText = QColor(20, 20, 20);
  }
  // Needs the cursor colours chosen above, so it must stay after both branches.
  k.CursorName = {TextOn(k.Cursor[0]), TextOn(k.Cursor[1])};
  return k;
}

QStringList FitReadoutLines(const QStringList& Lines, const QFontMetrics& Metrics, int MaxWidth) {
  const QString gap = QStringLiteral("   ");
  QStringList fitted;
  for (const QString& line : Lines) {
    if (Metrics.horizontalAdvance(line) <= MaxWidth) {
      fitted << line;
      continue;
    }
    QString current;
    for (const QString& item : line.split(gap)) {
      const QString longer = current.isEmpty() ? item : current + gap + item;
      // With 40-pixel items, 10-pixel gaps and MaxWidth 100, two items join (90) and the third
      // starts a new line (140). The test for an empty line lets an item wider than MaxWidth stand
      // alone, unbroken, so a result can still exceed the width.
      if (!current.isEmpty() && Metrics.horizontalAdvance(longer) > MaxWidth) {
        fitted << current;
        current = item;
      } else {
        current = longer;
      }
    }
    fitted << current;
  }
  return fitted;
}

QRect ReadoutBoxAt(TCorner Corner, QSize View, QSize Box, int Margin, int Top, int Bottom) {
  const bool right = Corner == TCorner::BottomRight || Corner == TCorner::TopRight;
  const bool bottom = Corner == TCorner::BottomRight || Corner == TCorner::BottomLeft;
  const int x = right ? View.width() - Margin - Box.width() : Margin;
  const int y = bottom ? View.height() - Bottom - Box.height() : Top;
  return QRect(QPoint(x, y), Box);
}

int64_t TracePixelsIn(const TPlotView& Plot, QRect Rect) {
  // Columns past the plot's right end hold no trace, so they are cut off before the image is
  // sized.
  Rect &= QRect(0, 0, std::max(0, Plot.Width - Plot.Left), Plot.Height);
  if (!Plot.Recording || Plot.UnzoomedWidth == 0 || Rect.isEmpty()) return 0;
  QImage img(Rect.size(), QImage::Format_RGB32);
  try {
    TCanvas canvas(img, QPoint(int(int64_t(Plot.Left) + Rect.left()), Rect.top()), clBlack);
    // White traces on black with the grid off: the remaining channels and lanes take their
    // dark-background colours, none of them black, so a pixel that is not black counts as trace.
    PaintPlot(canvas, *Plot.Recording, {Plot.Width, Plot.Height, Plot.UnzoomedWidth},
              {{clWhite, clWhite, clBlack, clBlack, false}, Plot.LineWidth}, Plot.Summary);
  } catch (const Exception&) {
    return 0;  // nothing drawn: the plot reports the error itself
  }
  int64_t n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    // The mask drops the top byte, which this format keeps at 0xFF even for black.
    for (int x = 0; x < img.width(); ++x) n += (row[x] & 0xFFFFFF) != 0;
  }
  return n;
}

TReadoutPlace PlaceReadout(const TPlotView& Plot, QSize View, QSize Box, int Margin, int Top, int Bottom,
                           TCorner Current) {
  TReadoutPlace best;
  bool any = false;
  auto consider = [&](TCorner corner) {
    const QRect box = ReadoutBoxAt(corner, View, Box, Margin, Top, Bottom);
    const int64_t pixels = TracePixelsIn(Plot, box);
    // A default place already has 0 pixels, which no count can beat; without the flag the first
    // corner would never be stored.
    if (!any || pixels < best.TracePixels) best = {corner, box, pixels};
    any = true;
  };
  // The current corner first: a later one must be strictly better to move the box.
  consider(Current);
  // Each try repaints part of the plot, so the search stops at the first free corner. From TopLeft
  // with 40 pixels, BottomRight with 12 beats a later BottomLeft with 12.
  for (const TCorner c : {TCorner::BottomRight, TCorner::BottomLeft, TCorner::TopRight, TCorner::TopLeft})
    if (c != Current && best.TracePixels > 0) consider(c);
  return best;
}
