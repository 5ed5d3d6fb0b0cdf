// kurvix --calibrate and --calibration, as a user runs them on the two captures of one unit: the
// calibration kept from one capture's CSV makes that capture's volts the instrument's, and CH1's of
// the other capture too; a CSV or a settings value that cannot be a calibration gives one line and
// changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cmath>

#include "ProgramRun.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace {

const QString kCh2Capture = QStringLiteral("DS1000Z/DS1054Z-ch1SquareCH2Uart");
const QString kCh4Capture = QStringLiteral("DS1000Z/DS1054Z-ch1SquareCH4Uart");

// The program copied into its own folder, so that its settings file lies there.
QString CopyProgram(const TTestDir& dir) {
  const QString copy = dir.Path(QStringLiteral("Kurvix"));
  EXPECT_TRUE(QFile::copy(QStringLiteral(KURVIX_PROGRAM), copy));
  QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return copy;
}

// Per column of the CSV, the rows whose volts the values export of the same recording equals.
std::vector<qsizetype> RowsEqual(const QByteArray& values, const QByteArray& csv) {
  const QList<QByteArray> ours = values.split('\n'), theirs = csv.split('\n');
  std::vector<qsizetype> equal(2, 0);
  for (qsizetype r = 0; r + 2 < theirs.size() && r + 1 < ours.size(); ++r) {
    const QList<QByteArray> a = ours[r + 1].split(','), b = theirs[r + 2].split(',');
    if (a.size() < 3 || b.size() < 3) continue;
    for (int k = 0; k < 2; ++k)
      equal[size_t(k)] += std::abs(a[k + 1].toDouble() - b[k + 1].toDouble()) < 1e-9;
  }
  return equal;
}

TEST(CalibrationCli, AKeptCalibrationGivesTheInstrumentsVoltsAndNothingChangesWithoutIt) {
  SKIP_WITHOUT_SHARED_DATA();
  TTestDir dir;
  const QString program = CopyProgram(dir);
  const QString settings = dir.Path(QStringLiteral("Kurvix.ini"));
  auto path = [](const QString& capture, const char* ext) {
    return SharedData(capture + QLatin1String(ext));
  };
  auto values = [&](const QString& capture, const QStringList& extra) {
    const TProgramRun run = RunKurvix(QStringList{QStringLiteral("--export"), QStringLiteral("values"),
                                                  QStringLiteral("-o"), QStringLiteral("-")} +
                                          extra + QStringList{path(capture, ".wfm")},
                                      dir.Path(QString()), program);
    EXPECT_EQ(run.Status, 0) << run.Err.constData();
    return run.Out;
  };
  const QByteArray ch2Csv = ReadAll(path(kCh2Capture, ".csv")), ch4Csv = ReadAll(path(kCh4Capture, ".csv"));

  // Without a calibration: the family rule, CH1 not the instrument's.
  EXPECT_LT(RowsEqual(values(kCh2Capture, {}), ch2Csv)[0], 60000);

  const TProgramRun learn = RunKurvix({QStringLiteral("--calibrate"), path(kCh2Capture, ".wfm"),
                                       path(kCh2Capture, ".csv"), QStringLiteral("bench")},
                                      dir.Path(QString()), program);
  ASSERT_EQ(learn.Status, 0) << learn.Err.constData();
  EXPECT_EQ(learn.Out.count('\n'), 1);
  EXPECT_TRUE(ReadAll(settings).contains("[DS1000ZCalibration]"));

  const QStringList bench{QStringLiteral("--calibration"), QStringLiteral("bench")};
  EXPECT_EQ(RowsEqual(values(kCh2Capture, bench), ch2Csv), (std::vector<qsizetype>{60000, 60000}));
  // The other capture of the unit: CH1 equal; its CH4 was not learnt and keeps the family rule.
  EXPECT_EQ(RowsEqual(values(kCh4Capture, bench), ch4Csv)[0], 60000);
  // Nothing changes without the option.
  EXPECT_LT(RowsEqual(values(kCh2Capture, {}), ch2Csv)[0], 60000);

  const TProgramRun info = RunKurvix({QStringLiteral("--info"), QStringLiteral("--calibration"),
                                      QStringLiteral("bench"), path(kCh2Capture, ".wfm")},
                                     dir.Path(QString()), program);
  EXPECT_TRUE(info.Out.contains("Volts: calibration bench")) << info.Out.constData();
}

// CSVs and settings values that cannot be a calibration: one line on standard error, status 1,
// and the settings file as it was.
TEST(CalibrationCli, WhatCannotBeACalibrationGivesOneLineAndChangesNothing) {
  SKIP_WITHOUT_SHARED_DATA();
  TTestDir dir;
  const QString program = CopyProgram(dir);
  const QString settings = dir.Path(QStringLiteral("Kurvix.ini"));
  const QByteArray kept = "[DS1000ZCalibration]\nbad.ch1=nan;0\nhuge.ch1=1e308;0\n";
  QByteArray csv = ReadAll(SharedData(kCh2Capture + QStringLiteral(".csv")));
  const QString wfm = SharedData(kCh2Capture + QStringLiteral(".wfm"));
  dir.Write(QStringLiteral("text.csv"), "hello, this is not a CSV\n");
  dir.Write(QStringLiteral("nan.csv"), QByteArray(csv).replace("\n100,2.86e+00,", "\n100,nan,"));
  dir.Write(QStringLiteral("cut.csv"), csv.left(csv.size() / 2));
  struct TCase {
    const char* name;
    QStringList args;
    const char* says;
  } const cases[] = {
      {"not a CSV",
       {QStringLiteral("--calibrate"), wfm, dir.Path(QStringLiteral("text.csv")), QStringLiteral("u")},
       "it is not an instrument CSV"},
      {"another capture",
       {QStringLiteral("--calibrate"), wfm, SharedData(kCh4Capture + QStringLiteral(".csv")),
        QStringLiteral("u")},
       "its channels are not the recording's"},
      {"a NaN",
       {QStringLiteral("--calibrate"), wfm, dir.Path(QStringLiteral("nan.csv")), QStringLiteral("u")},
       "its row 100 holds no number"},
      {"cut short",
       {QStringLiteral("--calibrate"), wfm, dir.Path(QStringLiteral("cut.csv")), QStringLiteral("u")},
       "rows, the recording 60000 samples"},
      {"no such CSV",
       {QStringLiteral("--calibrate"), wfm, dir.Path(QStringLiteral("none.csv")), QStringLiteral("u")},
       "none.csv"},
      {"not a DS1000Z recording",
       {QStringLiteral("--calibrate"), SharedData(QStringLiteral("DS1102E-D.wfm")),
        dir.Path(QStringLiteral("text.csv")), QStringLiteral("u")},
       "not a DS1000Z recording"},
      {"a NaN kept",
       {QStringLiteral("--info"), QStringLiteral("--calibration"), QStringLiteral("bad"), wfm},
       "the calibration bad's ch1 is not a gain and zero a unit can have"},
      {"a huge gain kept",
       {QStringLiteral("--info"), QStringLiteral("--calibration"), QStringLiteral("huge"), wfm},
       "the calibration huge's ch1 is not a gain and zero a unit can have"},
      {"none kept",
       {QStringLiteral("--measure"), QStringLiteral("--calibration"), QStringLiteral("none"), wfm},
       "no calibration none"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(settings);
    dir.Write(QStringLiteral("Kurvix.ini"), kept);
    const TProgramRun run = RunKurvix(c.args, dir.Path(QString()), program);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, QByteArray());
    EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.constData();
    EXPECT_TRUE(run.Err.contains(c.says)) << run.Err.constData();
    EXPECT_EQ(ReadAll(settings), kept);
  }
}

// The pictures take the calibration as the data exports do: a DS1000Z recording's trace moves to the
// unit's volts, a DS1000E recording's picture stays as it was.
TEST(CalibrationCli, PicturesTakeTheCalibration) {
  TTestDir dir;
  const QString program = CopyProgram(dir);
  // The pictures are drawn by the window program, which the command line runs from beside it.
  const QString window = dir.Path(QFileInfo(QStringLiteral(KURVIX_WINDOW_PROGRAM)).fileName());
  ASSERT_TRUE(QFile::copy(QStringLiteral(KURVIX_WINDOW_PROGRAM), window));
  QFile(window).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  dir.Write(QStringLiteral("Kurvix.ini"), "[DS1000ZCalibration]\r\nbench.ch1=1.5;-200\r\n");
  TDs1000zFields z;
  z.ch[0] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f};
  std::array<std::vector<uint8_t>, 4> codes;
  for (uint32_t j = 0; j < 6000; ++j) codes[0].push_back(uint8_t((j / 50) % 2 ? 30 : 190));
  dir.Write(QStringLiteral("z.wfm"), BuildDs1000z(z, codes, 6000));
  TWfmFields e;
  e.noDatapoints = 6000;
  dir.Write(QStringLiteral("e.wfm"), BuildWfm(e, GenerateWave(TWaveKind::Square, 6000, 20, 80), {}));
  for (const char* format : {"png", "jpg"}) {
    SCOPED_TRACE(format);
    auto picture = [&](const QString& name, const QStringList& extra) {
      const QString out = QStringLiteral("out-") + QString::fromLatin1(format) + extra.join(QString());
      QDir(dir.Path(QString())).mkpath(out);
      const TProgramRun run = RunKurvix(
          QStringList{QStringLiteral("--export"), QString::fromLatin1(format), QStringLiteral("-o"), out} +
              extra + QStringList{dir.Path(name)},
          dir.Path(QString()), program);
      EXPECT_EQ(run.Status, 0) << run.Err.constData();
      const QStringList written =
          QDir(dir.Path(out)).entryList({QStringLiteral("*.") + QString::fromLatin1(format)});
      EXPECT_EQ(written.size(), 1);
      return written.isEmpty() ? QByteArray() : ReadAll(dir.Path(out + QLatin1Char('/') + written[0]));
    };
    const QStringList bench{QStringLiteral("--calibration"), QStringLiteral("bench")};
    const QByteArray zFamily = picture(QStringLiteral("z.wfm"), {}),
                     zBench = picture(QStringLiteral("z.wfm"), bench);
    EXPECT_FALSE(zFamily.isEmpty());
    EXPECT_NE(zFamily, zBench);
    // Removed in between, so the second picture of each is written anew.
    QDir(dir.Path(QStringLiteral("out-") + QString::fromLatin1(format))).removeRecursively();
    QDir(dir.Path(QStringLiteral("out-") + QString::fromLatin1(format) + bench.join(QString())))
        .removeRecursively();
    EXPECT_EQ(picture(QStringLiteral("e.wfm"), {}), picture(QStringLiteral("e.wfm"), bench));
  }
}

}  // namespace
