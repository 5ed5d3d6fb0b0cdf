#include "TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Checked.h"
#include "platform/Format.h"

int32_t RulerX(double t, double T0, double T1, int32_t Width) {
  const long double x = (static_cast<long double>(t) - T0) / (static_cast<long double>(T1) - T0) * Width;
  return static_cast<int32_t>(std::clamp(RoundToNearestEven(x), -1e9L, 1e9L));
}

TRuler RulerTicks(double T0, double T1, int32_t Width, int32_t MinSpacing) {
  TRuler r;
  if (!(T1 > T0) || Width < 1 || !std::isfinite(T0) || !std::isfinite(T1)) return r;
  const long double span = static_cast<long double>(T1) - T0;
  const long double minStep = span * std::max(MinSpacing, 1) / Width;
  // The smallest of 1, 2 and 5 times a power of ten that is at least minStep.
  long double decade = std::pow(10.0L, std::floor(std::log10(minStep)));
  long double step = decade;
  for (const int m : {1, 2, 5, 10}) {
    step = decade * m;
    if (step >= minStep * (1 - 1e-12L)) break;
  }
  r.Step = static_cast<double>(step);
  // Tick i lies at i * step; i counted as an integer, so no error accumulates along the ruler.
  // A tick on an end of the span belongs to it, whatever the last bit of the quotient says.
  const long double first = std::ceil(static_cast<long double>(T0) / step - 1e-9L);
  const long double last = std::floor(static_cast<long double>(T1) / step + 1e-9L);
  std::vector<long double> times;
  for (long double i = first; i <= last && times.size() < 10000; i += 1)
    times.push_back(i == 0 ? 0.0L : i * step);
  // One unit for the whole ruler: the smallest in which the largest label keeps at most three
  // digits before the point (-81.8 µs, not -81800 ns), and never one finer than the step.
  long double largest = step;
  for (const long double t : times) largest = std::max(largest, std::fabs(t));
  struct {
    long double scale;
    const char16_t* unit;
  } const units[] = {{1e-9L, u"ns"}, {1e-6L, u"µs"}, {1e-3L, u"ms"}, {1, u"s"}};
  long double unitScale = 1;
  r.Unit = QStringLiteral("s");
  for (const auto& u : units)
    // A value that reads 1000 in the labels' fifteen digits (999.9999999999999 ns) reaches it.
    if (largest / u.scale < 1000 * (1 - 1e-12L)) {
      unitScale = u.scale;
      r.Unit = QString::fromUtf16(u.unit);
      break;
    }
  for (const long double t : times) {
    TRulerTick tick;
    tick.X = RulerX(static_cast<double>(t), T0, T1, Width);
    // Fifteen digits hide the binary representation's noise (0.30000000000000004 reads 0.3); the
    // minus sign is the read-outs' (U+2212).
    QString value = FloatToStrG(t / unitScale, 15);
    if (value.startsWith(QLatin1Char('-'))) value[0] = QChar(0x2212);
    tick.Label = value + QLatin1Char(' ') + r.Unit;
    r.Ticks.push_back(tick);
  }
  // Minor ticks at fifths of the step, counted from the first labelled tick as the labelled ones
  // are, so that every fifth one falls on a labelled tick's very column.
  if (!times.empty()) {
    for (long double k = -5; k <= static_cast<long double>(times.size()) * 5 + 5; k += 1) {
      const long double fifths = first * 5 + k;
      const long double t = fifths == 0 ? 0.0L : fifths * step / 5;
      const int32_t x = RulerX(static_cast<double>(t), T0, T1, Width);
      if (x >= 0 && x < Width) r.MinorX.push_back(x);
    }
  }
  if (T0 <= 0 && 0 <= T1) r.ZeroX = RulerX(0, T0, T1, Width);
  return r;
}

std::vector<TRulerLabel> RulerLabels(const TRuler& R, int32_t Width, const TRulerTextWidthFn& TextWidth,
                                     int32_t LabelGap) {
  std::vector<TRulerLabel> labels;
  int64_t freeFrom = 0;  // the first column a label may take
  for (const TRulerTick& tick : R.Ticks) {
    const int64_t w = TextWidth(tick.Label);
    int64_t x = int64_t(tick.X) + LabelGap;
    if (x + w > Width) x = int64_t(Width) - w;
    if (x < freeFrom || x < 0) continue;
    labels.push_back({static_cast<int32_t>(x), tick.Label});
    freeFrom = x + w + LabelGap;
  }
  return labels;
}
