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
  if (!std::isfinite(v)) return FloatToStrG(v) + QLatin1Char(' ') + unit;
  if (v == 0) return QStringLiteral("0 ") + unit;
  static const struct {
    int exp;
    const char16_t* prefix;
  } prefixes[] = {{9, u"G"}, {6, u"M"}, {3, u"k"}, {0, u""}, {-3, u"m"}, {-6, u"µ"}, {-9, u"n"}, {-12, u"p"}};
  // The exponent of the value rounded to four digits, so that 999.96 becomes 1 k and not 1000.
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 3);
  const char* ePos = std::find(buf, res.ptr, 'e');
  int e = 0;
  if (ePos < res.ptr) std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), res.ptr, e);
  int exp = -12;  // below a pico the formatter's own exponent shows
  const char16_t* prefix = u"p";
  for (const auto& p : prefixes)
    if (e >= p.exp) {
      exp = p.exp;
      prefix = p.prefix;
      break;
    }
  const long double mantissa = static_cast<long double>(v) / std::pow(10.0L, exp);
  QString text = FloatToStrG(mantissa, 4);
  if (text.startsWith(QLatin1Char('-'))) text[0] = QChar(0x2212);
  return text + QLatin1Char(' ') + QString::fromUtf16(prefix) + unit;
}

std::vector<TMeasureLine> MeasureLines(const TMeasurements& m) {
  std::optional<double> duty;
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

TSampleRange RangeOfBounds(const TRigolWFMFile& rf, TTimeBounds b) {
  const uint32_t n = rf.NoDatapoints();
  if (!b.From && !b.To) return {0, n};
  const TSampleClock clock(rf);
  const double from = b.From ? *b.From : -std::numeric_limits<double>::infinity();
  const double to = b.To ? *b.To : std::numeric_limits<double>::infinity();
  return clock.RangeBetween(std::max(from, -std::numeric_limits<double>::max()),
                            std::min(to, std::numeric_limits<double>::max()));
}

namespace {
QString Plain(std::optional<double> v) {
  return FloatToStrShortest(v ? *v : std::numeric_limits<double>::quiet_NaN(), QLatin1Char('.'));
}
}  // namespace

QString MeasureReport(const TRigolWFMFile& rf, TTimeBounds Bounds) {
  const TSampleRange range = SignalRange(rf, RangeOfBounds(rf, Bounds));
  QString out;
  out += QStringLiteral("samples=%1\n").arg(range.Count());
  std::optional<double> from, to;
  if (!range.Empty()) {
    const TSampleClock clock(rf);
    from = clock.TimeOf(range.First);
    to = clock.TimeOf(range.Last - 1);
  }
  out += QStringLiteral("from_s=") + Plain(from) + QLatin1Char('\n');
  out += QStringLiteral("to_s=") + Plain(to) + QLatin1Char('\n');
  for (const TMeasurements& m : MeasureRecording(rf, range)) {
    const QString p = QStringLiteral("ch%1.").arg(m.Channel);
    const std::pair<const char*, std::optional<double>> items[] = {
        {"minimum_v", m.Minimum},
        {"maximum_v", m.Maximum},
        {"peak_to_peak_v", m.PeakToPeak},
        {"mean_v", m.Mean},
        {"rms_v", m.Rms},
        {"ac_rms_v", m.AcRms},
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
