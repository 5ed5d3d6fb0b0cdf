// The command line as a user runs it: the program itself, started as a process without a display,
// compared with what the window's own commands write for the same files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>

#include "AppTestSupport.h"
#include "ProgramRun.h"
#include "app/About.h"
#include "app/CsvTimeOption.h"
#include "canvas/Fonts.h"
#include "cli/CommandLine.h"
#include "export/CsvExport.h"
#include "geometry/PageGeometry.h"
#include "measure/MeasureText.h"
#include "picture/ImageExport.h"
#include "platform/Version.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "view/RefHolder.h"
#include "wfm/RigolWFMFile.h"

namespace {

using TRun = TProgramRun;

// Recordings of both channels: n samples at 1 MSa/s and 1 ms/div (12000 fill the plot area at zoom
// 100), a sine on channel 1 and noise on channel 2.
QByteArray Recording(uint32_t n, int64_t delayOrigPs = 0) {
  // n sets both the sample count in the header and the length of the two waves, so they agree. A
  // delayOrigPs of 3000000 is 3 µs and -2000000000 is -2 ms, since the field counts picoseconds.
  TWfmFields f;
  f.noDatapoints = n;
  f.ch2.written = 1;
  f.ch2.pos = 40;
  f.timeDelayOrigPicoseconds = delayOrigPs;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, 3.5, 90), GenerateWave(TWaveKind::Noise, n, 1, 60, n));
}

// A copy of the program (the command and the window program beside it) in a folder of its own, so
// the settings file beside it is the test's.
class TProgramCopy {
 public:
  // The checks here are EXPECT because a constructor cannot hold gtest's ASSERT. A failed copy is
  // therefore reported, and the test goes on until the program cannot be started.
  TProgramCopy() {
    for (const char* from : {KURVIX_PROGRAM, KURVIX_WINDOW_PROGRAM}) {
      const QString to = Dir.Path(QFileInfo(QString::fromLatin1(from)).fileName());
      EXPECT_TRUE(QFile::copy(QString::fromLatin1(from), to));
      // The copy has to be startable, so the owner's execute bit is added to whatever permissions
      // came over with the file.
      QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
    }
    // This relies on KURVIX_PROGRAM having the file name Kurvix, since the copies above keep the
    // names of their sources.
    Program = Dir.Path(QStringLiteral("Kurvix"));
  }
  // Has to be called before the program is started. Without it the copy runs with no settings file
  // beside it.
  void WriteSettings(const QByteArray& text) const { Dir.Write(QStringLiteral("Kurvix.ini"), text); }
  TTestDir Dir;
  QString Program;
};

// Two folders are kept apart on purpose. The window works on recordings in Dir and the program on
// the same bytes in Work, so exports with equal names can be compared without one side overwriting
// or supplying the other's.
class CliProcessTest : public ::testing::Test, public TWindowFixture {
 protected:
  // The returned holder is the last in the window's list, so it is the file just opened only when
  // the opening worked; path must name a recording the window can read. The events are processed
  // first so that pending layout is done before a test looks at the holder.
  TRefHolder& Open(const QString& path) {
    W->OpenRigolFile(path, true);
    QApplication::processEvents();
    return *W->OpenedFiles().back();
  }
  // A recording in Dir for the window and the same bytes in Work for the program.
  QString Both(const QString& name, const QByteArray& bytes) {
    Work.Write(name, bytes);
    // The window's full path is returned. The program is given the bare name instead, because it
    // runs with Work as its current folder.
    return Dir.Write(name, bytes);
  }
  TTestDir Work;
};

// The real recordings that are there, and generated ones of every shape the picture has: narrower
// than the plot area, exactly filling it, wider (with the scroll bar).
std::vector<std::pair<QString, QByteArray>> Recordings() {
  std::vector<std::pair<QString, QByteArray>> list;
  for (const char* name : {"DS1000E-A.wfm", "DS1102E-B.wfm"}) {
    const QByteArray bytes = ReadAll(SharedData(QString::fromLatin1(name)));
    // A recording that yields no bytes is left out, so the list has three to five entries and the
    // tests below also run where the real recordings are absent.
    if (!bytes.isEmpty()) list.emplace_back(QString::fromLatin1(name), bytes);
  }
  // With 12000 samples filling 1066 px at zoom 100, these 100 samples take only 8 px, and the
  // 30000 of the last recording take 2665 px, more than the plot area shows.
  list.emplace_back(QStringLiteral("narrow.wfm"), Recording(100));
  list.emplace_back(QStringLiteral("fill.wfm"), Recording(12000, 3000000));
  list.emplace_back(QStringLiteral("wide.wfm"), Recording(30000, -2000000000));
  return list;
}

TEST_F(CliProcessTest, CsvIsTheWindowsExportByteForByte) {
  // Each pass starts a window, exports every recording from it, then gives all the names to one
  // run of the program. The checkbox and --time must say the same thing for the two sides to be
  // comparable.
  for (const bool time : {false, true}) {
    TfmMain& w = Start();
    w.CsvTime().itmCsvTimeColumn->setChecked(time);
    QStringList args{QStringLiteral("--export"), QStringLiteral("csv"), QStringLiteral("-o"),
                     QStringLiteral("out")};
    if (time) args << QStringLiteral("--time");
    // The folder has to exist before the run: -o does not create it, and a missing folder is an
    // error for each file.
    QDir(Work.Path(QString())).mkpath(QStringLiteral("out"));
    const auto recordings = Recordings();
    for (const auto& [name, bytes] : recordings) {
      Open(Both(name, bytes));
      w.actFileSaveAsCSV->trigger();
      args << name;
    }
    const TRun run = RunKurvix(args, Work.Path(QString()));
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out, QByteArray());
    EXPECT_EQ(run.Err, QByteArray());
    for (const auto& [name, bytes] : recordings) {
      SCOPED_TRACE(name.toStdString() + (time ? " with time" : ""));
      // chopped(4) takes off ".wfm", so narrow.wfm gives narrow_.csv.
      const QString csv = name.chopped(4) + QStringLiteral("_.csv");
      const QByteArray fromWindow = ReadAll(Dir.Path(csv));
      // Guards the comparison below, in which two absent files would count as equal.
      ASSERT_FALSE(fromWindow.isEmpty());
      // The fourth heading is there only with the time column. In the second pass this also shows
      // that the window replaced the file of the same name left by the first pass.
      EXPECT_EQ(fromWindow.startsWith("Channel,Ch1,Ch2,\"Column A"), time);
      EXPECT_TRUE(ReadAll(Work.Path(QStringLiteral("out/") + csv)) == fromWindow);
      // Nothing beside the recording: -o took it.
      EXPECT_FALSE(QFileInfo::exists(Work.Path(csv)));
    }
    Exit();
  }
}

// For each case the window and a private copy of the program get the same settings, colours, zoom
// and grid. Every recording is exported on both sides and the pictures are compared pixel by
// pixel.
TEST_F(CliProcessTest, PicturesAreTheWindowsExportPixelForPixel) {
  struct Case {
    const char* Name;
    int Zoom;
    const char* Colors;  // "" for the settings file's
    // The window command that corresponds to Colors. The two are paired by hand, so a new case
    // must set both, or leave Colors empty and this null.
    void (TColorPresets::*Preset)();
    bool Grid;
    QByteArray Settings;  // the same file for the window and beside the program
  } cases[] = {
      {"defaults", 100, "", nullptr, true, {}},
      {"settings file colours and trace width", 100, "", nullptr, true,
       "[Colors]\r\nceCh1Color=255\r\nceBkGnd=16777215\r\nlinewidth=1\r\n"},
      {"zoomed in, Rigol Standard, no grid",
       250,
       "standard",
       &TColorPresets::actRigolStandardExecute,
       false,
       {}},
      {"zoomed out, Rigol Inverted", 10, "inverted", &TColorPresets::actRigolInvertedExecute, true, {}},
      {"Program Standard over a settings file", 100, "program", &TColorPresets::actProgramStandardExecute,
       true, "[Colors]\r\nceCh1Color=255\r\n[colors_program]\r\nceCh2Color=65280\r\n"},
      {"user colours", 130, "user", &TColorPresets::actLoaduserColorsExecute, true,
       "[Colors_User]\r\nceCh1Color=16711680\r\nCeGridLines=255\r\n"},
  };
  const auto recordings = Recordings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new copy for each case, so a settings file written for one case is not there for the next.
    TProgramCopy program;
    // The window wrote its settings at the end of the case before: each case starts afresh.
    QFile::remove(IniPath);
    // The settings must be on disk before Start() and before the program runs. A case with empty
    // Settings leaves both sides without a file, which tests the built-in defaults.
    if (!c.Settings.isEmpty()) {
      program.WriteSettings(c.Settings);
      WriteIni(c.Settings);
    }
    // A folder per case instead of the fixture's Work: the picture names repeat from case to case,
    // and one left from an earlier case must not stand in for one that was not written.
    TTestDir work;
    QDir(work.Path(QString())).mkpath(QStringLiteral("out"));
    QStringList args{QStringLiteral("--export"), QStringLiteral("png"), QStringLiteral("-o"),
                     QStringLiteral("out")};
    // Default values are left off the command line, so the cases that use them also test that the
    // program's own defaults match the window's.
    if (c.Zoom != 100) args << QStringLiteral("--zoom") << QString::number(c.Zoom);
    if (*c.Colors) args << QStringLiteral("--colors") << QString::fromLatin1(c.Colors);
    if (!c.Grid) args << QStringLiteral("--no-grid");

    TfmMain& w = Start();
    // Calls the preset through its member pointer on the window's colours. It has to happen before
    // the exports below, which draw with the colours then in force.
    if (c.Preset) (w.Colors().*c.Preset)();
    w.chkGrid->setChecked(c.Grid);
    for (const auto& [name, bytes] : recordings) {
      work.Write(name, bytes);
      Open(Dir.Write(name, bytes));
      // The zoom is set after the recording is opened and before the export. Despite its name, the
      // action's picture is read back below as a .png.
      w.sl->setValue(c.Zoom);
      w.actExportJPG->trigger();
      args << name;
    }
    const TRun run = RunKurvix(args, work.Path(QString()), program.Program);
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Err, QByteArray());
    for (const auto& [name, bytes] : recordings) {
      SCOPED_TRACE(name.toStdString());
      const QString png = name.chopped(4) + QStringLiteral(".png");
      // Both pictures are brought to one format, so a difference in stored depth or alpha channel
      // does not count, only colour. A picture that could not be loaded stays null and is caught
      // by the checks below.
      const QImage fromWindow = QImage(Dir.Path(png)).convertToFormat(QImage::Format_RGB32);
      const QImage fromProgram =
          QImage(work.Path(QStringLiteral("out/") + png)).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(fromWindow.isNull());
      ASSERT_FALSE(fromProgram.isNull());
      // Equal sizes are required before the loops, which use the window picture's bounds to read
      // pixels from both.
      ASSERT_EQ(fromProgram.size(), fromWindow.size());
      // Each unequal pair adds 1, so a failure reports one number rather than a message per pixel.
      int differing = 0;
      for (int y = 0; y < fromWindow.height(); ++y)
        for (int x = 0; x < fromWindow.width(); ++x)
          differing += fromWindow.pixel(x, y) != fromProgram.pixel(x, y);
      EXPECT_EQ(differing, 0);
      // With KURVIX_KEEP_DIFFS set, both pictures are kept for inspection. The names hold the
      // recording but not the case, so a later case that differs on the same recording replaces
      // the pair.
      if (differing && std::getenv("KURVIX_KEEP_DIFFS")) {
        fromWindow.save(QStringLiteral("/tmp/diff-window-") + png);
        fromProgram.save(QStringLiteral("/tmp/diff-program-") + png);
      }
    }
    Exit();
  }
}

TEST_F(CliProcessTest, JpegGoesWhereThePngWould) {
  Work.Write(QStringLiteral("a.wfm"), Recording(2000));
  // The temporary TProgramCopy lives until the end of this full expression, so its folder is there
  // for the whole run. No settings file is written into it, and without -o the picture goes beside
  // the recording.
  const TRun run = RunKurvix({QStringLiteral("--export"), QStringLiteral("jpg"), QStringLiteral("a.wfm")},
                             Work.Path(QString()), TProgramCopy().Program);
  EXPECT_EQ(run.Status, kExitOk);
  // Only the size is compared, as JPEG is lossy and its pixels would not match exactly.
  const QImage jpg(Work.Path(QStringLiteral("a.jpg")));
  // 2000 of the 12000 samples that fill the plot area at zoom 100: 1066 * 2000 / 12000 px, cut.
  EXPECT_EQ(jpg.size(), QSize(kStripPanelWidth + 177, kDefaultPlotAreaHeight));
}

// A DS1000Z recording of channels 1, 3 and 4 (four lanes, channel 2's empty): every text mode
// names exactly the recorded channels, in order.
TEST_F(CliProcessTest, AFourChannelRecordingNamesItsRecordedChannelsInEveryMode) {
  TDs1000zFields z;
  // Indexes 0, 2 and 3 are channels 1, 3 and 4. The probe value 9 is a code, not a factor: it is
  // expected back as an attenuation of 10 in the info and the CSV below.
  for (const int i : {0, 2, 3}) z.ch[i] = {.enabled = true, .probe = 9, .scaleVolts = 2.0f, .posVolts = 0.5f};
  std::array<std::vector<uint8_t>, 4> codes;
  // codes[1] stays empty for the channel that was not recorded. The others get different levels,
  // 30, 50 and 60.
  for (const int i : {0, 2, 3}) codes[i] = GenerateWave(TWaveKind::Square, 500, 5, 30 + 10 * i, 1);
  Work.Write(QStringLiteral("z.wfm"), BuildDs1000z(z, codes, 500));

  const TRun info = RunKurvix({QStringLiteral("--info"), QStringLiteral("z.wfm")}, Work.Path(QString()));
  EXPECT_EQ(info.Status, 0) << info.Err.toStdString();
  for (const char* line :
       {"Ch1: Min/Max (V):", "Ch4: Min/Max (V):", "Ch 2 is not written", "Ch 3 is written (Inverted=0)",
        "NoDatapoints = 500", "ChScale=2 V/div, ChPos = 0.5 V, ChAttenuation = 10"})
    EXPECT_TRUE(info.Out.contains(line)) << line;
  EXPECT_FALSE(info.Out.contains("Ch2: Min/Max")) << info.Out.toStdString();  // not recorded: no line

  const TRun measure =
      RunKurvix({QStringLiteral("--measure"), QStringLiteral("z.wfm")}, Work.Path(QString()));
  EXPECT_EQ(measure.Status, 0) << measure.Err.toStdString();
  // Each measured channel has one minimum_v line starting with its name, so the first three
  // characters of those lines, kept in output order, show a missing, extra or misplaced channel.
  QStringList channels;
  for (const QByteArray& line : measure.Out.split('\n'))
    if (line.contains(".minimum_v=")) channels << QString::fromLatin1(line.left(3));
  EXPECT_EQ(channels, (QStringList{"ch1", "ch3", "ch4"}));
  // A square of 5 cycles over 500 samples at 1 GSa/s: 10 MHz on each channel.
  EXPECT_TRUE(measure.Out.contains("ch4.frequency_hz=10000000\n")) << measure.Out.toStdString();

  const TRun csv = RunKurvix({QStringLiteral("--export"), QStringLiteral("csv"), QStringLiteral("z.wfm")},
                             Work.Path(QString()));
  EXPECT_EQ(csv.Status, 0) << csv.Err.toStdString();
  const QList<QByteArray> lines = ReadAll(Work.Path(QStringLiteral("z_.csv"))).split('\n');
  // Ten heading lines, one line per sample, and the empty piece that split leaves after the final
  // line break. Splitting at '\n' also leaves the '\r' on each line, hence the "\r" in the texts
  // below.
  ASSERT_EQ(lines.size(), 10 + 500 + 1);
  EXPECT_TRUE(lines[0].startsWith("Channel,Ch1,Ch3,Ch4,")) << lines[0].toStdString();
  EXPECT_EQ(lines[5], "Atten,10,10,10\r");
  // The formulas point at columns B, C and D, so the three recorded channels stand side by side,
  // with no gap for channel 2.
  EXPECT_EQ(lines[6], "Position1,\"=B2*B4\",=C2*C4,=D2*D4\r");
  EXPECT_EQ(lines[10].count(','), 3);  // column A empty, then the three channels
}

TEST_F(CliProcessTest, InfoPrintsTheLinesTheLogShowsInTheOrderOfTheArguments) {
  TfmMain& w = Start();
  QByteArray expected;
  QStringList args{QStringLiteral("--info")};
  const auto recordings = Recordings();
  // Many files, so the workers finish out of order.
  for (int round = 0; round < 3; ++round) {
    for (const auto& [name, bytes] : recordings) {
      // The round goes in front of the name, as in 0narrow.wfm and 1narrow.wfm, so every argument
      // is a different file and a swap in the output would show.
      const QString copy = QString::number(round) + name;
      Both(copy, bytes);
      // The log keeps growing from file to file, so only the lines added after this count belong
      // to the file opened next.
      const int before = w.lbLog->count();
      Open(Dir.Path(copy));
      // The log names files in the window's folder and the program names them in its own, so the
      // folder is exchanged before the texts are compared.
      for (int i = before; i < w.lbLog->count(); ++i)
        expected +=
            w.lbLog->item(i)->text().replace(Dir.Path(QString()), Work.Path(QString())).toLocal8Bit() + '\n';
      args << copy;
    }
  }
  const TRun run = RunKurvix(args, Work.Path(QString()));
  EXPECT_EQ(run.Status, kExitOk);
  EXPECT_EQ(run.Err, QByteArray());
  EXPECT_EQ(run.Out.toStdString(), expected.toStdString());
}

// The numbers a script reads are the library's, file after file in the order given, with and
// without a time window.
TEST_F(CliProcessTest, MeasurePrintsTheMeasurementsOfEachFileInOrder) {
  const auto recordings = Recordings();
  // bounds is what the program is given and expected is the same window as numbers for the
  // library; the two must be changed together. A bound that is not given is nullopt, which leaves
  // that side open.
  struct {
    QStringList bounds;
    TTimeBounds expected;
  } const cases[] = {
      {{}, {}},
      {{QStringLiteral("--from"), QStringLiteral("-0.002"), QStringLiteral("--to"), QStringLiteral("0.004")},
       {-0.002, 0.004}},
      {{QStringLiteral("--to"), QStringLiteral("0")}, {std::nullopt, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bounds.join(QLatin1Char(' ')).toStdString());
    QStringList args = QStringList{QStringLiteral("--measure")} + c.bounds;
    QByteArray expected;
    for (const auto& [name, bytes] : recordings) {
      Both(name, bytes);
      TRigolWFMFile r;
      r.Open(Dir.Path(name));
      // The expected block starts with the name as given on the command line, such as
      // file=narrow.wfm, not with the full path the library opened.
      expected += "file=" + name.toUtf8() + "\n" + MeasureReport(r, c.expected).toUtf8();
      args << name;
    }
    const TRun run = RunKurvix(args, Work.Path(QString()));
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Err, QByteArray());
    EXPECT_EQ(run.Out.toStdString(), expected.toStdString());
    // Shows that the reports really hold measurements, which two equally empty texts would not.
    EXPECT_TRUE(run.Out.contains("ch2.frequency_hz="));
  }
}

TEST_F(CliProcessTest, OneBadFileAmongGoodOnesFailsAloneAndTheOthersAreWritten) {
  Work.Write(QStringLiteral("good1.wfm"), Recording(50));
  Work.Write(QStringLiteral("bad.wfm"), QByteArray("not a recording at all, but long enough to be read"));
  Work.Write(QStringLiteral("good2.wfm"), Recording(70));
  const TRun run =
      RunKurvix({QStringLiteral("--export"), QStringLiteral("csv"), QStringLiteral("good1.wfm"),
                 QStringLiteral("bad.wfm"), QStringLiteral("good2.wfm"), QStringLiteral("missing.wfm")},
                Work.Path(QString()));
  EXPECT_EQ(run.Status, kExitFailed);
  EXPECT_EQ(run.Out, QByteArray());
  const QString missing = Work.Path(QStringLiteral("missing.wfm"));
  // The errors come in argument order and the good files add no line. The prefix is the name as
  // typed, while the text for the missing file quotes its full path.
  EXPECT_EQ(QString::fromLocal8Bit(run.Err),
            QStringLiteral("bad.wfm: This file is not a recording Kurvix can read.\nmissing.wfm: Cannot open "
                           "file \"%1\". No such file or "
                           "directory.\n")
                .arg(missing));
  // good2.wfm comes after the bad file, so its CSV shows that a failure does not end the run.
  for (const char* name : {"good1", "good2"}) {
    SCOPED_TRACE(name);
    const QString csv = Work.Path(QString::fromLatin1(name) + QStringLiteral("_.csv"));
    TRigolWFMFile f;
    f.Open(Work.Path(QString::fromLatin1(name) + QStringLiteral(".wfm")));
    EXPECT_EQ(ReadAll(csv), BuildCsv(f));
  }
  EXPECT_FALSE(QFileInfo::exists(Work.Path(QStringLiteral("bad_.csv"))));
}

TEST_F(CliProcessTest, OutputIntoAMissingOrReadOnlyFolderFailsPerFileAndWritesNothing) {
  Work.Write(QStringLiteral("a.wfm"), Recording(50));
  Work.Write(QStringLiteral("b.wfm"), Recording(60));
  QDir(Work.Path(QString())).mkpath(QStringLiteral("ro"));
  struct Case {
    const char* Folder;
    const char* Export;
    const char* Ext;
  } cases[] = {
      {"nowhere", "csv", "_.csv"}, {"ro", "csv", "_.csv"}, {"nowhere", "png", ".png"}, {"ro", "jpg", ".jpg"}};
  const TProgramCopy program;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Folder) + " " + c.Export);
    const QString folder = Work.Path(QString::fromLatin1(c.Folder));
    const QByteArray native = QFile::encodeName(folder);
    // Only "ro" exists; "nowhere" is never created. Write permission is taken away just for the
    // run, and the access check skips the case for a user such as root, whom the mode does not
    // stop.
    if (QFileInfo::exists(folder)) {
      chmod(native.constData(), 0555);
      if (access(native.constData(), W_OK) == 0) {
        std::cout << "read-only folder skipped: this user may write anywhere\n";
        chmod(native.constData(), 0755);
        continue;
      }
    }
    const TRun run =
        RunKurvix({QStringLiteral("--export"), QString::fromLatin1(c.Export), QStringLiteral("-o"),
                   QString::fromLatin1(c.Folder), QStringLiteral("a.wfm"), QStringLiteral("b.wfm")},
                  Work.Path(QString()), program.Program);
    // Restored right after the run, before a failing ASSERT can leave the test with the folder
    // still read-only.
    if (QFileInfo::exists(folder)) chmod(native.constData(), 0755);
    EXPECT_EQ(run.Status, kExitFailed);
    const QStringList lines = QString::fromLocal8Bit(run.Err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const QString name = i == 0 ? QStringLiteral("a") : QStringLiteral("b");
      // The start of the line is checked, for example: a.wfm: Cannot create file "nowhere/a_.csv".
      // The system's reason after it is left open, because a missing folder and a read-only one
      // give different reasons.
      EXPECT_TRUE(lines[i].startsWith(name + QStringLiteral(".wfm: Cannot create file \"") +
                                      QString::fromLatin1(c.Folder) + QLatin1Char('/') + name +
                                      QString::fromLatin1(c.Ext) + QStringLiteral("\". ")))
          << lines[i].toStdString();
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be found.
    // Folders are not listed, which keeps "ro" out of the result.
    EXPECT_EQ(QDir(Work.Path(QString())).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("a.wfm"), QStringLiteral("b.wfm")}));
    if (QFileInfo::exists(folder)) {
      EXPECT_TRUE(QDir(folder).isEmpty());
    }
  }
}

TEST_F(CliProcessTest, HelpAndVersionGoToStandardOutput) {
  const QString usage = UsageText(QStringLiteral("Kurvix"));
  // In the second case a.wfm does not exist, yet the help is printed with status 0: the option
  // wins before any file is looked at.
  struct Case {
    QStringList Args;
    QString Out;
  } cases[] = {
      {{QStringLiteral("--help")}, usage},
      {{QStringLiteral("-h"), QStringLiteral("a.wfm")}, usage},
      {{QStringLiteral("--version")}, QStringLiteral("Kurvix %1\n").arg(QString::fromLatin1(kKurvixVersion))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
    const TRun run = RunKurvix(c.Args, Work.Path(QString()));
    EXPECT_EQ(run.Status, kExitOk);
    EXPECT_EQ(run.Out.toStdString(), c.Out.toStdString());
    EXPECT_EQ(run.Err.toStdString(), "");
  }
  // The help fits a terminal of 80 columns.
  const TRun help = RunKurvix({QStringLiteral("--help")}, Work.Path(QString()));
  const QStringList lines = QString::fromUtf8(help.Out).split(QLatin1Char('\n'));
  // Makes sure there is real help text, since the width check below would pass on empty output.
  EXPECT_GT(lines.size(), 20);
  for (const QString& line : lines) EXPECT_LE(line.size(), 80) << line.toStdString();
  // Nothing was opened or written.
  EXPECT_TRUE(QDir(Work.Path(QString())).isEmpty());
}

// A usage error is its line and a pointer to --help, under the name the program was called by
// (without its folder), status 2; nothing is opened or written.
TEST_F(CliProcessTest, AUsageErrorIsTwoLinesAndStatusTwo) {
  // The command under the name it is installed as, in a folder of its own.
  TTestDir bin;
  const QString linked = bin.Path(QStringLiteral("kurvix"));
  // A link runs the same program under another name, which is how the messages can be shown to
  // follow the name used in the call.
  ASSERT_TRUE(QFile::link(QString::fromLatin1(KURVIX_PROGRAM), linked));
  // Two cases sit at limits: zoom 9 is one below the smallest allowed, and 20000x20000 keeps each
  // side under 1000000 but makes 400000000 pixels, over the 268435456 allowed in all.
  struct Case {
    QStringList Args;
    const char* Error;
  } cases[] = {
      {{QStringLiteral("--bogus"), QStringLiteral("a.wfm")}, "Unknown option 'bogus'."},
      {{QStringLiteral("--export")}, "Missing value after '--export'."},
      {{QStringLiteral("--export"), QStringLiteral("csv")}, "--export csv needs at least one file."},
      {{QStringLiteral("--export"), QStringLiteral("bmp"), QStringLiteral("a.wfm")},
       "--export takes csv, values, sr, wav, npy, png or jpg, not \"bmp\"."},
      {{QStringLiteral("--json"), QStringLiteral("a.wfm")}, "--json does not go with the window."},
      {{QStringLiteral("--info"), QStringLiteral("--measure"), QStringLiteral("a.wfm")},
       "--export, --info and --measure cannot be combined."},
      {{QStringLiteral("--export"), QStringLiteral("png"), QStringLiteral("--zoom"), QStringLiteral("9"),
        QStringLiteral("a.wfm")},
       "--zoom takes a whole number from 10 to 4000, or fit, not \"9\"."},
      {{QStringLiteral("--export"), QStringLiteral("png"), QStringLiteral("--size"),
        QStringLiteral("20000x20000"), QStringLiteral("a.wfm")},
       "--size \"20000x20000\" makes a picture larger than 1000000 pixels wide or high, or 268435456 pixels "
       "in "
       "all."},
      {{QStringLiteral("--export"), QStringLiteral("values"), QStringLiteral("-o"), QStringLiteral("-"),
        QStringLiteral("a.wfm"), QStringLiteral("b.wfm")},
       "-o - writes one file's export to standard output, not 2 files'."},
      // A value with a line break stays on the error's one line.
      {{QStringLiteral("--export"), QStringLiteral("png"), QStringLiteral("--colors"),
        QStringLiteral("dark\nTry"), QStringLiteral("a.wfm")},
       "--colors takes standard, inverted, program, user, not \"dark\\nTry\"."},
  };
  for (const auto& [program, name] :
       {std::pair{QString::fromLatin1(KURVIX_PROGRAM), QStringLiteral("Kurvix")},
        std::pair{linked, QStringLiteral("kurvix")}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((program + QLatin1Char(' ') + c.Args.join(QLatin1Char(' '))).toStdString());
      const TRun run = RunKurvix(c.Args, Work.Path(QString()), program);
      EXPECT_EQ(run.Status, kExitUsage);
      EXPECT_EQ(run.Out, QByteArray());
      // Called through the link, the first case gives "kurvix: Unknown option 'bogus'." and then
      // "Try 'kurvix --help'.", without the folder the program was started from.
      EXPECT_EQ(run.Err.toStdString(), (name + QStringLiteral(": ") + QString::fromUtf8(c.Error) +
                                        QStringLiteral("\nTry '") + name + QStringLiteral(" --help'.\n"))
                                           .toStdString());
      EXPECT_EQ(run.Err.count('\n'), 2);
    }
  }
  // The recordings named in the cases were never put here, so getting the usage error and not one
  // about opening a file shows that the arguments are checked first.
  EXPECT_TRUE(QDir(Work.Path(QString())).isEmpty());
}

// The version has one definition: --version, the caption, the About box, the Debian package and the
// manual page all carry it, and the page's source leaves it to the build.
TEST_F(CliProcessTest, TheVersionIsTheSameEverywhere) {
  const QString version = QString::fromLatin1(kKurvixVersion);
  ASSERT_FALSE(version.isEmpty());
  EXPECT_EQ(QString::fromUtf8(RunKurvix({QStringLiteral("--version")}, Work.Path(QString())).Out),
            QStringLiteral("Kurvix ") + version + QLatin1Char('\n'));
  EXPECT_EQ(Start().windowTitle(), QStringLiteral("Kurvix V") + version);
  EXPECT_TRUE(
      TfmAboutBox::CreditsText().startsWith(QStringLiteral("Kurvix V") + version + QLatin1Char('\n')));

  const QString package = QString::fromUtf8(ReadAll(QStringLiteral(KURVIX_CPACK_CONFIG)));
  // The leading line break ties the match to the start of a line, so a mention of the variable
  // elsewhere in a line is not taken for its definition.
  const QRegularExpressionMatch packaged =
      QRegularExpression(QStringLiteral("\\nset\\(CPACK_PACKAGE_VERSION \"([^\"]*)\"\\)")).match(package);
  ASSERT_TRUE(packaged.hasMatch()) << KURVIX_CPACK_CONFIG;
  EXPECT_EQ(packaged.captured(1).toStdString(), version.toStdString());

  // MultilineOption lets ^ match at any line start, as the title need not be the first line of the
  // page. The date is skipped and the version captured; the same pattern serves the built page and
  // its source.
  const QRegularExpression title(QStringLiteral("^\\.TH KURVIX 1 \"[^\"]*\" \"Kurvix ([^\"]*)\""),
                                 QRegularExpression::MultilineOption);
  const QRegularExpressionMatch page =
      title.match(QString::fromUtf8(ReadAll(QStringLiteral(KURVIX_MAN_PAGE))));
  ASSERT_TRUE(page.hasMatch()) << KURVIX_MAN_PAGE;
  EXPECT_EQ(page.captured(1).toStdString(), version.toStdString());
  const QRegularExpressionMatch source =
      title.match(QString::fromUtf8(ReadAll(QStringLiteral(KURVIX_MAN_PAGE_SOURCE))));
  ASSERT_TRUE(source.hasMatch()) << KURVIX_MAN_PAGE_SOURCE;
  // The source must still hold the placeholder the build fills in; a number typed there would be a
  // second definition to keep up to date.
  EXPECT_EQ(source.captured(1).toStdString(), "@PROJECT_VERSION@");
}

// The plot area and scroll bar the pictures assume are the window's at its default size, and so is
// every size the pictures take from them.
TEST_F(CliProcessTest, PageSizesAreTheWindowsAtItsDefaultSize) {
  TfmMain& w = Start();
  // The cases cover both ends of the zoom range, 10 and 4000, and 101, one step off the unzoomed
  // size, where rounding can differ.
  struct Case {
    uint32_t N;
    int Zoom;
  } cases[] = {{100, 100}, {12000, 100}, {30000, 100}, {12000, 10}, {12000, 101}, {100, 4000}, {30000, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + " samples at zoom " + std::to_string(c.Zoom));
    TRefHolder& ref = Open(Dir.Write(QStringLiteral("p%1.wfm").arg(c.N), Recording(c.N)));
    w.sl->setValue(c.Zoom);
    // The window has to lay itself out for the new zoom before its widths and heights are read.
    QApplication::processEvents();
    EXPECT_EQ(ref.Scrollbox->Width(), kDefaultPlotAreaWidth);
    EXPECT_EQ(ref.Scrollbox->height(), kDefaultPlotAreaHeight);
    // The size hint is used because it is available even when the recording is too narrow for the
    // scroll bar to be needed.
    EXPECT_EQ(ref.Scrollbox->HorzScrollBar()->sizeHint().height(), kPlotScrollBarHeight);
    // A cast to a reference throws if the holder's recording is of another type, so the test fails
    // here instead of reading wrong values.
    const auto& f = dynamic_cast<const TRigolWFMFile&>(*ref.Recording);
    const TPageSizes s = PageSizesAt(f.TimeScale(), f.SamplingFrequency(), f.NoDatapoints(), c.Zoom,
                                     kDefaultPlotAreaWidth, kDefaultPlotAreaHeight);
    EXPECT_EQ(s.PlotWidth, ref.PaintBox->Width());
    EXPECT_EQ(s.PlotHeight, ref.PaintBox->Height());
    EXPECT_EQ(s.UnzoomedWidth, ref.PaintBox->UnzoomedWidth());
    EXPECT_EQ(s.StripWidth, ref.pbVoltage->Width());
    EXPECT_EQ(s.StripHeight, ref.pbVoltage->Height());
    EXPECT_EQ(SansSerif(kPageFontPixelSize), ref.PaintBox->font());
    // The zoom goes back to 100 and the file is closed, so each case starts from the same window
    // and a name such as p12000.wfm can be written again. ref belongs to the closed file and must
    // not be used after this.
    w.sl->setValue(100);
    w.actFileCloseExecute();
  }
}

}  // namespace
