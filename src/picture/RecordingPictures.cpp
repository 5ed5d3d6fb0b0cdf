/*
 * Turns page sizes into a plot and a strip geometry, and those, with a recording and its extremes,
 * into two pictures that draw only when their Paint function is called. The strip geometry carries
 * the plot's height along, which ties the strip's levels to the plot's rows.
 */
#include "RecordingPictures.h"

TPlotGeometry PlotGeometryOf(const TPageSizes& Size) {
  return {Size.PlotWidth, Size.PlotHeight, Size.UnzoomedWidth};
}

TStripGeometry StripGeometryOf(const TPageSizes& Size) {
  return {Size.StripWidth, Size.StripHeight, Size.PlotHeight, kStripColor};
}

TVoltageStripInput StripInput(const TRecording& Recording, const TExtremes& Extremes,
                              const TStripGeometry& Geometry) {
  TVoltageStripInput in;
  in.Width = Geometry.Width;
  in.Height = Geometry.Height;
  in.PlotHeight = Geometry.PlotHeight;
  in.Color = Geometry.Color;
  in.Recording = &Recording;
  // Channel numbers start at 1 and index the arrays directly; unrecorded channels are copied too,
  // with Scanned telling which extremes count.
  for (int i = 1; i <= kMaxChannels; ++i) {
    in.aMin[i] = Extremes[i].Min;
    in.aMax[i] = Extremes[i].Max;
    in.aScanned[i] = Extremes[i].Scanned;
  }
  return in;
}

TRecordingPictures RecordingPictures(const TRecording& Recording, const TExtremes& Extremes,
                                     const TPlotGeometry& Plot, const TStripGeometry& Strip,
                                     const TPlotStyle& Style, const QFont& PlotFont, const QFont& StripFont) {
  TRecordingPictures p;
  p.Plot.Width = Plot.Width;
  p.Plot.Height = Plot.Height;
  p.Plot.Font = PlotFont;
  // Geometry and style are captured by value, so only the recording is still reached through a
  // pointer at painting.
  p.Plot.Paint = [file = &Recording, Plot, Style](TCanvas& Canvas) { PaintPlot(Canvas, *file, Plot, Style); };

  const TVoltageStripInput in = StripInput(Recording, Extremes, Strip);
  p.Strip.Width = Strip.Width;
  p.Strip.Height = Strip.Height;
  p.Strip.Font = StripFont;
  p.Strip.Paint = [in, c = Style.Colors](TCanvas& Canvas) { PaintVoltageStrip(in, Canvas, c); };
  return p;
}
