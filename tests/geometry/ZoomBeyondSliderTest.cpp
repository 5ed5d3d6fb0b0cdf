// The zooms beyond the slider's positions: Zoom to Fit, the steps below the slider down to fit and
// back, the widths they give and the page the picture modes draw at fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Extent.h"
#include "geometry/PageGeometry.h"
#include "geometry/Zoom.h"

namespace {

constexpr auto Slider = TZoomKind::Slider;
constexpr auto Fit = TZoomKind::Fit;
constexpr auto Below = TZoomKind::Below;

TEST(ZoomBeyondSlider, FitIsTheViewsWidthUnlessEvenTheLargestZoomIsNarrower) {
  const struct {
    const char* Name;
    int32_t UnzoomedWidth, View;
    TZoomKind Kind;
    int32_t Rest;  // where the slider rests
  } cases[] = {
      {"1 M samples: far below the slider", 87381, 1000, Fit, kZoomMin},
      {"just below the slider's smallest zoom", 10001, 1000, Fit, kZoomMin},
      {"within the slider's range", 2500, 1000, Fit, 40},
      {"exactly the largest zoom", 25, 1000, Fit, kZoomMax},
      {"narrower than the view even at the largest zoom", 5, 1000, Slider, kZoomMax},
      {"width not known yet", 0, 1000, Slider, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TZoomState fit = FitZoom(c.UnzoomedWidth, c.View);
    EXPECT_EQ(fit.Kind, c.Kind);
    EXPECT_EQ(fit.Position, c.Rest);
    if (c.Kind != Fit) continue;
    EXPECT_EQ(ZoomStateWidth(fit, c.UnzoomedWidth, c.View), c.View);
    EXPECT_DOUBLE_EQ(fit.Percent, 100.0 * c.View / c.UnzoomedWidth);
    // The view follows: at fit the width is the view's, whatever it is now.
    EXPECT_EQ(ZoomStateWidth(fit, c.UnzoomedWidth, 733), 733);
  }
}

TEST(ZoomBeyondSlider, WidthsOfEveryKindOfZoom) {
  const struct {
    TZoomState Zoom;
    int32_t UnzoomedWidth, View, Width;
  } cases[] = {
      {{Slider, 250}, 2500, 1000, 6250},      // the slider's own rule
      {{Slider, 10}, 2500, 1000, 1001},       // never narrower than the view plus one column
      {{Below, 10, 5.0}, 87381, 1000, 4369},  // trunc(87381 * 0.05)
      {{Below, 10, 1.0}, 87381, 1000, 1000},  // below fit: the view's width
      {{Fit, 10, 1.14}, 87381, 1000, 1000},  {{Fit, 10, 1.14}, 87381, 1500, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Zoom.Kind) << " " << c.Zoom.Position << " " << c.Zoom.Percent);
    EXPECT_EQ(ZoomStateWidth(c.Zoom, c.UnzoomedWidth, c.View), c.Width);
  }
}

TEST(ZoomBeyondSlider, ZoomingOutGoesOnBelowTheSliderByATenthDownToFitAndInAgainBackToIt) {
  const int32_t tag = 87381, view = 1000;
  TZoomState z{Slider, 12};
  std::vector<int32_t> widths;
  int steps = 0;
  while (z.Kind != Fit && steps < 100) {
    const TZoomState next = ZoomStep(z, 1, tag, view);
    if (z.Kind == Below) {
      EXPECT_EQ(next.Position, kZoomMin) << "the slider rests at its left end";
      if (next.Kind == Below) {
        EXPECT_DOUBLE_EQ(next.Percent, z.Percent * 0.9);
      }
    }
    z = next;
    widths.push_back(ZoomStateWidth(z, tag, view));
    ++steps;
  }
  ASSERT_EQ(z.Kind, Fit);
  // 12 -> 11 -> 10, then 9, 8.1, ... until 9 * 0.9^k is no more than fit's 1.144 %: k = 20.
  EXPECT_EQ(steps, 2 + 1 + 20);
  EXPECT_EQ(widths[1], ZoomedWidth(tag, kZoomMin, view));
  EXPECT_EQ(widths[2], 7864);  // trunc(87381 * 0.09)
  for (size_t k = 1; k < widths.size(); ++k) EXPECT_LT(widths[k], widths[k - 1]) << k;
  EXPECT_EQ(widths.back(), view);
  // Out from fit stays there.
  EXPECT_EQ(ZoomStep(z, 1, tag, view), z);
  // In grows by a tenth from the zoom shown until the slider can show it.
  TZoomState in = ZoomStep(z, -1, tag, view);
  EXPECT_EQ(in.Kind, Below);
  EXPECT_DOUBLE_EQ(in.Percent, 100.0 * view / tag * 1.1);
  steps = 1;
  while (in.Kind != Slider && steps < 100) in = ZoomStep(in, -1, tag, view), ++steps;
  EXPECT_EQ(in, (TZoomState{Slider, kZoomMin}));
  EXPECT_EQ(steps, 23);  // 1.144 * 1.1^k reaches 10 at k = 23
}

TEST(ZoomBeyondSlider, WhereTheWholePlotFitsWithinTheSliderTheStepsAreTheSlidersOwn) {
  const struct {
    const char* Name;
    TZoomState From;
    int Direction;
    int32_t UnzoomedWidth;
    TZoomState To;
  } cases[] = {
      {"out at the smallest position, fit above it", {Slider, 10}, 1, 2500, {Slider, 10}},
      {"out from fit", {Fit, 40, 40.0}, 1, 2500, {Slider, 36}},
      {"in from fit", {Fit, 40, 40.0}, -1, 2500, {Slider, 44}},
      {"in at the largest position", {Slider, 3990}, -1, 2500, {Slider, 4000}},
      {"out, width not known", {Slider, 100}, 1, 0, {Slider, 90}},
      {"in, width not known", {Slider, 100}, -1, 0, {Slider, 110}},
      {"no step", {Below, 10, 5.0}, 0, 87381, {Below, 10, 5.0}},
      {"out at the smallest position, fit just below it",
       {Slider, 10},
       1,
       10500,
       {Fit, 10, 100000.0 / 10500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TZoomState to = ZoomStep(c.From, c.Direction, c.UnzoomedWidth, 1000);
    EXPECT_EQ(to.Kind, c.To.Kind);
    EXPECT_EQ(to.Position, c.To.Position);
    EXPECT_DOUBLE_EQ(to.Percent, c.To.Percent);
  }
}

TEST(ZoomBeyondSlider, ThePageAtFitHasTheWholePlotInTheAreasWidthWithoutAScrollBar) {
  // 1 MSa/s at 1 ms/div: 12000 samples fill the area at zoom 100.
  const struct {
    const char* Name;
    uint32_t Samples;
    int32_t Width, Height;
  } cases[] = {
      {"1 M samples", 1048576, 1066, 645},
      {"within the slider's range", 20000, 1066, 645},
      {"narrower than the area even at 4000: that zoom, one column more, with the bar", 200, 1067, 631},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TPageSizes s = PageSizesAtFit(1e-3, 1e6, c.Samples, 1066, 645);
    EXPECT_EQ(s.UnzoomedWidth, HorzExtentRange(1e-3, 1e6, c.Samples, 1066));
    EXPECT_EQ(s.PlotWidth, c.Width);
    EXPECT_EQ(s.PlotHeight, c.Height);
    EXPECT_EQ(s.StripHeight, 645 - 18);
  }
}

}  // namespace
