/*
 * Computes scroll positions for zooming and keys, and scroll distances for a sideways wheel, from
 * plain numbers. Both position functions work in 64 bits and end in ClampPosition, so sums past
 * the 32-bit range are cut back to a valid position. The wheel function returns a signed distance,
 * and the caller keeps its remainder between turns.
 */
#include "Navigate.h"

#include <algorithm>
#include <cmath>

#include "geometry/Zoom.h"
#include "platform/Checked.h"
#include "platform/Errors.h"

namespace {

int32_t ClampPosition(int64_t Position, int32_t ClientWidth, int32_t Range) {
  // A plot narrower than the view gives 0 here, as std::clamp needs an upper bound no lower than
  // its lower one.
  const int64_t maxPosition = std::max<int64_t>(0, int64_t(Range) - ClientWidth);
  return static_cast<int32_t>(std::clamp<int64_t>(Position, 0, maxPosition));
}

}  // namespace

int32_t ScrollToKeepColumn(int32_t OldWidth, int32_t NewWidth, int32_t OldPosition, int32_t PointerX,
                           int32_t ClientWidth) {
  if (OldWidth <= 0 || NewWidth <= 0) return 0;
  const int64_t pointer = std::clamp<int64_t>(PointerX, 0, std::max<int64_t>(0, int64_t(ClientWidth) - 1));
  // From width 1000 to 2000 with position 100 and pointer 50, column 150 becomes 300 and the new
  // position 250.
  const int64_t column = std::max<int64_t>(0, int64_t(OldPosition) + pointer);
  // round(column * NewWidth / OldWidth), halves up; below 2^63 for 32-bit widths.
  const int64_t scaled = (2 * column * NewWidth + OldWidth) / (2 * int64_t(OldWidth));
  return ClampPosition(scaled - pointer, ClientWidth, NewWidth);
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
      // This is past the last position; the clamp below brings it back to Range - ClientWidth.
      next = Range;
      break;
  }
  return ClampPosition(next, ClientWidth, Range);
}

int32_t WheelScrollPixels(int Angle, int32_t ClientWidth, double& Remainder) {
  if (Angle == 0) return 0;
  // Opposite signs mean the same direction, since a negative Angle leaves a positive Remainder.
  if ((Remainder < 0) != (Angle > 0)) Remainder = 0;
  const double line = std::max<int32_t>(1, ClientWidth / 10);
  // Qt counts a turn to the right negative; the view then moves right, to larger positions.
  Remainder += -static_cast<double>(Angle) * line / 120.0;
  // A view of 405 pixels steps by 40, so Angle -40 adds 13.33: 13 is returned and about 0.33
  // carried on.
  const double whole = std::trunc(Remainder);
  Remainder -= whole;
  return static_cast<int32_t>(std::clamp<double>(whole, -2147483647.0, 2147483647.0));
}
