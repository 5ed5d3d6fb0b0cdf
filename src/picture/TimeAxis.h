#pragma once
// The ticks of the time ruler: computed from the visible time span and the pixel width, then only
// drawn. Steps run in the 1-2-5 series. Every label of one ruler has the same unit (s, ms, µs, ns):
// the one that keeps the largest label within three digits before the point, never one finer than
// the step; each label has as many decimals as its tick needs, and negative times the minus sign
// U+2212 of the read-outs.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct TRulerTick {
  int32_t X = 0;  // pixel column, 0 = the left edge of the span
  QString Label;  // the time with its unit, e.g. "−81.8 µs"; "0 µs" style at the trigger
  bool operator==(const TRulerTick&) const = default;
};

struct TRuler {
  double Step = 0;  // seconds between ticks
  QString Unit;     // "s", "ms", "µs" or "ns"
  std::vector<TRulerTick> Ticks;
  // The columns of the minor ticks, at fifths of the step, within 0 .. Width - 1 (a minor tick may
  // fall on a labelled one).
  std::vector<int32_t> MinorX;
  std::optional<int32_t> ZeroX;  // the column of t = 0 when it lies in the span
};

// Ticks for the times T0 at column 0 to T1 at column Width (T1 > T0), at least MinSpacing pixels
// apart: the smallest 1-2-5 step that keeps them so. Labels go through the program's formatter.
// An empty ruler for an empty or inverted span, a width below 1 or values that are not finite.
TRuler RulerTicks(double T0, double T1, int32_t Width, int32_t MinSpacing = 90);

// The column of time t on that span (rounded to nearest); t outside the span gives columns outside
// 0 .. Width.
int32_t RulerX(double t, double T0, double T1, int32_t Width);

// A tick's label as drawn: its left edge and its text.
struct TRulerLabel {
  int32_t X = 0;
  QString Text;
  bool operator==(const TRulerLabel&) const = default;
};

// The labels of R on a ruler Width pixels wide, each TextWidth(text) wide, that are drawn whole:
// a label starts LabelGap pixels right of its tick; one that would run past the right edge ends at
// the edge instead, as long as it then still keeps LabelGap pixels from the label before it;
// otherwise it is left out (a cut "4" of "40 ms" would read as another time).
using TRulerTextWidthFn = std::function<int(const QString&)>;
std::vector<TRulerLabel> RulerLabels(const TRuler& R, int32_t Width, const TRulerTextWidthFn& TextWidth,
                                     int32_t LabelGap = 3);
