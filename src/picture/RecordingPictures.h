#pragma once
// The one picture path: the voltage strip and the plot of a recording as the pictures that the
// window's image export, its paint boxes and the command line's pictures all draw, from a geometry
// and a style, without any widget.
#include <QFont>
#include <cstdint>

#include "ImageExport.h"
#include "VoltageStrip.h"
#include "WavePlot.h"
#include "geometry/PageGeometry.h"
#include "recording/OpenedRecording.h"

// Where a strip lies: its size, the height of the plot beside it (its levels map over that height,
// so each label lies on its level's row in the plot; 0: the strip's own height) and its colour.
struct TStripGeometry {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t PlotHeight = 0;
  TColor Color = kStripColor;
};

// The geometry of a page that the window would show at a zoom (geometry/PageGeometry.h).
TPlotGeometry PlotGeometryOf(const TPageSizes& Size);
TStripGeometry StripGeometryOf(const TPageSizes& Size);

// What the strip of a recording with these extremes draws.
TVoltageStripInput StripInput(const TRecording& Recording, const TExtremes& Extremes,
                              const TStripGeometry& Geometry);

// The strip and plot pictures. The reader and the extremes must outlive the pictures; the style is
// copied. Errors of drawing come when the pictures are painted.
struct TRecordingPictures {
  TPicture Strip;
  TPicture Plot;
};
TRecordingPictures RecordingPictures(const TRecording& Recording, const TExtremes& Extremes,
                                     const TPlotGeometry& Plot, const TStripGeometry& Strip,
                                     const TPlotStyle& Style, const QFont& PlotFont, const QFont& StripFont);
