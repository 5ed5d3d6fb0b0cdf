// The data exports and the JSON forms as a user runs them: the program as a process, its files, its
// standard output and its one line per failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <cstring>

#include "ProgramRun.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"

namespace {

using TRun = TProgramRun;

// Both waves get the same n that goes into the header's count, so the three must change together.
// Only channel 2 is switched on here; channel 1 keeps the defaults of TWfmFields.
QByteArray TwoChannels(uint32_t n) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2 = {.written = 1, .scaleMicroVolts = 500000, .pos = 40, .attenuation = 0x4120};
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, 3.5, 90), GenerateWave(TWaveKind::Noise, n, 1, 60, n));
}

// Each channel gets its own scale and position, from 1 V and 0 V on the first to 4 V and 1.5 V on
// the fourth, so values taken from the wrong channel do not pass for the right ones.
QByteArray FourChannels(uint32_t n) {
  TDs1000zFields z;
  for (int c = 0; c < 4; ++c)
    z.ch[c] = {.enabled = true, .scaleVolts = 1.0f + float(c), .posVolts = 0.5f * float(c)};
  return BuildDs1000z(z,
                      {GenerateWave(TWaveKind::Sine, n, 3, 80), GenerateWave(TWaveKind::Square, n, 9, 70),
                       GenerateWave(TWaveKind::Noise, n, 1, 60), GenerateWave(TWaveKind::Sine, n, 1, 100)},
                      n);
}

// "csv" is not in this list: a test that wants it too has to add it, as the standard output test
// does.
const QStringList kDataFormats = {QStringLiteral("values"), QStringLiteral("sr"), QStringLiteral("wav"),
                                  QStringLiteral("npy")};

// Two formats break the pattern base.format and have to be caught first: for the base "two",
// "values" gives two_values.csv and "csv" gives two_.csv, while "sr" falls through to two.sr.
QString OutputName(const QString& format, const QString& base) {
  if (format == QStringLiteral("values")) return base + QStringLiteral("_values.csv");
  if (format == QStringLiteral("csv")) return base + QStringLiteral("_.csv");
  return base + QLatin1Char('.') + format;
}

// Hidden files count, so a leftover whose name starts with a dot is seen too; subfolders do not.
// The order by name lets callers compare the result with a literal list.
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each export runs twice in the same folder, first into its default file and then with "-o -". The
// file of the first run is the reference for the bytes of the second, so the order of the runs
// matters.
TEST(DataCli, StandardOutputGetsTheBytesTheFileGets) {
  TTestDir dir;
  for (const auto& [name, bytes] : {std::pair{QStringLiteral("two.wfm"), TwoChannels(5000)},
                                    std::pair{QStringLiteral("four.wfm"), FourChannels(5000)}}) {
    dir.Write(name, bytes);
    // Drops the four characters of ".wfm": "two.wfm" becomes "two", the base that OutputName
    // expects.
    const QString base = name.chopped(4);
    for (const QString& format : kDataFormats + QStringList{QStringLiteral("csv")}) {
      SCOPED_TRACE((name + QLatin1Char(' ') + format).toStdString());
      const TRun file = RunKurvix({QStringLiteral("--export"), format, name}, dir.Path(QString()));
      ASSERT_EQ(file.Status, 0) << file.Err.constData();
      EXPECT_TRUE(file.Out.isEmpty());
      const TRun out =
          RunKurvix({QStringLiteral("--export"), format, QStringLiteral("-o"), QStringLiteral("-"), name},
                    dir.Path(QString()));
      ASSERT_EQ(out.Status, 0) << out.Err.constData();
      EXPECT_TRUE(out.Err.isEmpty()) << out.Err.constData();
      EXPECT_EQ(out.Out, ReadAll(dir.Path(OutputName(format, base))));
      // Two empty results would compare equal above, so an export that yields nothing has to be
      // caught separately.
      EXPECT_FALSE(out.Out.isEmpty());
    }
  }
}

// The measurements' samples= / from_s= / to_s= of the same bounds say which samples an export holds.
TEST(DataCli, FromAndToLimitEveryDataExportToTheSamplesTheyMeasure) {
  TTestDir dir;
  dir.Write(QStringLiteral("four.wfm"), FourChannels(5000));
  // The lower bound starts with a minus sign, so this also needs the command line to take "-4e-7"
  // as the value of --from and not as an option.
  const QStringList bounds = {QStringLiteral("--from"), QStringLiteral("-4e-7"), QStringLiteral("--to"),
                              QStringLiteral("1.2e-6")};
  const TRun measure =
      RunKurvix(QStringList{QStringLiteral("--measure")} + bounds + QStringList{QStringLiteral("four.wfm")},
                dir.Path(QString()));
  ASSERT_EQ(measure.Status, 0) << measure.Err.constData();
  // Each line is cut at its first '=', so a value may itself contain one. Lines without a name
  // before the '=' are passed over.
  QMap<QByteArray, QByteArray> m;
  for (const QByteArray& line : measure.Out.split('\n'))
    if (const qsizetype eq = line.indexOf('='); eq > 0) m[line.left(eq)] = line.mid(eq + 1);
  // A missing "samples" line reads as 0 here and stops the test at the next check, before the
  // number is used for the exports.
  const int samples = m["samples"].toInt();
  ASSERT_EQ(samples, 1601);  // 1.6 us at 1 GSa/s, both ends included

  // The formats write differently named files into the one folder, so all of them can be made
  // first and read back one by one below.
  for (const QString& format : kDataFormats) {
    const TRun r = RunKurvix(
        QStringList{QStringLiteral("--export"), format} + bounds + QStringList{QStringLiteral("four.wfm")},
        dir.Path(QString()));
    ASSERT_EQ(r.Status, 0) << r.Err.constData();
  }
  // Trimming removes the final newline, which would otherwise add an empty row. One heading row
  // and 1601 samples make 1602 rows.
  const QList<QByteArray> rows = ReadAll(dir.Path(QStringLiteral("four_values.csv"))).trimmed().split('\n');
  ASSERT_EQ(rows.size(), 1 + samples);
  // The first column is the time. Both texts are parsed before they are compared, so they may be
  // written differently but must give exactly the same double.
  EXPECT_EQ(rows[1].split(',')[0].toDouble(), m["from_s"].toDouble());
  EXPECT_EQ(rows.last().split(',')[0].toDouble(), m["to_s"].toDouble());
  const QByteArray wav = ReadAll(dir.Path(QStringLiteral("four.wav")));
  // In a WAV file the four letters of a chunk's id are followed by its length as a 32-bit
  // little-endian number, hence the offset of 4. The copy avoids an unaligned read and takes the
  // bytes in the host's order.
  const qsizetype data = wav.indexOf("data");
  uint32_t dataBytes = 0;
  std::memcpy(&dataBytes, wav.constData() + data + 4, 4);
  // Four channels of four bytes for each sample: 1601 * 4 * 4 = 25616 bytes.
  EXPECT_EQ(dataBytes, uint32_t(samples) * 4 * 4);
  const QByteArray npy = ReadAll(dir.Path(QStringLiteral("four.npy")));
  // The header of an npy file is readable text, so the shape can be searched for as it is written:
  // one row per sample, and one column more than the four channels.
  EXPECT_TRUE(npy.contains("'shape': (" + QByteArray::number(samples) + ", 5)")) << npy.left(128).constData();
  // An outside reader confirms the sample count of the sr file where it is installed. Without it
  // this part is passed over and the test still counts as passed.
  const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
  if (!sigrok.isEmpty()) {
    QProcess p;
    p.start(sigrok, {QStringLiteral("-i"), dir.Path(QStringLiteral("four.sr")), QStringLiteral("--show")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(p.readAllStandardOutput().contains("Analog sample count: " + QByteArray::number(samples)));
  }
}

// Every format starts with a fresh folder, because the cases share it and the checks after them
// count what the whole series left behind.
TEST(DataCli, BadRangesCollisionsAndUnwritableOutputsGiveOneLineAndLeaveNoFile) {
  for (const QString& format : kDataFormats) {
    SCOPED_TRACE(format.toStdString());
    TTestDir dir;
    // Two source folders allow two recordings of the same name, which collide once both are
    // exported into "out". The folder "missing" is never made, as the third case depends on its
    // absence.
    QDir(dir.Path(QString())).mkpath(QStringLiteral("d1"));
    QDir(dir.Path(QString())).mkpath(QStringLiteral("d2"));
    QDir(dir.Path(QString())).mkpath(QStringLiteral("out"));
    dir.Write(QStringLiteral("d1/x.wfm"), TwoChannels(3000));
    dir.Write(QStringLiteral("d2/x.wfm"), TwoChannels(3000));
    const QString work = dir.Path(QString());
    struct TCase {
      QStringList Args;
      const char* Line;  // the one line on standard error
    } cases[] = {
        {{QStringLiteral("--from"), QStringLiteral("5"), QStringLiteral("--to"), QStringLiteral("6"),
          QStringLiteral("d1/x.wfm")},
         "d1/x.wfm: No samples lie between 5 s and 6 s: the recording's samples run from"},
        {{QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("d1/x.wfm"),
          QStringLiteral("d2/x.wfm")},
         "d2/x.wfm: the output \"out/x*\" is also written for \"d1/x.wfm\""},
        {{QStringLiteral("-o"), QStringLiteral("missing"), QStringLiteral("d1/x.wfm")},
         "d1/x.wfm: Cannot create file \"missing/x*\". No such file or directory."},
    };
    // Of the three cases only the collision leaves a file, the export of d1/x.wfm in "out". The
    // --no-clobber check further down needs that file, so a case that writes more would upset both
    // the count and that check.
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
      const TRun r = RunKurvix(QStringList{QStringLiteral("--export"), format} + c.Args, work);
      EXPECT_EQ(r.Status, 1);
      EXPECT_TRUE(r.Out.isEmpty());
      // An empty standard error also splits into one element, so the count alone does not prove
      // that there was a message; the match below does.
      const QList<QByteArray> lines = r.Err.trimmed().split('\n');
      ASSERT_EQ(lines.size(), 1) << r.Err.constData();
      // The expected line is a wildcard pattern: "out/x*" covers the ending that differs between
      // formats, such as x_values.csv and x.npy. The match is unanchored, so the text may go on
      // after the pattern, as it does after "samples run from".
      const QRegularExpression line(QRegularExpression::wildcardToRegularExpression(
          QString::fromUtf8(c.Line) + QStringLiteral("*"), QRegularExpression::UnanchoredWildcardConversion));
      EXPECT_TRUE(line.match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].constData();
    }
    // The collision wrote the first file's export only; nothing else anywhere.
    EXPECT_EQ(Entries(dir.Path(QStringLiteral("out"))).size(), 1);
    // The range case gives no -o, so a file it wrote beside its recording would show up here.
    EXPECT_EQ(Entries(dir.Path(QStringLiteral("d1"))), QStringList{QStringLiteral("x.wfm")});
    EXPECT_EQ(Entries(dir.Path(QStringLiteral("d2"))), QStringList{QStringLiteral("x.wfm")});
    EXPECT_FALSE(QFile::exists(dir.Path(QStringLiteral("missing"))));
    // --no-clobber leaves the file that is there as it was.
    const QString existing = Entries(dir.Path(QStringLiteral("out"))).first();
    // Known content in place of the export makes any rewrite visible. The name was read from the
    // folder, so it is the very one that the next run aims at in this format.
    dir.Write(QStringLiteral("out/") + existing, "mine");
    const TRun kept = RunKurvix({QStringLiteral("--export"), format, QStringLiteral("-n"),
                                 QStringLiteral("-o"), QStringLiteral("out"), QStringLiteral("d1/x.wfm")},
                                work);
    EXPECT_EQ(kept.Status, 1);
    EXPECT_EQ(kept.Err.count('\n'), 1) << kept.Err.constData();
    EXPECT_EQ(ReadAll(dir.Path(QStringLiteral("out/") + existing)), "mine");
  }
}

// ---- JSON ----

QJsonObject ParseLine(const QByteArray& line) {
  // EXPECT is used because ASSERT cannot leave a function that returns a value. After a parse
  // error the object is empty, and the callers go on to fail on their own checks of its members.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << error.errorString().toStdString() << ": " << line.constData();
  EXPECT_TRUE(doc.isObject());
  return doc.object();
}

// Recordings from the shared data are left out when they cannot be read, so the tests still run on
// the two generated ones. Only the last part of the path is kept as the name:
// "DS1000Z/DS1054Z-A.wfm" becomes "DS1054Z-A.wfm".
std::vector<std::pair<QString, QByteArray>> JsonRecordings() {
  std::vector<std::pair<QString, QByteArray>> list;
  for (const char* name : {"DS1102E-D.wfm", "DS1102E-G.wfm", "DS1000Z/DS1054Z-A.wfm"}) {
    const QByteArray bytes = ReadAll(SharedData(QString::fromLatin1(name)));
    if (!bytes.isEmpty()) list.emplace_back(QFileInfo(QString::fromLatin1(name)).fileName(), bytes);
  }
  // The quote and the backslash must be escaped in JSON, so this name comes back unchanged only if
  // the writer does so. It also needs a file system that allows both characters.
  list.emplace_back(QStringLiteral("q\"uote\\d.wfm"), TwoChannels(2000));
  list.emplace_back(QStringLiteral("four.wfm"), FourChannels(2000));
  return list;
}

// A recording that holds no sample (a DS1000Z file whose data is only its tail, a DS1000E/D file no
// longer than its header bytes, one with no channel recorded) says so once in every mode: --info
// in one line (null in JSON) instead of the scan's starting values, --measure and every export in
// one line with status 1, and no empty file is written.
TEST(DataCli, ARecordingWithoutSamplesSaysSoInEveryModeAndWritesNoFile) {
  TTestDir dir;
  TDs1000zFields z;
  z.ch[0].enabled = true;
  // One channel is enabled, but there are no waves and the count is 0.
  dir.Write(QStringLiteral("tail.wfm"), BuildDs1000z(z, {}, 0));
  TWfmFields f;
  f.noDatapoints = 10;
  dir.Write(QStringLiteral("short.wfm"), BuildWfm(f, GenerateWave(TWaveKind::Sine, 10, 1, 50), {}));
  // The same fields are used again, so this file differs from short.wfm in two ways: it has 100
  // points, and its channel 1 is marked as not written.
  f.noDatapoints = 100;
  f.ch1.written = 0;
  dir.Write(QStringLiteral("none.wfm"), BuildWfm(f, GenerateWave(TWaveKind::Sine, 100, 1, 50), {}));
  for (const QString& name :
       {QStringLiteral("tail.wfm"), QStringLiteral("short.wfm"), QStringLiteral("none.wfm")}) {
    SCOPED_TRACE(name.toStdString());
    const TRun info = RunKurvix({QStringLiteral("--info"), name}, dir.Path(QString()));
    // A lack of samples is no failure for --info, which ends with 0, while --measure and the
    // exports below must end with 1.
    EXPECT_EQ(info.Status, 0) << info.Err.constData();
    EXPECT_FALSE(info.Out.contains("Min/Max")) << info.Out.constData();
    EXPECT_EQ(info.Out.count("No samples.\n"), 1) << info.Out.constData();
    const TRun json =
        RunKurvix({QStringLiteral("--info"), QStringLiteral("--json"), name}, dir.Path(QString()));
    EXPECT_EQ(json.Status, 0) << json.Err.constData();
    const QJsonObject o = QJsonDocument::fromJson(json.Out).object();
    // The member has to be there and be null; leaving it out does not pass.
    EXPECT_TRUE(o.contains(QStringLiteral("ch1.min_v")) && o.value(QStringLiteral("ch1.min_v")).isNull())
        << json.Out.constData();
    EXPECT_TRUE(o.contains(QStringLiteral("ch1.max_v")) && o.value(QStringLiteral("ch1.max_v")).isNull())
        << json.Out.constData();
    for (const QStringList& mode : {QStringList{QStringLiteral("--measure")},
                                    QStringList{QStringLiteral("--export"), QStringLiteral("csv")},
                                    QStringList{QStringLiteral("--export"), QStringLiteral("values")},
                                    QStringList{QStringLiteral("--export"), QStringLiteral("sr")},
                                    QStringList{QStringLiteral("--export"), QStringLiteral("wav")},
                                    QStringList{QStringLiteral("--export"), QStringLiteral("npy")}}) {
      SCOPED_TRACE(mode.join(' ').toStdString());
      const TRun run = RunKurvix(mode + QStringList{name}, dir.Path(QString()));
      EXPECT_EQ(run.Status, 1);
      EXPECT_TRUE(run.Out.isEmpty()) << run.Out.constData();
      // The whole of standard error is compared, so a second line or a different ending fails as
      // well.
      EXPECT_EQ(run.Err, name.toUtf8() + ": The recording holds no samples.\n");
      // Checked after every mode, so the trace names the one that left a file. The literal list
      // must stay in alphabetical order, as Entries sorts by name.
      EXPECT_EQ(
          Entries(dir.Path(QString())),
          (QStringList{QStringLiteral("none.wfm"), QStringLiteral("short.wfm"), QStringLiteral("tail.wfm")}));
    }
  }
}

// Text and JSON come from two runs over the same files and are walked side by side: one JSON line
// per file against a block of text lines that starts with "file=".
TEST(DataCli, MeasureJsonHasTheTextsNamesAndValuesAndNullForNan) {
  TTestDir dir;
  QStringList names;
  // All files go into one command, and the order of the names is the order in which both outputs
  // are expected to list them.
  for (const auto& [name, bytes] : JsonRecordings()) {
    dir.Write(name, bytes);
    names << name;
  }
  // Once over the whole recording and once from time zero on, so the bounds must act alike in both
  // forms.
  for (const QStringList& bounds :
       {QStringList{}, QStringList{QStringLiteral("--from"), QStringLiteral("0")}}) {
    const TRun text =
        RunKurvix(QStringList{QStringLiteral("--measure")} + bounds + names, dir.Path(QString()));
    const TRun json =
        RunKurvix(QStringList{QStringLiteral("--measure"), QStringLiteral("--json")} + bounds + names,
                  dir.Path(QString()));
    ASSERT_EQ(text.Status, 0) << text.Err.constData();
    ASSERT_EQ(json.Status, 0) << json.Err.constData();
    const QList<QByteArray> objects = json.Out.trimmed().split('\n');
    ASSERT_EQ(objects.size(), names.size());
    // The text: a "file=" line and the report's lines for each file.
    qsizetype at = -1;
    int nulls = 0;
    QList<QByteArray> lines = text.Out.trimmed().split('\n');
    for (const QByteArray& objectText : objects) {
      const QJsonObject o = ParseLine(objectText);
      ++at;
      ASSERT_TRUE(lines[at].startsWith("file="));
      EXPECT_EQ(o.value(QStringLiteral("file")).toString().toUtf8(), lines[at].mid(5));
      // Starts at 1 for "file", which the inner loop does not count. The total is compared with
      // the object's size, so a member that the text does not have fails too.
      qsizetype members = 1;
      for (++at; at < lines.size() && !lines[at].startsWith("file="); ++at, ++members) {
        const qsizetype eq = lines[at].indexOf('=');
        const QString name = QString::fromUtf8(lines[at].left(eq));
        const QByteArray value = lines[at].mid(eq + 1);
        ASSERT_TRUE(o.contains(name)) << name.toStdString();
        // JSON has no way to write NaN as a number, so the text's NAN has to appear as null.
        if (value == "NAN") {
          EXPECT_TRUE(o.value(name).isNull()) << name.toStdString();
          ++nulls;
        } else {
          EXPECT_EQ(o.value(name).toDouble(), value.toDouble()) << name.toStdString();
        }
      }
      --at;
      EXPECT_EQ(o.size(), members);
    }
    EXPECT_GT(nulls, 0);  // some values cannot be had (a frequency of noise), and show as null
  }
}

// Goes from the JSON to the text: each member is looked up in the --info text by its name. The
// extremes are compared with a third run, --measure, as well.
TEST(DataCli, InfoJsonHasTheTextsNamesAndValues) {
  TTestDir dir;
  for (const auto& [name, bytes] : JsonRecordings()) {
    dir.Write(name, bytes);
    const TRun text = RunKurvix({QStringLiteral("--info"), name}, dir.Path(QString()));
    const TRun json =
        RunKurvix({QStringLiteral("--info"), QStringLiteral("--json"), name}, dir.Path(QString()));
    ASSERT_EQ(text.Status, 0) << text.Err.constData();
    ASSERT_EQ(json.Status, 0) << json.Err.constData();
    // A single newline means that the object is written on one line, even for one file.
    ASSERT_EQ(json.Out.count('\n'), 1);
    const QJsonObject o = ParseLine(json.Out);
    EXPECT_EQ(o.value(QStringLiteral("file")).toString(), name);
    const QString lines = QString::fromUtf8(text.Out);
    const TRun measure =
        RunKurvix({QStringLiteral("--measure"), QStringLiteral("--json"), name}, dir.Path(QString()));
    ASSERT_EQ(measure.Status, 0) << measure.Err.constData();
    const QJsonObject measured = ParseLine(measure.Out);
    // Every member but the file and the flags of the first lines is a name of the text with its
    // value behind it: "Name = v", "Name=v", "Name: v" or "Name v", on the channel's line for "chN.".
    for (auto it = o.begin(); it != o.end(); ++it) {
      // The name to look for and the text to search both start out unrestricted; a "chN." prefix
      // narrows them below.
      QString name = it.key();
      QString where = lines;
      if (const QRegularExpressionMatch ch =
              QRegularExpression(QStringLiteral("^ch(\\d)\\.(.*)$")).match(name);
          ch.hasMatch()) {
        name = ch.captured(2);
        // A flag has no number to compare in the text. It is used below to decide whether the
        // extremes may be null.
        if (name == QStringLiteral("written")) continue;
        // The extremes in the volts of --measure: its minimum and maximum, null for a channel
        // not recorded.
        if (name == QStringLiteral("min_v") || name == QStringLiteral("max_v")) {
          // The two modes name the same value differently: "ch2.min_v" here is "ch2.minimum_v" in
          // --measure.
          const QString of = QStringLiteral("ch%1.%2").arg(ch.captured(1), name == QStringLiteral("min_v")
                                                                               ? QStringLiteral("minimum_v")
                                                                               : QStringLiteral("maximum_v"));
          // For a channel not recorded the two modes differ: --info keeps the member as null,
          // while --measure leaves the name out.
          if (!o.value(QStringLiteral("ch%1.written").arg(ch.captured(1))).toBool()) {
            EXPECT_TRUE(it.value().isNull()) << it.key().toStdString();
            EXPECT_FALSE(measured.contains(of)) << of.toStdString();
          } else {
            ASSERT_TRUE(measured.value(of).isDouble()) << of.toStdString();
            // The same number as --measure writes, digit for digit, in the JSON and in the text's
            // "ChN: Min/Max (V): a/b" line where the family has one.
            const double m = measured.value(of).toDouble();
            EXPECT_EQ(it.value().toDouble(), m) << it.key().toStdString();
            const QRegularExpressionMatch line =
                QRegularExpression(
                    QStringLiteral("(^|\\n)Ch%1: Min/Max \\(V\\): (\\S+)/(\\S+)\\n").arg(ch.captured(1)))
                    .match(lines);
            if (line.hasMatch()) {
              // Group 1 is the start of the line, so the minimum is group 2 and the maximum group
              // 3.
              const QString said = line.captured(name == QStringLiteral("min_v") ? 2 : 3);
              EXPECT_EQ(said.toDouble(), m) << it.key().toStdString() << " reads " << said.toStdString();
            }
          }
          // The text has no "min_v" or "max_v" to find, so the general lookup below would fail on
          // these members.
          continue;
        }
        // The channel's lines: its extremes, its "is written", its settings after "Ch N info".
        const QRegularExpression own(
            QStringLiteral("(^|\\n)(Ch%1: [^\\n]*|Ch %1 is [^\\n]*|Ch %1 info\\n[^\\n]*)")
                .arg(ch.captured(1)));
        where.clear();
        // The channels share their setting names, so only this channel's lines are kept; in the
        // whole text the first channel's value would be found for all of them.
        for (auto m = own.globalMatch(lines); m.hasNext();) where += m.next().captured(2) + QLatin1Char('\n');
      }
      // The DS1000Z notes on the volts and on time zero: the text of their lines.
      if (name == QStringLiteral("volts") || name == QStringLiteral("time_zero")) {
        const QString label =
            name == QStringLiteral("volts") ? QStringLiteral("Volts: ") : QStringLiteral("Time zero: ");
        EXPECT_TRUE(lines.contains(label + it.value().toString() + QLatin1Char('\n'))) << name.toStdString();
        continue;
      }
      // The file name is compared before the loop, and "valid" and "family" are looked at after
      // it, each for the recordings that have them.
      if (name == QStringLiteral("file") || name == QStringLiteral("valid") ||
          name == QStringLiteral("family") || name == QStringLiteral("model")) {
        continue;
      }
      // The value is taken up to the first comma, closing bracket, space or line end: from
      // "Name=1.5, Other=2" it is "1.5". The name is escaped because it goes into a pattern.
      const QRegularExpression valueOf(QRegularExpression::escape(name) +
                                       QStringLiteral(" *[=:]? *(\\S+?)(,|\\)| |$|\\n)"));
      const QRegularExpressionMatch v = valueOf.match(where);
      ASSERT_TRUE(v.hasMatch()) << it.key().toStdString() << " in\n" << where.toStdString();
      EXPECT_EQ(it.value().toDouble(), v.captured(1).toDouble()) << it.key().toStdString();
    }
    // What the first lines say.
    if (name.startsWith(QStringLiteral("DS1054Z")) || name == QStringLiteral("four.wfm")) {
      EXPECT_EQ(o.value(QStringLiteral("family")).toString(), QStringLiteral("DS1000Z"));
      for (int ch = 1; ch <= 4; ++ch)
        EXPECT_TRUE(o.value(QStringLiteral("ch%1.ChScale").arg(ch)).isDouble()) << ch;
    } else {
      EXPECT_TRUE(o.value(QStringLiteral("valid")).toBool());
      EXPECT_TRUE(o.value(QStringLiteral("ch1.written")).toBool());
      EXPECT_TRUE(o.value(QStringLiteral("SamplingFreq")).isDouble());
      EXPECT_TRUE(o.value(QStringLiteral("NoDatapoints")).isDouble());
    }
  }
}

}  // namespace
