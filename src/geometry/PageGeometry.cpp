#include "PageGeometry.h"

#include <algorithm>

#include "Extent.h"
#include "Zoom.h"

namespace {

// The page around a plot of PlotWidth for UnzoomedWidth.
TPageSizes PageAround(int32_t UnzoomedWidth, int32_t PlotWidth, int32_t AreaWidth, int32_t AreaHeight,
                      int32_t ScrollBarHeight) {
  TPageSizes s;
  s.UnzoomedWidth = UnzoomedWidth;
  s.PlotWidth = PlotWidth;
  // The bar shows while the range exceeds the box's width.
  const bool bar = s.PlotWidth > AreaWidth;
  s.PlotHeight = std::max(0, AreaHeight - (bar ? ScrollBarHeight : 0));
  s.StripWidth = kStripPanelWidth;
  s.StripHeight = std::max(0, AreaHeight - kStripBottomMargin);
  return s;
}

}  // namespace

TPageSizes PageSizesAt(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t Zoom,
                       int32_t AreaWidth, int32_t AreaHeight, int32_t ScrollBarHeight) {
  // The scroll box keeps a negative range at 0, and the plot takes the range it holds.
  const int32_t tag = std::max(0, HorzExtentRange(TimeScale, SamplingFrequency, NoDatapoints, AreaWidth));
  const int32_t width = Zoom == 100 ? tag : ZoomedWidth(tag, Zoom, AreaWidth);
  return PageAround(tag, width, AreaWidth, AreaHeight, ScrollBarHeight);
}

TPageSizes PageSizesAtFit(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints,
                          int32_t AreaWidth, int32_t AreaHeight, int32_t ScrollBarHeight) {
  const int32_t tag = std::max(0, HorzExtentRange(TimeScale, SamplingFrequency, NoDatapoints, AreaWidth));
  const TZoomState fit = FitZoom(tag, AreaWidth);
  // Before its width is known the plot keeps the extent, as at zoom 100.
  const int32_t width = tag == 0 ? tag : ZoomStateWidth(fit, tag, AreaWidth);
  return PageAround(tag, width, AreaWidth, AreaHeight, ScrollBarHeight);
}
