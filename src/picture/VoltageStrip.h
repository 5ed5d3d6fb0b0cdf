#pragma once
// The voltage scale strip beside a plot: per recorded channel a dashed line and a label at its zero
// level ("0V") and at the levels of its largest and smallest sample (read relative to the zero
// level), and its volts per division: channel 1 at the top and channel 2 at the bottom, channel 3
// below channel 1 and channel 4 above channel 2 where a family records them. All
// voltages include the channel's probe factor.
//
// Computed, then painted: VoltageStripLabels works out every text and its place; PaintVoltageStrip
// only draws them.
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/Canvas.h"
#include "picture/ColorSchemes.h"
#include "platform/Color.h"
#include "recording/OpenedRecording.h"
#include "wfm/Recording.h"

// What one strip drawing reads: the strip box's size and colour, the holder's reader, and the
// extremes scanned when the file was opened (aScanned false: the channel had no sample to scan).
struct TVoltageStripInput {
  int32_t Width = 0;
  int32_t Height = 0;
  // The height the plot beside the strip draws with (PlotDrawingHeight): the levels map over it, so
  // each label lies on its level's row in the plot. 0: the strip's own Height.
  int32_t PlotHeight = 0;
  TColor Color = clSilver;
  const TRecording* Recording = nullptr;
  TChArray<double> aMin;
  TChArray<double> aMax;
  TChArray<bool> aScanned;
};

// What a label tells: a channel's zero level, its largest or smallest sample, or its volts per
// division.
enum class TStripLabelKind { Zero, Max, Min, PerDiv };

// One label: its channel (whose colour lies behind the text and in the gaps of the line), its
// text, the y of its dashed line across the strip (none for the volts-per-division labels) and
// the y of the top of its text, and the height of its cell; every label starts at x = 0.
struct TStripLabel {
  int Channel = 1;
  TStripLabelKind Kind = TStripLabelKind::Zero;
  QString Text;
  bool HasLine = false;
  int32_t LineY = 0;
  int32_t TextY = 0;
  int32_t CellHeight = 0;
  // False where the text gave way to a more important label (SeparateStripLabels): only its line is
  // drawn, so the level stays marked.
  bool Shown = true;
};

// The height of a text in the strip's font.
using TTextHeightFn = std::function<int(const QString&)>;

// The labels in drawing order: channel 1's zero, maximum, minimum and volts-per-division labels,
// then channel 2's. A channel whose extremes were never scanned (a recording of 15 samples or
// fewer) gets its "0V" and volts-per-division labels only: its extremes still hold their start
// values of +-4294967295, which would map beyond 32 bits. Errors of the reader, the mapping and
// the checked arithmetic pass through.
//
// No two labels share a row of the strip (all start at x = 0, so that is what keeps them apart);
// where their levels would make them, the less important one gives way (see SeparateStripLabels).
std::vector<TStripLabel> VoltageStripLabels(const TVoltageStripInput& In, const TTextHeightFn& TextHeight);

// Moves or drops labels so that no two cover a common row of a strip Height pixels high (rows
// outside the strip do not count: nothing is drawn there). Each label's text is centred on its
// level; where it meets another, the more important one keeps its place, in this order: the
// volts-per-division labels (in the corners), then every channel's "0V", then the maxima and
// minima, each of these by channel number. The other one moves up or down to the nearest place
// free of the labels already placed, whole inside the strip, as long as its line still runs along
// one of its rows (at most half its height from centred: it stays level with its line, and no
// leader is needed); where no such place is free its text is left out (Shown false), its line
// kept. A volts-per-division label does not move. Labels that meet nothing keep their place, so a
// strip without overlaps looks as it always did.
void SeparateStripLabels(std::vector<TStripLabel>& Labels, int32_t Height);

// The colour of a label's text on its cell of colour Cell: black, as the labels always were,
// where black reaches a contrast of 4.5:1 on it, else black or white, whichever contrasts more
// (one of the two always reaches 4.5:1).
TColor StripLabelTextColor(TColor Cell);

// The font a strip label is drawn in: `Font` itself when `Text` fits `Width` pixels, else the same
// face at the same pixel height made narrower (QFont::setStretch) just enough that it fits. So every
// text the strip can show reads whole in its 60 pixels ("-1.23E-1234V/Div" included), a text that
// fits keeps its look, and the height by which the labels are placed does not change.
QFont StripLabelFont(const QFont& Font, const QString& Text, int Width);

// Draws the whole strip on Canvas (its font set by the caller, each label narrowed by
// StripLabelFont when it would not fit): background in the strip's colour,
// then the labels, on ch1Color for channel 1 and ch2Color for channel 2, their lines dashed in the
// pen the canvas has (only its style is set), each text in StripLabelTextColor of its cell. Nothing is drawn
// when the labels cannot be worked out.
void PaintVoltageStrip(const TVoltageStripInput& In, TCanvas& Canvas, const TColorScheme& Colors);
