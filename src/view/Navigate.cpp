#include "Navigate.h"

#include <algorithm>

#include "geometry/Zoom.h"
#include "platform/SysUtils.h"

namespace {

int32_t ClampPosition(int64_t Position, int32_t ClientWidth, int32_t Range) {
  const int64_t maxPosition = std::max<int64_t>(0, int64_t(Range) - ClientWidth);
  return static_cast<int32_t>(std::clamp<int64_t>(Position, 0, maxPosition));
}

}  // namespace

int32_t ScrollToKeepColumn(int32_t OldWidth, int32_t NewWidth, int32_t OldPosition, int32_t PointerX,
                           int32_t ClientWidth) {
  if (OldWidth <= 0 || NewWidth <= 0) return 0;
  const int64_t pointer = std::clamp<int64_t>(PointerX, 0, std::max<int64_t>(0, int64_t(ClientWidth) - 1));
  const int64_t column = std::max<int64_t>(0, int64_t(OldPosition) + pointer);
  // round(column * NewWidth / OldWidth), halves up; below 2^63 for 32-bit widths.
  const int64_t scaled = (2 * column * NewWidth + OldWidth) / (2 * int64_t(OldWidth));
  return ClampPosition(scaled - pointer, ClientWidth, NewWidth);
}

int32_t FitZoomPosition(int32_t Tag, int32_t ClientWidth) {
  if (Tag <= 0) return 100;
  auto fits = [&](int32_t position) {
    try {
      // With a view of width 0 the minimum of one column plays no part: the bare zoomed width.
      return ZoomedWidth(Tag, position, 0) <= ClientWidth;
    } catch (const ERangeError&) {
      return false;
    }
  };
  // The zoomed width rises with the position: the last position that fits, by bisection.
  int32_t lo = kZoomMin, hi = kZoomMax;
  if (!fits(lo)) return kZoomMin;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

int32_t ScrollKeyPosition(TScrollKey Key, int32_t Position, int32_t ClientWidth, int32_t Range) {
  const int64_t line = std::max<int32_t>(1, ClientWidth / 10);
  const int64_t page = std::max<int32_t>(1, ClientWidth);
  int64_t next = Position;
  switch (Key) {
    case TScrollKey::LineLeft:
      next -= line;
      break;
    case TScrollKey::LineRight:
      next += line;
      break;
    case TScrollKey::PageLeft:
      next -= page;
      break;
    case TScrollKey::PageRight:
      next += page;
      break;
    case TScrollKey::Home:
      next = 0;
      break;
    case TScrollKey::End:
      next = Range;
      break;
  }
  return ClampPosition(next, ClientWidth, Range);
}
