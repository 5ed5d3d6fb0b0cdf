/*
 * Works out, keeps and applies the gain and zero that turn one unit's sample codes into steps of
 * the vertical grid. Learning first proves that CSV and recording are the same capture, then notes
 * which step each code stands for, and finally narrows gain and zero until one rule reproduces all
 * those steps. Rules travel to and from the settings as text, and the bounds checked when that
 * text is parsed hold for learnt and stored rules alike. The calibration in force is a
 * process-wide name and rule set behind a mutex, which TDs1000zFile::Open applies as its last
 * step, so it must be set before a file opens or be applied again afterwards.
 */
#include "Ds1000zCalibration.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {

using namespace ds1000z;

// Why continues the sentence and gets its full stop here. As this does not return, the code after
// each check may rely on what was checked.
[[noreturn]] void Refuse(const QString& Why) {
  throw Exception(QStringLiteral("This CSV cannot calibrate the recording: ") + Why + QLatin1Char('.'));
}

// A CSV number: finite, or the row is refused.
double NumberOf(const QByteArray& text, bool& ok) {
  const double v = text.trimmed().toDouble(&ok);
  // Qt reads "inf" and "nan" as numbers, so a successful conversion alone is not enough.
  ok = ok && std::isfinite(v);
  return v;
}

// The rows needed before a gain can be told apart to the precision that keeps a code's step.
constexpr int kFewestCodes = 8;
// This is the least distance required between the lowest and highest code. Two codes d apart
// confine the gain to an interval 2/d wide, so a span of 24 leaves at most 0.083.
constexpr int kWidestCodeSpan = 24;
// The greatest difference of the recording's times from the CSV's, in parts of a sample.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

TDs1000zCalibration LearnDs1000zCalibration(const TDs1000zFile& File, const QByteArray& CsvText) {
  // The CSV's header: "X,CH1,CH4,Start,Increment," and "Sequence,Volt,Volt,START,INCREMENT".
  const QList<QByteArray> lines = CsvText.split('\n');
  if (lines.size() < 3 || !lines[0].startsWith("X,")) Refuse(QStringLiteral("it is not an instrument CSV"));
  const QList<QByteArray> names = lines[0].trimmed().split(',');
  std::vector<int> channels;
  for (qsizetype k = 1; k < names.size(); ++k) {
    const QByteArray n = names[k].trimmed();
    // Other columns, such as Start and Increment, are passed over.
    if (n.size() == 3 && n.startsWith("CH") && n[2] >= '1' && n[2] <= '4') channels.push_back(n[2] - '0');
  }
  if (channels.empty()) Refuse(QStringLiteral("it names no channel"));
  const std::vector<TChannel> recorded = File.CsvChannels();
  // The sizes are compared first because std::equal reads as many elements of recorded as channels
  // has. The order must agree too.
  if (channels.size() != recorded.size() || !std::equal(channels.begin(), channels.end(), recorded.begin()))
    Refuse(QStringLiteral("its channels are not the recording's"));
  const QList<QByteArray> second = lines[1].trimmed().split(',');
  const size_t n = channels.size();
  // With two channels the fields are 0 to 4: the sequence, two volts, the start at index 3 and the
  // increment at 4.
  if (size_t(second.size()) < n + 3) Refuse(QStringLiteral("it has no start and increment"));
  bool okStart = false, okIncrement = false;
  const double start = NumberOf(second[qsizetype(n) + 1], okStart);
  const double increment = NumberOf(second[qsizetype(n) + 2], okIncrement);
  if (!okStart || !okIncrement || !(increment > 0))
    Refuse(QStringLiteral("its start or increment is not a number"));

  // The same capture: its times, sample for sample, and a row for every sample.
  const double period = 1 / File.SampleRate();
  // The time of sample 0: with the centre at sample 600, a period of 1 ns and no delay, it is -600
  // ns.
  const double ourStart = -static_cast<double>(File.TimeCentre()) * period + File.TimeDelayOf();
  if (std::abs(increment - period) > kTimeTolerance * period ||
      std::abs(start - ourStart) > std::max(1e-3 * period, kTimeTolerance * std::abs(start)))
    Refuse(QStringLiteral("its times are not the recording's"));
  qsizetype rows = 0;
  for (qsizetype i = 2; i < lines.size(); ++i)
    if (!lines[i].trimmed().isEmpty()) ++rows;
  // With the counts equal, the row number below can serve as the sample index without running past
  // the recording.
  if (rows != qsizetype(File.SampleCount()))
    Refuse(Format(QStringLiteral("it has %d rows, the recording %d samples"),
                  {int64_t(rows), File.SampleCount()}));

  // Per channel: each code's step of the grid, one step per code.
  std::array<std::array<int, 256>, 4> stepOf{};
  // A step of 0 is valid, so stepOf alone cannot tell a code that never occurred.
  std::array<std::array<bool, 256>, 4> seen{};
  qsizetype row = 0;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    const QList<QByteArray> f = line.split(',');
    if (size_t(f.size()) < n + 1) Refuse(Format(QStringLiteral("its row %d is short"), {int64_t(row)}));
    for (size_t k = 0; k < n; ++k) {
      const TChannel ch = channels[k];
      bool ok = false;
      const double volts = NumberOf(f[qsizetype(k) + 1], ok);
      if (!ok) Refuse(Format(QStringLiteral("its row %d holds no number"), {int64_t(row)}));
      const double stepSize = File.Scale(ch) * File.ProbeFactor(ch) / kStepsPerDivision;
      // The inverse of VoltsOfCode: at 1 V per division a step is 0.04 V, so 0.1 V with a position
      // of 0.5 V gives 0.6 / 0.04 = step 15.
      const double s = (volts + File.Pos(ch) * File.ProbeFactor(ch)) / stepSize;
      // The limit on s keeps the conversion to int in range, and the negated comparison also
      // refuses a NaN. A value of 15.03 passes as step 15, while 15.2 is refused.
      if (!(std::abs(s) < 1e6) || std::abs(s - std::nearbyint(s)) > 0.05)
        Refuse(
            Format(QStringLiteral("its row %d is not a step of channel %d's grid"), {int64_t(row), int(ch)}));
      const TCodeLayout at = File.CodeLayout(ch);
      const uint8_t code = File.GetAsByte(CheckedAdd(at.Offset, CheckedMul(uint32_t(row), at.Stride)));
      const int step = int(std::nearbyint(s));
      if (seen[ch - 1][code] && stepOf[ch - 1][code] != step)
        Refuse(Format(QStringLiteral("channel %d's code %d has two values: it is not the same capture"),
                      {int(ch), int(code)}));
      seen[ch - 1][code] = true;
      stepOf[ch - 1][code] = step;
    }
    // Blank lines do not get here, so row stays in step with the samples.
    ++row;
  }

  // The gains and zeros that put every code on its step: round(g c + z) = s for each, i.e.
  // s - 1/2 <= g c + z < s + 1/2. Every pair of codes bounds g; the middle of what is left is taken.
  TDs1000zCalibration result;
  for (const TChannel ch : recorded) {
    std::vector<int> codes;
    for (int c = 0; c < 256; ++c)
      if (seen[ch - 1][c]) codes.push_back(c);
    // The codes are in ascending order, and the size test comes first so that back() and front()
    // are not called on an empty list.
    if (int(codes.size()) < kFewestCodes || codes.back() - codes.front() < kWidestCodeSpan)
      Refuse(Format(QStringLiteral("channel %d's codes are too few to fix its gain and zero"), {int(ch)}));
    double lo = -INFINITY, hi = INFINITY;
    for (size_t i = 0; i < codes.size(); ++i)
      for (size_t j = i + 1; j < codes.size(); ++j) {
        const double d = codes[j] - codes[i];
        const double ds = stepOf[ch - 1][codes[j]] - stepOf[ch - 1][codes[i]];
        // Subtracting the two codes' inequalities removes z and leaves ds - 1 < g d < ds + 1.
        // Codes 100 and 124 on steps 0 and 26 put g between 25/24 and 27/24.
        lo = std::max(lo, (ds - 1) / d);
        hi = std::min(hi, (ds + 1) / d);
      }
    const double gain = (lo + hi) / 2;
    double zlo = -INFINITY, zhi = INFINITY;
    for (const int c : codes) {
      // With the gain fixed, each code bounds the zero: gain 1.1 and code 100 on step -18 give
      // -128.5 <= z < -127.5.
      zlo = std::max(zlo, stepOf[ch - 1][c] - 0.5 - gain * c);
      zhi = std::min(zhi, stepOf[ch - 1][c] + 0.5 - gain * c);
    }
    // As the settings file keeps it.
    const std::optional<TStepRule> kept = StepRuleOfText(StepRuleText(TStepRule{gain, (zlo + zhi) / 2}));
    if (!kept) Refuse(Format(QStringLiteral("channel %d's gain is not one a unit can have"), {int(ch)}));
    // The rule read back from the text is tested, not the raw midpoints, so any digits the text
    // drops are already gone.
    const TStepRule rule = *kept;
    bool exact = lo < hi && zlo < zhi;
    // Replaying each code through StepOfCode also catches ties and rounding that the interval
    // bounds cannot show.
    for (const int c : codes) exact = exact && StepOfCode(rule, c) == stepOf[ch - 1][c];
    if (!exact)
      Refuse(Format(QStringLiteral("channel %d's values follow no single gain and zero"), {int(ch)}));
    result.Rules[ch - 1] = rule;
  }
  return result;
}

QString StepRuleText(const TStepRule& Rule) {
  return Format(QStringLiteral("%s;%s"), {FloatToStrPlain(Rule.Gain), FloatToStrPlain(Rule.Zero)});
}

std::optional<TStepRule> StepRuleOfText(const QString& Text) {
  const QStringList parts = Text.split(QLatin1Char(';'));
  if (parts.size() != 2) return std::nullopt;
  bool okGain = false, okZero = false;
  const double gain = parts[0].trimmed().toDouble(&okGain), zero = parts[1].trimmed().toDouble(&okZero);
  // Written as negated ranges so that a NaN fails. The lower bound also keeps the gain from being
  // 0, by which CodeLine divides.
  if (!okGain || !okZero || !(gain >= 0.5 && gain <= 2) || !(zero >= -1000 && zero <= 1000))
    return std::nullopt;
  return TStepRule{gain, zero};
}

namespace {
std::mutex unitMutex;
QString unitName;
TDs1000zCalibration unitCalibration;
}  // namespace

void SetDs1000zUnitCalibration(const QString& Name, const TDs1000zCalibration& Calibration) {
  const std::lock_guard lock(unitMutex);
  unitName = Name;
  unitCalibration = Calibration;
}

void ApplyDs1000zUnitCalibration(TDs1000zFile& File) {
  QString name;
  TDs1000zCalibration c;
  {
    // Name and rules are copied under one lock, so they belong together even if another thread
    // sets a new calibration meanwhile.
    const std::lock_guard lock(unitMutex);
    name = unitName;
    c = unitCalibration;
  }
  if (name.isEmpty()) c = {};
  for (int ch = 1; ch <= 4; ++ch)
    File.SetCalibration(ch, c.Rules[size_t(ch - 1)].value_or(TStepRule{}), name);
}

QString CalibrationKey(const QString& Name, int Channel) {
  return Name + QStringLiteral(".ch") + QString::number(Channel);
}

QStringList Ds1000zCalibrationNames(const TMemIniFile& Ini) {
  static const QRegularExpression channelKey(QStringLiteral("^([A-Za-z0-9_-]{1,40})\\.ch[1-4]$"),
                                             QRegularExpression::CaseInsensitiveOption);
  QStringList names;
  for (const QString& key : Ini.ReadSection(QString::fromLatin1(kCalibrationSection))) {
    const QRegularExpressionMatch m = channelKey.match(key);
    // Names differing only in case count as one, in the spelling met first: "bench.ch1" and
    // "Bench.ch2" give "bench".
    if (m.hasMatch() && !names.contains(m.captured(1), Qt::CaseInsensitive)) names << m.captured(1);
  }
  return names;
}

TDs1000zCalibration ReadDs1000zCalibration(const TMemIniFile& Ini, const QString& Name) {
  const QString section = QString::fromLatin1(kCalibrationSection);
  TDs1000zCalibration c;
  bool any = false;
  for (int ch = 1; ch <= 4; ++ch) {
    const QString key = CalibrationKey(Name, ch);
    if (!Ini.ValueExists(section, key)) continue;
    const std::optional<TStepRule> rule = StepRuleOfText(Ini.ReadString(section, key, QString()));
    // One bad value refuses the whole calibration, whereas an absent channel is merely left
    // without a rule.
    if (!rule)
      throw Exception(QStringLiteral("the calibration ") + Name + QStringLiteral("'s ch") +
                      QString::number(ch) + QStringLiteral(" is not a gain and zero a unit can have."));
    c.Rules[size_t(ch - 1)] = rule;
    any = true;
  }
  if (!any)
    throw Exception(QStringLiteral("no calibration ") + Name +
                    QStringLiteral(" (kurvix --calibrate REC.wfm REC.csv ") + Name + QStringLiteral(")."));
  return c;
}
