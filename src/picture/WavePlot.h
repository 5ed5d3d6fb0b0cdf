#pragma once
// The waveform plot: background, the optional eight-division grid and the traces of channel 1 and
// channel 2 of a recording.
//
// The plot box has a logical size (Width may be tens of millions of pixels at deep zoom); the
// canvas's image covers only the part being painted (Canvas.ClipRect()). Inside that part the
// result is exactly, pixel for pixel, what a paint of the whole box would give, and it raises the
// same error a whole paint would raise. The work grows with the painted area, not with the box:
// only the samples that can reach the clip are read, and the samples that share a pixel column are
// drawn as their first, lowest, highest and last one.
#include <cstdint>

#include "canvas/Canvas.h"
#include "measure/CodeSummary.h"
#include "picture/ColorSchemes.h"
#include "platform/Color.h"
#include "wfm/Recording.h"

// Where a plot lies: its logical size in pixels and its width at zoom 100 (the paint box's UnzoomedWidth,
// 0 before the file's time base is known), which fixes the column of every sample.
struct TPlotGeometry {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t UnzoomedWidth = 0;
};

// How a plot is drawn: the colours and the grid switch, and the trace pen's width (0 draws 1 px, a
// negative width keeps the canvas's pen width).
struct TPlotStyle {
  TColorScheme Colors;
  int LineWidth = kDefaultTraceLineWidth;
};

// Draws the plot of a recording at Geometry; an UnzoomedWidth of 0 draws nothing. The grid uses the
// pen width the canvas has on entry. Pen, brush and current point are left as the drawing sets
// them; the clip rectangle is restored. The window's plot, its picture export and the command
// line's pictures all draw through here.
//
// With a summary of the recording's codes (one made of them as they lie now; any other is left
// aside), a channel whose columns hold many samples each takes the smallest and largest code of a
// column's whole blocks from it and reads only the samples at the column's two ends: the same
// picture, at a cost that grows with the columns instead of the samples.
void PaintPlot(TCanvas& Canvas, const TRecording& Recording, const TPlotGeometry& Geometry,
               const TPlotStyle& Style, const TCodeSummary* Summary = nullptr);

// The window's plot where its view reaches past the record's end (a record shorter than the view):
// the part of the canvas's clip right of Geometry.Width gets the plot's background and the grid's
// level lines, continued dot for dot from the plot; the time centre line and the traces stay the
// record's. Nothing for an UnzoomedWidth of 0, as PaintPlot. The clip is restored.
void PaintPlotPastEnd(TCanvas& Canvas, const TPlotGeometry& Geometry, const TPlotStyle& Style);
