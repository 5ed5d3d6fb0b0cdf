// Kurvix's CSV of a DS1000Z recording against the instrument's own CSV of the same capture: the
// instrument's row r is the recording's sample r, at Start + r * Increment.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "support/TestFiles.h"
#include "wfm/Detect.h"

namespace {

struct TInstrumentCsv {
  double Start = 0, Increment = 0;
  QList<QList<double>> Rows;  // the channels' volts, row by row
};

TInstrumentCsv ReadInstrumentCsv(const QString& path) {
  TInstrumentCsv csv;
  const QList<QByteArray> lines = ReadAll(path).split('\n');
  // "X,CH1,CH2,Start,Increment," then "Sequence,Volt,Volt,START,INCREMENT".
  const QList<QByteArray> second = lines.at(1).trimmed().split(',');
  csv.Start = second.at(second.size() - 2).toDouble();
  csv.Increment = second.at(second.size() - 1).toDouble();
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].trimmed().split(',');
    if (f.size() < 2) continue;
    QList<double> row;
    for (qsizetype k = 1; k < f.size() && !f[k].isEmpty(); ++k) row.push_back(f[k].toDouble());
    csv.Rows.push_back(row);
  }
  return csv;
}

// The two captures of one unit with the instrument's CSV: the channels the CSV has, and the size of
// its volts' steps (a 25th of a division: 0.04 V at 1 V/div).
struct TCapture {
  const char* name;
  double step;
};
const TCapture kCaptures[] = {{"DS1000Z/DS1054Z-ch1SquareCH2Uart", 0.04},
                              {"DS1000Z/DS1054Z-ch1SquareCH4Uart", 0.04}};

// Kurvix's CSV against the instrument's: every time equal, every volt within two of the CSV's steps
// (the family rule; the unit's own calibration is not in the file). Prints, per channel, the rows
// equal and the largest difference in steps.
TEST(InstrumentCsvRealRecordings, TimesEqualAndVoltsWithinTwoStepsOfTheInstruments) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const TCapture& c : kCaptures) {
    SCOPED_TRACE(c.name);
    const TInstrumentCsv theirs =
        ReadInstrumentCsv(SharedData(QString::fromLatin1(c.name) + QStringLiteral(".csv")));
    const auto recording = OpenRecording(SharedData(QString::fromLatin1(c.name) + QStringLiteral(".wfm")));
    const QList<QByteArray> ours =
        BuildCsv(*recording, TCsvOptions{.TimeColumn = true, .Folder = {}}).split('\n');
    ASSERT_EQ(theirs.Rows.size(), 60000);
    ASSERT_EQ(ours.size(), 10 + 60000 + 1);  // the header lines, one per sample, and the last line's end
    int equal[2] = {0, 0};
    double largest[2] = {0, 0};
    for (qsizetype r = 0; r < theirs.Rows.size(); ++r) {
      const QList<QByteArray> f = ours[10 + r].trimmed().split(',');
      ASSERT_EQ(f.size(), 3) << r;
      const double expectedTime = theirs.Start + static_cast<double>(r) * theirs.Increment;
      ASSERT_NEAR(f[0].toDouble(), expectedTime, 1e-6 * theirs.Increment) << r;
      for (int ch = 0; ch < 2; ++ch) {
        const double steps = std::abs(f[1 + ch].toDouble() - theirs.Rows[r][ch]) / c.step;
        ASSERT_LE(steps, 2 + 1e-6) << r << " column " << ch + 1;
        equal[ch] += steps < 0.5;
        largest[ch] = std::max(largest[ch], steps);
      }
    }
    for (int ch = 0; ch < 2; ++ch)
      std::printf("%s column %d: rows %lld, equal %d, largest difference %.0f steps\n", c.name, ch + 1,
                  static_cast<long long>(theirs.Rows.size()), equal[ch], largest[ch]);
  }
}

// The values CSV (the volts of the measurements, the time axis' seconds) against the same captures:
// one row per instrument row, at the instrument's times, the volts within the same two steps.
// (No DS1000E/D recording here comes with the instrument's CSV; DS1054Z-A.csv is another
// acquisition than DS1054Z-A.wfm: 1200 rows 0.5 ns apart against 150 samples.)
TEST(InstrumentCsvRealRecordings, ValuesCsvHasTheInstrumentsTimesAndItsVoltsWithinTwoSteps) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const TCapture& c : kCaptures) {
    SCOPED_TRACE(c.name);
    const TInstrumentCsv theirs =
        ReadInstrumentCsv(SharedData(QString::fromLatin1(c.name) + QStringLiteral(".csv")));
    const auto recording = OpenRecording(SharedData(QString::fromLatin1(c.name) + QStringLiteral(".wfm")));
    QByteArray text;
    WriteData(*recording, TDataFormat::Values, {0, UINT32_MAX},
              [&text](const char* data, qsizetype size) { text.append(data, size); });
    const QList<QByteArray> ours = text.split('\n');
    ASSERT_EQ(ours.size(), 1 + theirs.Rows.size() + 1);  // the header, a row per sample, the last line's end
    const double within = 2 * c.step + 1e-9;
    for (qsizetype r = 0; r < theirs.Rows.size(); ++r) {
      const QList<QByteArray> f = ours[1 + r].split(',');
      ASSERT_EQ(f.size(), 3) << r;
      ASSERT_NEAR(f[0].toDouble(), theirs.Start + static_cast<double>(r) * theirs.Increment,
                  1e-6 * theirs.Increment)
          << r;
      for (int ch = 0; ch < 2; ++ch)
        ASSERT_NEAR(f[1 + ch].toDouble(), theirs.Rows[r][ch], within) << r << " column " << ch + 1;
    }
  }
}

}  // namespace
