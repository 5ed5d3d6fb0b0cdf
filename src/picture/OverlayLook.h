#pragma once
// What the overlay draws over a plot, in which colours, and where the cursors' read-out goes.
//
// Colours: the cursors, the trigger mark, the ruler and the read-out keep their look over a dark
// plot background; over a light one (Rigol Inverted, any light colour) they take darker markers
// and a light band and box with dark text, so every marker keeps its contrast to the background.
//
// Place of the read-out: one of the plot's corners, the one where the traces leave room for it, so
// it never hides the part of the signal the user is looking at while some corner is free.
#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <array>
#include <cstdint>

#include "measure/CodeSummary.h"
#include "platform/Color.h"

class TRecording;

struct TOverlayColors {
  std::array<QColor, 2> Cursor;      // cursor A and B: their dashed lines and name boxes
  std::array<QColor, 2> CursorName;  // the letter on each name box
  QColor Zero;                       // the trigger instant: dotted line and triangle
  QColor RulerBand, RulerTick, RulerText;
  QColor ReadoutBox, ReadoutText;
  // The read-out's box where no corner is free of traces: thinner, so they show through.
  QColor ReadoutBoxOverTraces;
};

// Whether text and marks read better dark than light on Background (a system colour resolved as
// drawn): its contrast to black exceeds its contrast to white.
bool IsLightBackground(TColor Background);
TOverlayColors OverlayColors(TColor Background);
// The contrast ratio of two colours, (L1 + 0.05) / (L2 + 0.05) of their relative luminances, as the
// accessibility guidelines define it (1 for the same colour, 21 for black on white).
double ContrastRatio(const QColor& A, const QColor& B);

// The read-out's lines for a box at most MaxWidth pixels wide: a line wider than that is broken at
// the gaps between its items ("A: 1 ms   B: 2 ms   Δt: ..."), as few times as it takes.
QStringList FitReadoutLines(const QStringList& Lines, const QFontMetrics& Metrics, int MaxWidth);

// The corners, in the order they are preferred: bottom right (beside the ruler's end), bottom left,
// top right, top left.
enum class TCorner { BottomRight, BottomLeft, TopRight, TopLeft };

// The read-out's box of size Box in a view of size View: in a corner, Margin from the sides, below
// Top at the top and above Bottom at the bottom (rows kept for the cursors' names and the ruler).
QRect ReadoutBoxAt(TCorner Corner, QSize View, QSize Box, int Margin, int Top, int Bottom);

// The plot whose visible part the view shows: its box (logical Width x Height, UnzoomedWidth as the plot
// takes it), the logical column at the view's left edge, its trace pen's width, and the summary of
// the file's codes the plot is drawn with (none while it is being built).
struct TPlotView {
  const TRecording* Recording = nullptr;
  int32_t Width = 0, Height = 0, UnzoomedWidth = 0, Left = 0;
  int LineWidth = 3;
  const TCodeSummary* Summary = nullptr;
};

// How many pixels of Rect (view coordinates) the plot's traces cover, drawn as the plot draws them.
// A recording the plot cannot draw covers none.
int64_t TracePixelsIn(const TPlotView& Plot, QRect Rect);

struct TReadoutPlace {
  TCorner Corner = TCorner::BottomRight;
  QRect Box;
  int64_t TracePixels = 0;  // of the traces under the box: 0 unless every corner has some
};
// The corner whose box covers the fewest trace pixels; of equal ones Current, else the first in
// the order of preference, so the box stays put while its corner remains as good as any.
TReadoutPlace PlaceReadout(const TPlotView& Plot, QSize View, QSize Box, int Margin, int Top, int Bottom,
                           TCorner Current);
