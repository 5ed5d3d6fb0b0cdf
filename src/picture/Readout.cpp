/*
 * Turns positions on the plot into read-out text. A pointer column or a cursor becomes a
 * fractional sample index, from which the time is taken directly, while voltages come from whole
 * samples. A missing voltage travels as an empty optional down to the formatting, so one channel
 * without a value does not disturb the others.
 */
#include "Readout.h"

#include <cmath>
#include <optional>

#include "PlotSamples.h"
#include "measure/MeasureText.h"
#include "measure/SampleTime.h"
#include "measure/Voltage.h"
#include "platform/Checked.h"

namespace {

// The sample nearest to a fractional position, when it holds signal.
std::optional<uint32_t> NearestSignalSample(const TRecording& Recording, long double j) {
  const long double r = RoundToNearestEven(j);
  // Written as a negated test so that a NaN position also ends here; the upper bound keeps the
  // cast below within the record.
  if (!(r >= Recording.FirstSignalSample()) || r >= Recording.SampleCount()) return std::nullopt;
  return static_cast<uint32_t>(r);
}

std::optional<double> VoltageNear(const TRecording& Recording, TChannel ch, long double j) {
  const std::optional<uint32_t> s = NearestSignalSample(Recording, j);
  if (!s) return std::nullopt;
  return SampleVoltage(Recording, ch, *s);
}

QString Volts(std::optional<double> v) {
  return EngValue(v, QStringLiteral("V"));
}

}  // namespace

QString PointerReadout(const TRecording& Recording, int32_t Width, int32_t X, const TCodeSummary* Summary) {
  const uint32_t n = Recording.SampleCount();
  const TSampleClock clock(Recording);
  const long double j = SampleAtX(X, Width, n);
  QString text = QStringLiteral("t = ") + EngValue(clock.TimeOf(j), QStringLiteral("s"));
  const TSampleRange column = SignalRange(Recording, SamplesInColumns(Width, n, X, X + 1));
  for (const TChannel ch : AnalogChannels(Recording)) {
    const int i = ch;
    QString value;
    // With 100 samples over 1000 columns, column 257 holds none: its index is 25.7, so sample 26
    // gives the voltage. Ten samples per column give a span instead.
    if (column.Count() > 1) {
      const TVoltageSpan span = VoltageSpan(Recording, ch, column, Summary);
      // A flat column (or one whose extremes read the same) is one value, not "1 V…1 V".
      const QString low = Volts(span.Low), high = Volts(span.High);
      value = low == high ? low : low + QStringLiteral("…") + high;
    } else {
      value = Volts(VoltageNear(Recording, ch, j));
    }
    text += QStringLiteral("   CH%1: ").arg(i) + value;
  }
  return text;
}

QStringList CursorReadout(const TRecording& Recording, double A, double B) {
  const TSampleClock clock(Recording);
  const double ta = clock.TimeOf(A), tb = clock.TimeOf(B);
  const double dt = tb - ta;
  std::optional<double> inv;
  // Cursors at 1 ms and 3 ms give 500 Hz; swapped, both the difference and its inverse turn
  // negative.
  if (dt != 0) inv = 1.0 / dt;
  QStringList lines;
  lines << QStringLiteral("A: ") + EngValue(ta, QStringLiteral("s")) + QStringLiteral("   B: ") +
               EngValue(tb, QStringLiteral("s")) + QStringLiteral("   Δt: ") +
               EngValue(dt, QStringLiteral("s")) + QStringLiteral("   1/Δt: ") +
               EngValue(inv, QStringLiteral("Hz"));
  for (const TChannel ch : AnalogChannels(Recording)) {
    const int i = ch;
    // A cursor at 100.4 shows the time of 100.4 but the voltage of sample 100.
    const std::optional<double> va = VoltageNear(Recording, ch, A), vb = VoltageNear(Recording, ch, B);
    std::optional<double> dv;
    // One cursor without signal leaves the difference empty, while the other's voltage still
    // shows.
    if (va && vb) dv = *vb - *va;
    lines << QStringLiteral("CH%1: A ").arg(i) + Volts(va) + QStringLiteral("   B ") + Volts(vb) +
                 QStringLiteral("   ΔV ") + Volts(dv);
  }
  return lines;
}
