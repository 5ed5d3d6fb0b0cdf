#include "Zoom.h"

#include <algorithm>

#include "platform/Checked.h"
#include "platform/Errors.h"

int32_t ZoomedWidth(int32_t UnzoomedWidth, int32_t Position, int32_t ScrollWidth) {
  // Two separately rounded steps: the quotient, then the product (a UnzoomedWidth of 2000 at 803 gives
  // 16059).
  const long double factor = static_cast<long double>(Position) * 1.0L / 100.0L;
  const long double product = static_cast<long double>(UnzoomedWidth) * factor;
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

int32_t FitZoomPosition(int32_t UnzoomedWidth, int32_t ClientWidth) {
  if (UnzoomedWidth <= 0) return 100;
  auto fits = [&](int32_t position) {
    try {
      // With a view of width 0 the minimum of one column plays no part: the bare zoomed width.
      return ZoomedWidth(UnzoomedWidth, position, 0) <= ClientWidth;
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

TZoomState FitZoom(int32_t UnzoomedWidth, int32_t ClientWidth) {
  if (UnzoomedWidth <= 0 || ClientWidth <= 0) return {};
  const int32_t position = FitZoomPosition(UnzoomedWidth, ClientWidth);
  // Narrower than the view even at the largest zoom: the slider's largest position, as before.
  if (position == kZoomMax && ZoomedWidth(UnzoomedWidth, kZoomMax, 0) < ClientWidth)
    return {TZoomKind::Slider, kZoomMax};
  return {TZoomKind::Fit, position, ShownZoomPercent(ClientWidth, UnzoomedWidth)};
}

int32_t ZoomStateWidth(const TZoomState& State, int32_t UnzoomedWidth, int32_t ClientWidth) {
  switch (State.Kind) {
    case TZoomKind::Slider:
      break;
    case TZoomKind::Fit:
      return std::max<int32_t>(ClientWidth, 0);
    case TZoomKind::Below: {
      const long double zoomed = static_cast<long double>(UnzoomedWidth) * State.Percent / 100.0L;
      return RangeCheck<int32_t>(std::max<int64_t>(ClientWidth, TruncToInt64(zoomed)));
    }
  }
  return ZoomedWidth(UnzoomedWidth, State.Position, ClientWidth);
}

double ShownZoomPercent(int32_t Width, int32_t UnzoomedWidth) {
  if (UnzoomedWidth <= 0) return 0;
  return static_cast<double>(static_cast<long double>(Width) * 100.0L / UnzoomedWidth);
}

TZoomState ZoomStep(const TZoomState& State, int Direction, int32_t UnzoomedWidth, int32_t ClientWidth) {
  if (Direction == 0) return State;
  // Whether the whole plot fits only below the slider's range: then zooming out goes on past it. A
  // plot whose width is not known yet steps as the slider alone.
  const bool fitBelow =
      UnzoomedWidth > 0 && ClientWidth > 0 && ZoomedWidth(UnzoomedWidth, kZoomMin, 0) > ClientWidth;
  const double fitPercent = ShownZoomPercent(ClientWidth, UnzoomedWidth);
  // The percent below the slider that a step reaches: Fit once the plot is no wider than the view,
  // the slider's smallest position once it reaches it.
  auto below = [&](double percent) -> TZoomState {
    if (percent >= kZoomMin) return {TZoomKind::Slider, kZoomMin};
    if (percent <= fitPercent) return {TZoomKind::Fit, kZoomMin, fitPercent};
    return {TZoomKind::Below, kZoomMin, percent};
  };
  const bool underSlider = State.Kind == TZoomKind::Below || (State.Kind == TZoomKind::Fit && fitBelow);
  if (Direction > 0) {
    if (State.Kind == TZoomKind::Fit && fitBelow) return State;
    if (State.Kind == TZoomKind::Below) return below(State.Percent * 0.9);
    const int32_t next = WheelZoomPosition(State.Position, Direction);
    if (next != State.Position || !fitBelow) return {TZoomKind::Slider, next};
    return below(kZoomMin * 0.9);
  }
  if (underSlider) return below((State.Kind == TZoomKind::Fit ? fitPercent : State.Percent) * 1.1);
  return {TZoomKind::Slider, std::min(kZoomMax, WheelZoomPosition(State.Position, Direction))};
}
