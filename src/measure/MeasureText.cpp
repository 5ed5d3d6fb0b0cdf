/*
 * Turns measurements into two kinds of text, rounded values with prefixes for a person to read and
 * full-precision lines for a script, and checks that there is something to measure. Time bounds
 * become a sample range in RangeOfBounds, and SignalRange then narrows it to samples that carry
 * signal; the report and the bounds check both take this path, so they agree on what counts as
 * empty. MeasureReport throws no error of its own for an empty range but prints absent values, so
 * a caller that wants an error calls one of the Require functions first. No state is kept between
 * calls.
 */
#include "MeasureText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Voltage.h"
#include "platform/Format.h"

QString EngValue(std::optional<double> value, const QString& unit) {
  if (!value) return QStringLiteral("—");
  const double v = *value;
  // Infinity and NaN have no decimal exponent to choose a prefix by, so they leave before the
  // search.
  if (!std::isfinite(v)) return FloatToStrG(v) + QLatin1Char(' ') + unit;
  // Negative zero compares equal to 0 as well, so it loses its sign here.
  if (v == 0) return QStringLiteral("0 ") + unit;
  // Must stay sorted from largest to smallest, because the search takes the first entry that fits.
  static const struct {
    int exp;
    const char16_t* prefix;
  } prefixes[] = {{9, u"G"}, {6, u"M"}, {3, u"k"}, {0, u""}, {-3, u"m"}, {-6, u"µ"}, {-9, u"n"}, {-12, u"p"}};
  // The exponent of the value rounded to four digits, so that 999.96 becomes 1 k and not 1000.
  char buf[48];
  // Three digits after the point make four significant ones, the same count FloatToStrG gets
  // below. If the two differed, a mantissa could round up to 1000 under the smaller prefix.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 3);
  const char* ePos = std::find(buf, res.ptr, 'e');
  int e = 0;
  // from_chars accepts a minus sign but no plus, so "e+03" is read from "03" and "e-06" from
  // "-06".
  if (ePos < res.ptr) std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), res.ptr, e);
  int exp = -12;  // below a pico the formatter's own exponent shows
  const char16_t* prefix = u"p";
  // For 150000 e is 5: G and M are passed over, k fits, and the mantissa becomes 150.
  for (const auto& p : prefixes)
    if (e >= p.exp) {
      exp = p.exp;
      prefix = p.prefix;
      break;
    }
  const long double mantissa = static_cast<long double>(v) / std::pow(10.0L, exp);
  QString text = FloatToStrG(mantissa, 4);
  // Only the leading sign is replaced; a minus inside an exponent stays as the formatter wrote it.
  if (text.startsWith(QLatin1Char('-'))) text[0] = QChar(0x2212);
  return text + QLatin1Char(' ') + QString::fromUtf16(prefix) + unit;
}

std::vector<TMeasureLine> MeasureLines(const TMeasurements& m) {
  std::optional<double> duty;
  // Percent is formatted apart from EngValue, which would show half a percent as "500 m%".
  if (m.DutyCycle) duty = *m.DutyCycle * 100;
  QString dutyText = QStringLiteral("—");
  if (duty) dutyText = FloatToStrG(*duty, 3) + QStringLiteral(" %");
  return {
      {QStringLiteral("Min"), EngValue(m.Minimum, QStringLiteral("V"))},
      {QStringLiteral("Max"), EngValue(m.Maximum, QStringLiteral("V"))},
      {QStringLiteral("Pk-Pk"), EngValue(m.PeakToPeak, QStringLiteral("V"))},
      {QStringLiteral("Mean"), EngValue(m.Mean, QStringLiteral("V"))},
      {QStringLiteral("RMS"), EngValue(m.Rms, QStringLiteral("V"))},
      {QStringLiteral("AC RMS"), EngValue(m.AcRms, QStringLiteral("V"))},
      {QStringLiteral("Freq"), EngValue(m.Frequency, QStringLiteral("Hz"))},
      {QStringLiteral("Period"), EngValue(m.Period, QStringLiteral("s"))},
      {QStringLiteral("Duty"), dutyText},
      {QStringLiteral("Rise"), EngValue(m.RiseTime, QStringLiteral("s"))},
  };
}

TSampleRange RangeOfBounds(const TRecording& Recording, TTimeBounds b) {
  const uint32_t n = Recording.SampleCount();
  if (!b.From && !b.To) return {0, n};
  const TSampleClock clock(Recording);
  const double from = b.From ? *b.From : -std::numeric_limits<double>::infinity();
  const double to = b.To ? *b.To : std::numeric_limits<double>::infinity();
  // An open side is passed on as the largest finite double, so RangeBetween gets no infinity from
  // an absent bound.
  return clock.RangeBetween(std::max(from, -std::numeric_limits<double>::max()),
                            std::min(to, std::numeric_limits<double>::max()));
}

void RequireSamplesWithin(const TRecording& Recording, TTimeBounds b) {
  // Without bounds this passes even an empty recording; RequireSamples covers that case.
  if (!b.From && !b.To) return;
  if (!SignalRange(Recording, RangeOfBounds(Recording, b)).Empty()) return;
  const TSampleRange all = SignalRange(Recording, {0, Recording.SampleCount()});
  const TSampleClock clock(Recording);
  const auto bound = [](std::optional<double> t, const QString& open) {
    return t ? FloatToStrPlain(*t) + QStringLiteral(" s") : open;
  };
  QString span = QStringLiteral("the recording holds no samples to measure");
  // Last is one past the final sample, hence Last - 1, which is valid only because the range is
  // not empty.
  if (!all.Empty())
    span = QStringLiteral("the recording's samples run from %1 s to %2 s")
               .arg(FloatToStrPlain(clock.TimeOf(all.First)), FloatToStrPlain(clock.TimeOf(all.Last - 1)));
  throw Exception(
      QStringLiteral("No samples lie between %1 and %2: %3.")
          .arg(bound(b.From, QStringLiteral("the start")), bound(b.To, QStringLiteral("the end")), span));
}

bool HoldsSamples(const TRecording& Recording) {
  // The signal range depends on the recording alone, so it can be non-empty with no channel
  // recorded; both tests are needed.
  const bool recorded = !AnalogChannels(Recording).empty();
  return recorded && !SignalRange(Recording, {0, Recording.SampleCount()}).Empty();
}

void RequireSamples(const TRecording& Recording) {
  if (!HoldsSamples(Recording)) throw Exception(QStringLiteral("The recording holds no samples."));
}

namespace {
QString Plain(std::optional<double> v) {
  return FloatToStrPlain(v ? *v : std::numeric_limits<double>::quiet_NaN());
}

// Volts smaller than a thousandth of one code step are the rounding left by the sums (an AC RMS of
// 2.7e-20 V on a constant line), not signal.
std::optional<double> PlainVolts(std::optional<double> v, double codeStep) {
  // With a code step of 0.04 V, anything under 40 µV in size becomes 0. An absent value passes
  // through and is still printed as NAN.
  if (v && std::fabs(*v) < codeStep / 1000) return 0.0;
  return v;
}
}  // namespace

QString MeasureReport(const TRecording& Recording, TTimeBounds Bounds) {
  const TSampleRange range = SignalRange(Recording, RangeOfBounds(Recording, Bounds));
  QString out;
  out += QStringLiteral("samples=%1\n").arg(range.Count());
  std::optional<double> from, to;
  if (!range.Empty()) {
    const TSampleClock clock(Recording);
    from = clock.TimeOf(range.First);
    to = clock.TimeOf(range.Last - 1);
  }
  out += QStringLiteral("from_s=") + Plain(from) + QLatin1Char('\n');
  out += QStringLiteral("to_s=") + Plain(to) + QLatin1Char('\n');
  // An empty range still yields an entry for each recorded channel, so a script finds the same
  // names whether or not there were samples.
  for (const TMeasurements& m : MeasureRecording(Recording, range)) {
    const QString p = QStringLiteral("ch%1.").arg(m.Channel);
    const TChannelVoltage volts(Recording, TChannel(m.Channel));
    // The voltage may fall as the code rises, so the step is taken without its sign.
    const double step = std::fabs(volts.CodeVoltages()[1] - volts.CodeVoltages()[0]);
    // Only volts are compared with the code step; times, frequency and the duty fraction go out
    // unchanged.
    const std::pair<const char*, std::optional<double>> items[] = {
        {"minimum_v", PlainVolts(m.Minimum, step)},
        {"maximum_v", PlainVolts(m.Maximum, step)},
        {"peak_to_peak_v", PlainVolts(m.PeakToPeak, step)},
        {"mean_v", PlainVolts(m.Mean, step)},
        {"rms_v", PlainVolts(m.Rms, step)},
        {"ac_rms_v", PlainVolts(m.AcRms, step)},
        {"frequency_hz", m.Frequency},
        {"period_s", m.Period},
        {"duty_cycle", m.DutyCycle},
        {"rise_time_s", m.RiseTime},
    };
    for (const auto& [name, value] : items)
      out += p + QLatin1String(name) + QLatin1Char('=') + Plain(value) + QLatin1Char('\n');
  }
  return out;
}
