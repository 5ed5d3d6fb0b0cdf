#pragma once
// Moving around a plot wider than its view: zooming around a point of the view and the scroll steps
// of the keys and of a sideways wheel (the zooms themselves, fit among them, are geometry/Zoom.h's).
// Plain functions of widths and positions in pixels, so the window only wires them.
//
// Column c of a plot W pixels wide shows the part of the record around c / W of its length: the
// plot maps sample j of N to the column round(W * j / N), so the centre of column c is the exact
// place c. Zooming around a point keeps that place under the point.
#include <cstdint>

#include "geometry/Zoom.h"

// The scroll position after the plot went from OldWidth to NewWidth pixels, such that the place
// shown at column PointerX of the view (0 .. ClientWidth - 1) before is shown there again: the
// nearest column to OldPosition + PointerX scaled by NewWidth / OldWidth, less PointerX, kept within
// 0 .. max(0, NewWidth - ClientWidth) as the scroll box would keep it. A pointer outside the view is
// taken at its nearest edge; an OldWidth of 0 or less gives 0.
int32_t ScrollToKeepColumn(int32_t OldWidth, int32_t NewWidth, int32_t OldPosition, int32_t PointerX,
                           int32_t ClientWidth);

// The scroll keys: a tenth of the view to either side, a whole view, or to either end.
enum class TScrollKey { LineLeft, LineRight, PageLeft, PageRight, Home, End };

// The scroll position after Key in a view ClientWidth pixels wide over a plot Range pixels wide,
// kept within 0 .. max(0, Range - ClientWidth). A tenth and a whole view are at least one pixel.
int32_t ScrollKeyPosition(TScrollKey Key, int32_t Position, int32_t ClientWidth, int32_t Range);

// The pixels a sideways wheel turn of Angle units (QWheelEvent::angleDelta: 120 a notch, negative
// to the right) scrolls in a view ClientWidth pixels wide: a notch is a tenth of the view, as the
// arrow keys step (at least one pixel), to the right for a negative Angle. Fractions of a pixel are
// carried in Remainder to the next turn the same way, and dropped when the direction turns.
int32_t WheelScrollPixels(int Angle, int32_t ClientWidth, double& Remainder);
