#pragma once
// A DS1000Z unit's own calibration, learnt from one recording and the instrument's CSV of the same
// capture: for each channel the CSV has, the gain and zero that map every code of the recording onto
// the CSV's step of the 1/25-division grid. The file does not carry them; with them, that unit's
// recordings give the instrument's numbers exactly.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "Ds1000zFile.h"

struct TDs1000zCalibration {
  // Per channel 1..4: the rule learnt, none for a channel the CSV did not have.
  std::array<std::optional<ds1000z::TStepRule>, 4> Rules;
};

// The instrument's CSV text (X,CH1,...,Start,Increment then a row per sample) against File: refuses,
// raising one line that says why, a text that is not such a CSV, a CSV whose channels, rows, start or
// increment are not those of File's capture, whose volts are not steps of the grid or do not follow
// one gain and zero per channel, or whose codes are too few to fix them.
TDs1000zCalibration LearnDs1000zCalibration(const TDs1000zFile& File, const QByteArray& CsvText);

// A rule as the settings file keeps it ("1.1;-127.55"), and back: none for a text that is not two
// finite numbers within the bounds a unit can have (gain 0.5 to 2, zero -1000 to 1000).
QString StepRuleText(const ds1000z::TStepRule& Rule);
std::optional<ds1000z::TStepRule> StepRuleOfText(const QString& Text);

// The calibration every DS1000Z recording opened from now on takes (the command line's --calibration,
// or the window's choice), under Name for the load report; an empty Name: none.
void SetDs1000zUnitCalibration(const QString& Name, const TDs1000zCalibration& Calibration);
// Gives File the calibration set above: its rule for the channels it has one for, the family rule
// for the others (all of them while none is set), so that an open file can take another one.
void ApplyDs1000zUnitCalibration(TDs1000zFile& File);

// The settings file's section, and a channel's key under a calibration's name ("bench.ch1").
inline constexpr char kCalibrationSection[] = "DS1000ZCalibration";
QString CalibrationKey(const QString& Name, int Channel);

class TMemIniFile;
// The names of the calibrations Ini keeps, in the order of their first key: those --calibrate can
// give (up to 40 letters, digits, '_' or '-').
QStringList Ds1000zCalibrationNames(const TMemIniFile& Ini);
// The calibration Ini keeps under Name; raises one line of why not: none kept under Name, or a
// channel's value that is not a gain and zero a unit can have.
TDs1000zCalibration ReadDs1000zCalibration(const TMemIniFile& Ini, const QString& Name);
