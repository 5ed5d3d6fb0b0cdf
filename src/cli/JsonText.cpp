/*
 * Turns the plain text that the measure and info modes produce into one line of JSON per file.
 * MeasureJson splits name=value lines; InfoJson recognises the log's sentences by pattern and
 * takes the voltage extremes from Volts instead of the text. Both collect members in a
 * TJsonObject, which keeps their order and the first of any repeated name, so the wording of the
 * log and the patterns here have to change together.
 */
#include "JsonText.h"

#include <QRegularExpression>

#include <utility>
#include <vector>
#include "platform/Format.h"

namespace {

// Members in the order the text gives them (QJsonObject would sort them).
class TJsonObject {
 public:
  // A name the text gives twice (DS1000E/D's "Inverted" of a channel, on two lines) keeps its first.
  void Add(const QString& name, QByteArray value) {
    for (const auto& m : FMembers)
      if (m.first == name) return;
    FMembers.emplace_back(name, std::move(value));
  }
  // The values go in as they stand, so whoever calls Add must pass finished JSON, made by
  // JsonString, JsonValue or as a literal. The closing line break lets the objects of several
  // files follow one another, one per line.
  QByteArray Text() const {
    QByteArray out = "{";
    for (size_t i = 0; i < FMembers.size(); ++i) {
      if (i) out += ", ";
      out += JsonString(FMembers[i].first) + ": " + FMembers[i].second;
    }
    return out + "}\n";
  }

 private:
  std::vector<std::pair<QString, QByteArray>> FMembers;
};

// A number as the text writes it, when JSON reads it as one (FloatToStrG's "1E-005" included); the
// texts of values that cannot be had are null, any other text a string.
QByteArray JsonValue(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
  if (text == QStringLiteral("NAN") || text == QStringLiteral("INF") || text == QStringLiteral("-INF"))
    return "null";
  // The number keeps its digits as written, with no rounding through a double. Forms JSON does not
  // allow, such as "007" or "+5", fall through and become strings.
  if (number.match(text).hasMatch()) return text.toLatin1();
  return JsonString(text);
}

}  // namespace

QByteArray JsonString(const QString& Text) {
  QByteArray out = "\"";
  for (const QChar c : Text) {
    const char16_t u = c.unicode();
    if (u == u'"' || u == u'\\') {
      out += '\\';
      out += char(u);
    } else if (u < 0x20) {
      out += "\\u00" + QByteArray::number(unsigned(u), 16).rightJustified(2, '0');
    } else {
      out += QString(c).toUtf8();
    }
  }
  return out + '"';
}

QByteArray MeasureJson(const QString& File, const QString& Report) {
  TJsonObject o;
  o.Add(QStringLiteral("file"), JsonString(File));
  for (const QString& line : Report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Skips lines without "=" (-1) and lines with nothing before it (0). Only the first "="
    // splits, so a later one belongs to the value.
    if (eq <= 0) continue;
    o.Add(line.left(eq), JsonValue(line.mid(eq + 1)));
  }
  return o.Text();
}

QByteArray InfoJson(const QString& File, const QStringList& Lines, const std::vector<TInfoVolts>& Volts) {
  static const QRegularExpression valid(QStringLiteral("^The file is (not )?valid\\.$"));
  static const QRegularExpression family(
      QStringLiteral("^The file is a (\\S+)-series recording(?: \\((.*)\\))?\\.$"));
  static const QRegularExpression written(
      QStringLiteral("^Ch (\\d) is (not )?written(?: \\(Inverted=(\\S+)\\))?$"));
  static const QRegularExpression extremes(QStringLiteral("^Ch(\\d): Min/Max(?: \\(V\\))?: (\\S+)/(\\S+)$"));
  static const QRegularExpression note(QStringLiteral("^(Volts|Time zero): (.*)$"));
  static const QRegularExpression channelInfo(QStringLiteral("^Ch (\\d) info$"));
  // One or two words, an optional "=" or ":", then a number that must end at a space, a comma or
  // the line's end. "Scale=2.5, Offset: -1" gives two pairs; "Scale=2.5V" gives none.
  static const QRegularExpression pair(QStringLiteral(
      "([A-Za-z][A-Za-z]*(?: [A-Za-z]+)?) *[=:]? *(-?[0-9][0-9.]*(?:[eE][-+]?[0-9]+)?|NAN|-?INF)(?=$|[ ,])"));
  TJsonObject o;
  o.Add(QStringLiteral("file"), JsonString(File));
  // The line after "Ch N info" holds that channel's settings.
  QString prefix;
  for (const QString& line : Lines) {
    // Takes the prefix and clears it in one step, so it applies to the very next line only and
    // cannot leak into later ones.
    const QString channel = std::exchange(prefix, QString());
    QRegularExpressionMatch m;
    if (line.startsWith(QStringLiteral("File `"))) {
      continue;  // the name, which "file" holds already
    } else if ((m = valid.match(line)).hasMatch()) {
      o.Add(QStringLiteral("valid"), m.hasCaptured(1) ? "false" : "true");
    } else if ((m = family.match(line)).hasMatch()) {
      o.Add(QStringLiteral("family"), JsonString(m.captured(1)));
      o.Add(QStringLiteral("model"), m.hasCaptured(2) ? JsonString(m.captured(2)) : "null");
    } else if ((m = written.match(line)).hasMatch()) {
      const QString ch = QStringLiteral("ch") + m.captured(1) + QLatin1Char('.');
      o.Add(ch + QStringLiteral("written"), m.hasCaptured(2) ? "false" : "true");
      if (m.hasCaptured(3)) o.Add(ch + QStringLiteral("Inverted"), JsonValue(m.captured(3)));
      // Channels count from 1, Volts from 0. For a channel 0 the subtraction wraps to the largest
      // size_t, which the bounds test on the next line turns away.
      const size_t at = static_cast<size_t>(m.captured(1).toInt()) - 1;
      const bool recorded = at < Volts.size() && Volts[at].Recorded;
      o.Add(ch + QStringLiteral("min_v"), recorded ? JsonValue(FloatToStrPlain(Volts[at].Min)) : "null");
      o.Add(ch + QStringLiteral("max_v"), recorded ? JsonValue(FloatToStrPlain(Volts[at].Max)) : "null");
    } else if ((m = extremes.match(line)).hasMatch()) {
      continue;  // the volts come with the channel's "is written" line
    } else if ((m = note.match(line)).hasMatch()) {
      o.Add(m.captured(1) == QStringLiteral("Volts") ? QStringLiteral("volts") : QStringLiteral("time_zero"),
            JsonString(m.captured(2)));
    } else if ((m = channelInfo.match(line)).hasMatch()) {
      prefix = QStringLiteral("ch") + m.captured(1) + QLatin1Char('.');
    } else {
      // Tried last because the pattern is loose and would also pick pieces out of the sentences
      // handled above.
      for (auto it = pair.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch p = it.next();
        o.Add(channel + p.captured(1), JsonValue(p.captured(2)));
      }
    }
  }
  return o.Text();
}
