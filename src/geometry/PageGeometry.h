#pragma once
// The geometry of a file's page, shared by the window, which lays the page out, and the command
// line, which draws the same pictures without a window.
//
// A page is the voltage strip's white panel (kStripPanelWidth wide, the strip ending
// kStripBottomMargin above the page's bottom) beside the scroll box of the plot. The plot fills the
// scroll box's height, less the horizontal scroll bar while the plot is wider than the box.
#include <cstdint>

#include "platform/Color.h"

constexpr int32_t kStripPanelWidth = 60;
constexpr int32_t kStripBottomMargin = 18;
// The strip's own colour, behind its labels.
constexpr TColor kStripColor = clSilver;
// The pages take the tab control's font: the sans serif at this pixel height.
constexpr int kPageFontPixelSize = 13;

// The scroll box of a page in the window at its default size (client area 1130 x 916): the page
// area is the tab control's client area, 1126 x 645 under the tab bar, less the strip's panel.
constexpr int32_t kDefaultPlotAreaWidth = 1126 - kStripPanelWidth;
constexpr int32_t kDefaultPlotAreaHeight = 645;
// The height of the horizontal scroll bar of the toolkit's style used without a desktop theme.
constexpr int32_t kPlotScrollBarHeight = 14;

// What the window shows of a file at zoom P in a scroll box of AreaWidth x AreaHeight: the plot's
// size and its width at zoom 100 (its UnzoomedWidth), and the strip's size. Opening a file leaves the plot at
// its extent, so zoom 100 keeps that width; any other zoom is the slider's width. Errors of the
// extent and the zoom (zero divisors, widths beyond 32 bits) pass through.
struct TPageSizes {
  int32_t PlotWidth = 0, PlotHeight = 0, UnzoomedWidth = 0;
  int32_t StripWidth = 0, StripHeight = 0;
};
TPageSizes PageSizesAt(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t Zoom,
                       int32_t AreaWidth, int32_t AreaHeight, int32_t ScrollBarHeight = kPlotScrollBarHeight);
// The same after Zoom to Fit (FitZoom in Zoom.h): the whole plot exactly as wide as the area, with no
// scroll bar; a plot narrower than the area even at the slider's largest zoom takes that zoom.
TPageSizes PageSizesAtFit(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints,
                          int32_t AreaWidth, int32_t AreaHeight,
                          int32_t ScrollBarHeight = kPlotScrollBarHeight);
