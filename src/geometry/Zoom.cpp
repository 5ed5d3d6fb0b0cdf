#include "Zoom.h"

#include <algorithm>

#include "platform/Checked.h"

int32_t ZoomedWidth(int32_t Tag, int32_t Position, int32_t ScrollWidth) {
  // Two separately rounded steps: the quotient, then the product (a Tag of 2000 at 803 gives 16059).
  const long double factor = static_cast<long double>(Position) * 1.0L / 100.0L;
  const long double product = static_cast<long double>(Tag) * factor;
  const int64_t zoomed = TruncToInt64(product);
  const int64_t minimum = int64_t(ScrollWidth) + 1;
  return RangeCheck<int32_t>(std::max(minimum, zoomed));
}

int WheelDirection(int Delta, bool KeysOrButtonsDown) {
  if (Delta > 0) return 1;
  if (Delta < 0) return -1;
  return KeysOrButtonsDown ? 1 : 0;
}

int32_t WheelZoomPosition(int32_t Position, int Direction) {
  const long double step = -static_cast<long double>(Direction) * (static_cast<long double>(Position) * 0.1L);
  const int64_t next = CheckedAdd<int64_t>(Position, TruncToInt64(step));
  return RangeCheck<int32_t>(std::max<int64_t>(next, kZoomMin));
}
