#pragma once
// The zoom of the time axis: the plot's width for a slider position, the slider position after a
// wheel notch, and the zooms beyond the slider: the whole plot in the view (fit) and the zooms
// between fit and the slider's smallest position. The slider runs from kZoomMin to kZoomMax percent
// and clamps what it is given.
#include <cstdint>

constexpr int32_t kZoomMin = 10;
constexpr int32_t kZoomMax = 4000;

// The plot's width at slider position Position for a plot UnzoomedWidth pixels wide at zoom 100, in a scroll
// box ScrollWidth pixels wide: UnzoomedWidth * (Position * 1.0 / 100) in extended precision (the quotient
// rounded first, then the product), truncated, and never less than ScrollWidth + 1. A width beyond
// 32 bits raises "Range check error".
int32_t ZoomedWidth(int32_t UnzoomedWidth, int32_t Position, int32_t ScrollWidth);

// The direction of a wheel notch: the sign of the wheel delta (+1 turned away from the user, -1
// towards). A zero delta counts as +1 while a key or mouse button is held, else 0, as the sign of
// the whole wheel message word would.
int WheelDirection(int Delta, bool KeysOrButtonsDown = false);

// The slider position after one notch in Direction: Position + trunc(-Direction * (Position * 0.1))
// in extended precision, raised to kZoomMin when below it. The slider itself clamps to kZoomMax.
int32_t WheelZoomPosition(int32_t Position, int Direction);

// The zoom position that fits the whole plot, UnzoomedWidth pixels wide at zoom 100, into a view ClientWidth
// pixels wide: the largest position of the slider (kZoomMin .. kZoomMax) whose zoomed width is not
// wider than the view, or kZoomMin when even that one is wider. (The slider never makes the plot
// narrower than the view plus one column, so every position up to the one returned shows the same
// picture.) A UnzoomedWidth of 0 or less, whose width is not known yet, gives 100.
int32_t FitZoomPosition(int32_t UnzoomedWidth, int32_t ClientWidth);

// Where a plot's zoom stands. Slider: one of the slider's positions, Position (kZoomMin ..
// kZoomMax), whose width ZoomedWidth gives. Fit: the whole plot exactly as wide as the view, whatever
// width the view takes. Below: Percent, a zoom between fit and kZoomMin, which the slider cannot
// show. At Fit and Below, Position is where the slider rests.
enum class TZoomKind { Slider, Fit, Below };
struct TZoomState {
  TZoomKind Kind = TZoomKind::Slider;
  int32_t Position = 100;
  double Percent = 0;
  bool operator==(const TZoomState&) const = default;
};

// Zoom to Fit for a plot UnzoomedWidth pixels wide at zoom 100 in a view ClientWidth pixels wide: Fit, the
// slider resting at FitZoomPosition, unless the plot is narrower than the view even at kZoomMax,
// which then is the zoom (as a slider position). A UnzoomedWidth or ClientWidth of 0 or less, whose widths
// are not known yet, gives the slider at 100.
TZoomState FitZoom(int32_t UnzoomedWidth, int32_t ClientWidth);

// The plot's width at State: ZoomedWidth at a slider position (never narrower than the view plus
// one column), ClientWidth at Fit, and at Below trunc(UnzoomedWidth * Percent / 100), never narrower than the
// view. A width beyond 32 bits raises "Range check error".
int32_t ZoomStateWidth(const TZoomState& State, int32_t UnzoomedWidth, int32_t ClientWidth);

// The zoom one step of Zoom In or Out (a notch of Ctrl + wheel, the keys) leads to, Direction as
// WheelDirection gives it (+1 out, -1 in, 0 no step). Between the slider's positions it is the
// wheel's step (WheelZoomPosition, kept within the slider's range). Out from kZoomMin it goes on by a
// tenth per step, below the slider, while the whole plot is still wider than the view, and stops at
// Fit; in from below it grows by a tenth per step back to kZoomMin. Fit with the slider's range
// steps as the slider's position it rests at.
TZoomState ZoomStep(const TZoomState& State, int Direction, int32_t UnzoomedWidth, int32_t ClientWidth);

// The zoom in percent that a plot Width pixels wide shows, for UnzoomedWidth pixels at zoom 100; 0 for a
// UnzoomedWidth of 0 or less.
double ShownZoomPercent(int32_t Width, int32_t UnzoomedWidth);
