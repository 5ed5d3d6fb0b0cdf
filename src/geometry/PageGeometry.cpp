#include "PageGeometry.h"

#include <algorithm>

#include "Extent.h"
#include "Zoom.h"

TPageSizes PageSizesAt(double TimeScale, double SamplingFrequency, uint32_t NoDatapoints, int32_t Zoom,
                       int32_t AreaWidth, int32_t AreaHeight, int32_t ScrollBarHeight) {
  TPageSizes s;
  // The scroll box keeps a negative range at 0, and the plot takes the range it holds.
  s.Tag = std::max(0, HorzExtentRange(TimeScale, SamplingFrequency, NoDatapoints, AreaWidth));
  s.PlotWidth = Zoom == 100 ? s.Tag : ZoomedWidth(s.Tag, Zoom, AreaWidth);
  // The bar shows while the range exceeds the box's width.
  const bool bar = s.PlotWidth > AreaWidth;
  s.PlotHeight = std::max(0, AreaHeight - (bar ? ScrollBarHeight : 0));
  s.StripWidth = kStripPanelWidth;
  s.StripHeight = std::max(0, AreaHeight - kStripBottomMargin);
  return s;
}
