#pragma once
// The waveform plot: background, the optional eight-division grid and the traces of channel 1 and
// channel 2 of a recording.
//
// The plot box has a logical size (Width may be tens of millions of pixels at deep zoom); the
// canvas's image covers only the part being painted (Canvas.ClipRect()). Inside that part the
// result is exactly, pixel for pixel, what a paint of the whole box would give, and it raises the
// same error a whole paint would raise. The work grows with the painted area, not with the box:
// only the samples that can reach the clip are read, and the samples that share a pixel column are
// drawn as their first, lowest, highest and last one.
#include <cstdint>

#include "canvas/Canvas.h"
#include "platform/Color.h"
#include "wfm/RigolWFMFile.h"

// Draws the plot of a box of Width x Height whose Tag (its width at zoom 100, 0 before the file's
// time base is known) is not 0; a Tag of 0 draws nothing. LineWidth is the trace pen's width
// (0 draws 1 px, a negative width keeps the canvas's pen width). The grid uses the pen width the
// canvas has on entry. Pen, brush and current point are left as the drawing sets them; the clip
// rectangle is restored.
void WaveFilePaint(int32_t Width, int32_t Height, int32_t Tag, TCanvas& Canvas,
                   const TRigolWFMFile& RigolData, TColor Ch1Color, TColor Ch2Color, TColor BkGndColor,
                   TColor GridColor, bool DrawGrid, int LineWidth);
