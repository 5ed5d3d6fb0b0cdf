#pragma once
// The reference picture of the waveform plot: every sample of every recorded channel, with the
// reader's single-sample conversion and two mappings per sample, joined by MoveTo/LineTo over the whole
// box, exactly as the drawing rules read. It is slow on purpose; the plot must match it pixel for
// pixel inside any clip. Header-only, so the benchmark can compare against it too.
#include <cstdint>

#include "canvas/Canvas.h"
#include "picture/RectUtils.h"
#include "picture/WavePlot.h"
#include "platform/Checked.h"
#include "wfm/RigolWFMFile.h"

// The reference for any family's recording: every sample of every recorded channel, channel 1
// first, each read with the reader's own single-sample conversion and mapped twice, joined by
// MoveTo/LineTo over the whole box.
inline void NaiveRecordingPaint(TCanvas& Canvas, const TRecording& Data, const TPlotGeometry& Geometry,
                                const TPlotStyle& Style) {
  if (Geometry.UnzoomedWidth == 0) return;
  const int32_t Width = Geometry.Width, Height = Geometry.Height;
  Canvas.Pen.Style = psClear;
  Canvas.Brush.Color = Style.Colors.BkGnd;
  Canvas.Rectangle(0, 0, Width, Height);
  Canvas.Pen.Style = psSolid;
  if (Style.Colors.Grid) {
    Canvas.Pen.Color = Style.Colors.GridLines;
    Canvas.Pen.Style = psDash;
    Canvas.MoveTo(Width / 2, 0);
    Canvas.LineTo(Width / 2, Height);
    const int32_t hr = Height / 8;
    auto DrawHLine = [&](int32_t h, TPenStyle s) {
      Canvas.Pen.Style = s;
      Canvas.MoveTo(0, h);
      Canvas.LineTo(Width, h);
    };
    for (int32_t k = 1; k <= 7; ++k) DrawHLine(CheckedMul<int32_t>(hr, k), psDot);
    DrawHLine(CheckedMul<int32_t>(hr, 4), psDash);
  }
  Canvas.Pen.Style = psSolid;
  Canvas.Pen.SetWidth(Style.LineWidth);
  const TRect client{0, 0, Width, Height};
  for (const TChannel i : AnalogChannels(Data)) {
    bool IsFirst = true;
    const double chScale4 = Data.Scale(i) * 4;
    const TFloatRange dRange = FloatRange(0, Data.SampleCount());
    const TFloatRange lRange = FloatRange(chScale4, -chScale4);
    double Scale = 1;
    if (Data.ScaleOrig(i) != Data.Scale(i)) Scale = ToDouble(FDiv(Data.ScaleOrig(i), Data.Scale(i)));
    Canvas.Pen.Color = Style.Colors.Trace(i);
    const uint32_t n = Data.SampleCount();
    if (n == 0) continue;
    const int32_t last = RangeCheck<int32_t>(int64_t(n) - 1);
    for (int32_t j = 0; j <= last; ++j) {
      const long double data = Data.SampleData(i, static_cast<uint32_t>(j));
      double DataPt =
          ToDouble(static_cast<long double>(Data.Pos(i)) +
                   (data - static_cast<long double>(Data.PosOrig(i))) * static_cast<long double>(Scale));
      if (Data.Inverted(i)) DataPt = -DataPt;
      const int32_t y = MapVal2Range(DataPt, lRange, RVRange(client));
      const int32_t x = MapVal2Range(j, dRange, RHRange(client));
      if (IsFirst) {
        Canvas.MoveTo(x, y);
        IsFirst = false;
      } else {
        Canvas.LineTo(x, y);
      }
    }
  }
}

// The reference with the DS1000E/D reader's parameters, for the tests and benchmarks written
// against them.
inline void NaiveWaveFilePaint(int32_t Width, int32_t Height, int32_t UnzoomedWidth, TCanvas& Canvas,
                               const TRigolWFMFile& Recording, TColor Ch1Color, TColor Ch2Color,
                               TColor BkGndColor, TColor GridColor, bool DrawGrid, int LineWidth) {
  NaiveRecordingPaint(Canvas, Recording, {Width, Height, UnzoomedWidth},
                      {{Ch1Color, Ch2Color, BkGndColor, GridColor, DrawGrid}, LineWidth});
}

// The program's plot (PaintPlot) with the reference's parameters, so that tests and benchmarks hand
// either one to the same code.
inline void FastWaveFilePaint(int32_t Width, int32_t Height, int32_t UnzoomedWidth, TCanvas& Canvas,
                              const TRigolWFMFile& Recording, TColor Ch1Color, TColor Ch2Color,
                              TColor BkGndColor, TColor GridColor, bool DrawGrid, int LineWidth) {
  PaintPlot(Canvas, Recording, {Width, Height, UnzoomedWidth},
            {{Ch1Color, Ch2Color, BkGndColor, GridColor, DrawGrid}, LineWidth});
}
