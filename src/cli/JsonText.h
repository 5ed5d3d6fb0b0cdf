#pragma once
// The JSON forms of --info and --measure: one object per file on one line, made from the same text
// the plain forms print, so that names and values cannot drift apart. A value the text gives as
// "NAN" or "INF" (one that cannot be had) is null.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The text as a JSON string, quotes included: '"', '\' and control characters escaped.
QByteArray JsonString(const QString& Text);

// {"file": File, name: value, ...} from "name=value" lines (MeasureReport's): numbers stay as the
// text writes them, "NAN"/"INF"/"-INF" become null.
QByteArray MeasureJson(const QString& File, const QString& Report);

// A channel's smallest and largest volts as --measure gives them (probe factor applied); none for a
// channel not recorded.
struct TInfoVolts {
  bool Recorded = false;
  double Min = 0, Max = 0;
};

// {"file": File, ...} from the lines --info prints (the load report and the extremes), their
// numbers written with "." (the caller sets the separator): "The file is valid." gives "valid",
// "The file is a DS1000Z-series recording (DS1104Z)." "family" and "model", "Ch 2 is written
// (Inverted=0)" "ch2.written" and "ch2.Inverted", then "ch2.min_v" and "ch2.max_v" from Volts[1]
// (null for a channel not recorded), "Volts: ..." and "Time zero: ..." the texts "volts" and
// "time_zero", and every "Name = value", "Name=value", "Name: value" or "Name value" pair of the
// other lines its name, prefixed "chN." after a line "Ch N info". The extremes lines ("Ch1:
// Min/Max...", the screen's values on DS1000E/D) and lines without a value (the rule, the last
// line) give nothing.
QByteArray InfoJson(const QString& File, const QStringList& Lines, const std::vector<TInfoVolts>& Volts);
