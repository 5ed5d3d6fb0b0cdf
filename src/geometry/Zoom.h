#pragma once
// The zoom of the time axis: the plot's width for a slider position, and the slider position after
// a wheel notch. The slider runs from kZoomMin to kZoomMax percent and clamps what it is given.
#include <cstdint>

constexpr int32_t kZoomMin = 10;
constexpr int32_t kZoomMax = 4000;

// The plot's width at slider position Position for a plot Tag pixels wide at zoom 100, in a scroll
// box ScrollWidth pixels wide: Tag * (Position * 1.0 / 100) in extended precision (the quotient
// rounded first, then the product), truncated, and never less than ScrollWidth + 1. A width beyond
// 32 bits raises "Range check error".
int32_t ZoomedWidth(int32_t Tag, int32_t Position, int32_t ScrollWidth);

// The direction of a wheel notch: the sign of the wheel delta (+1 turned away from the user, -1
// towards). A zero delta counts as +1 while a key or mouse button is held, else 0, as the sign of
// the whole wheel message word would.
int WheelDirection(int Delta, bool KeysOrButtonsDown = false);

// The slider position after one notch in Direction: Position + trunc(-Direction * (Position * 0.1))
// in extended precision, raised to kZoomMin when below it. The slider itself clamps to kZoomMax.
int32_t WheelZoomPosition(int32_t Position, int Direction);
