// The program as scripts run it, on the inputs that lose data when handled carelessly: outputs that
// collide or replace an input, names that are not UTF-8, no display, corrupt rates, range ends.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <cstring>
#include <functional>

#include "cli/CommandLine.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"

namespace {

struct TRun {
  int Status = -1;
  bool Normal = false;
  QByteArray Out, Err;
};

QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  return env;
}

TRun Finish(QProcess& p) {
  TRun r;
  if (!p.waitForFinished(120000)) {
    ADD_FAILURE() << "the program did not end: " << p.errorString().toStdString();
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.Normal = p.exitStatus() == QProcess::NormalExit;
  r.Status = p.exitCode();
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}

TRun Kurvix(const QStringList& args, const QString& workDir,
            const QProcessEnvironment& env = WithoutDisplay()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.start(QStringLiteral(KURVIX_PROGRAM), args);
  return Finish(p);
}

// A shell line with $K for the program: for names that QProcess cannot pass (it encodes arguments
// as UTF-8 and would lose other bytes) and for redirections.
TRun Shell(const QString& script, const QString& workDir) {
  QProcess p;
  QProcessEnvironment env = WithoutDisplay();
  env.insert(QStringLiteral("K"), QStringLiteral(KURVIX_PROGRAM));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
  return Finish(p);
}

QByteArray Recording(uint32_t n, float rate = 1e6f) {
  TWfmFields f;
  f.noDatapoints = n;
  f.samplingFrequency = rate;
  f.ch2.written = 1;
  return BuildWfm(f, GenerateWave(TWaveKind::Sine, n, 3.5, 90), GenerateWave(TWaveKind::Square, n, 1, 60));
}

QStringList Lines(const QByteArray& text) {
  QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The entries of a folder as the file system holds them, bytes and all.
std::vector<QByteArray> RawEntries(const QString& folder) {
  std::vector<QByteArray> names;
  if (DIR* d = ::opendir(QFile::encodeName(folder).constData())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- outputs ----

TEST(CliOutputs, InputsThatShareAnOutputFailAfterTheFirstIsWritten) {
  struct Case {
    const char* Name;
    QStringList Inputs;  // made in the work folder, each a different recording
    QStringList Folder;  // "-o DIR", or nothing
    QStringList Files;   // as given
    QString Output;      // the one output, relative to the work folder
  } const cases[] = {
      {"two folders into one",
       {"d1/x.wfm", "d2/x.wfm"},
       {"-o", "out"},
       {"d1/x.wfm", "d2/x.wfm"},
       "out/x_.csv"},
      {"one file named twice", {"a.wfm"}, {}, {"a.wfm", "./a.wfm"}, "a_.csv"},
      {"names that differ in the extension", {"a.wfm", "a.WFM", "a"}, {}, {"a.wfm", "a.WFM", "a"}, "a_.csv"},
      {"a folder reached through ..",
       {"d1/x.wfm", "d1/x.WFM"},
       {},
       {"d1/x.wfm", "d2/../d1/x.WFM"},
       "d1/x_.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDir work;
    for (const char* folder : {"out", "d1", "d2", "alone"})
      QDir(work.Path(QString())).mkpath(QString::fromLatin1(folder));
    uint32_t n = 100;
    for (const QString& input : c.Inputs) work.Write(input, Recording(n += 10));
    for (const QString& mode : {QStringLiteral("csv"), QStringLiteral("png")}) {
      SCOPED_TRACE(mode.toStdString());
      const TRun run = Kurvix(QStringList{"--export", mode} + c.Folder + c.Files, work.Path(QString()));
      EXPECT_EQ(run.Status, kExitFailed);
      const QString relative =
          mode == QStringLiteral("csv") ? c.Output : QString(c.Output).replace("_.csv", ".png");
      const QString output = work.Path(relative);
      // The output as the program names it: in the folder as given, else beside the recording.
      const QString named = c.Folder.isEmpty() ? output : relative;
      QStringList expected;
      for (const QString& later : c.Files.mid(1))
        expected << QStringLiteral("%1: the output \"%2\" is also written for \"%3\"")
                        .arg(later, named, c.Files[0]);
      EXPECT_EQ(Lines(run.Err), expected);
      // What is there is the first input's export, as it would be written alone.
      const TRun alone = Kurvix({"--export", mode, "-o", "alone", c.Files[0]}, work.Path(QString()));
      ASSERT_EQ(alone.Status, kExitOk) << alone.Err.toStdString();
      EXPECT_EQ(ReadAll(output), ReadAll(work.Path("alone/" + QFileInfo(output).fileName())));
    }
  }
}

TEST(CliOutputs, AnOutputThatIsAnInputIsNeverWritten) {
  TTestDir work;
  const QByteArray recording = Recording(200);
  work.Write("rec.png", recording);   // a recording that happens to be named like a picture
  work.Write("rec_.csv", recording);  // and one named like the CSV of another
  work.Write("rec.wfm", Recording(300));
  struct Case {
    QStringList Arguments;
    QString Kept;
  } const cases[] = {
      {{"--export", "png", "rec.png"}, "rec.png"},
      {{"--export", "csv", "rec.wfm", "rec_.csv"}, "rec_.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const TRun run = Kurvix(c.Arguments, work.Path(QString()));
    EXPECT_EQ(run.Status, kExitFailed);
    EXPECT_TRUE(run.Err.contains("is one of the inputs")) << run.Err.toStdString();
    EXPECT_EQ(ReadAll(work.Path(c.Kept)), recording) << "the input is left as it was";
  }
}

TEST(CliOutputs, NoClobberLeavesFilesFromBeforeTheRun) {
  TTestDir work;
  work.Write("a.wfm", Recording(100));
  work.Write("b.wfm", Recording(120));
  work.Write("a_.csv", "mine");
  for (const char* option : {"-n", "--no-clobber"}) {
    const TRun run = Kurvix({"--export", "csv", option, "a.wfm", "b.wfm"}, work.Path(QString()));
    EXPECT_EQ(run.Status, kExitFailed);
    EXPECT_EQ(Lines(run.Err),
              QStringList{QStringLiteral("a.wfm: the output \"%1\" exists already (--no-clobber)")
                              .arg(work.Path("a_.csv"))});
    EXPECT_EQ(ReadAll(work.Path("a_.csv")), "mine");
    EXPECT_TRUE(ReadAll(work.Path("b_.csv")).startsWith("Channel,"));
    QFile::remove(work.Path("b_.csv"));
  }
  // Without it, a file from before the run is replaced as the window's export replaces it.
  const TRun run = Kurvix({"--export", "csv", "a.wfm"}, work.Path(QString()));
  EXPECT_EQ(run.Status, kExitOk);
  EXPECT_TRUE(ReadAll(work.Path("a_.csv")).startsWith("Channel,"));
}

// A file that takes the output's name while the export runs (after the check before it) is kept
// with -n: the program waits before its last step until the test has made the file, then must
// refuse to replace it, in one line, with status 1 and no temporary file left. Both kinds of
// temporary file, and a picture as well as the data formats.
TEST(CliOutputs, NoClobberKeepsAFileThatAppearsDuringTheExport) {
  TTestDir work;
  work.Write("a.wfm", Recording(400));
  const struct {
    QStringList Arguments;
    const char* Output;
  } cases[] = {{{"--export", "npy", "-n", "a.wfm"}, "a.npy"},
               {{"--export", "sr", "--no-clobber", "a.wfm"}, "a.sr"},
               {{"--export", "csv", "-n", "a.wfm"}, "a_.csv"},
               {{"--export", "png", "-n", "a.wfm"}, "a.png"}};
  const QString fifo = work.Path("wait");
  for (const bool named : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE((c.Arguments.join(' ') + (named ? " named" : " nameless")).toStdString());
      ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
      QProcess p;
      QProcessEnvironment env = WithoutDisplay();
      env.insert(QStringLiteral("KURVIX_TEST_COMMIT_WAIT"), fifo);
      if (named) env.insert(QStringLiteral("KURVIX_TEST_NAMED_TEMPORARIES"), QStringLiteral("1"));
      p.setProcessEnvironment(env);
      p.setWorkingDirectory(work.Path(QString()));
      p.start(QStringLiteral(KURVIX_PROGRAM), c.Arguments);
      ASSERT_TRUE(p.waitForStarted());
      // The FIFO opens for writing once the program has reached its last step and opened it to wait.
      int fd = -1;
      for (int k = 0; k < 60000 && fd < 0 && p.state() == QProcess::Running; ++k) {
        fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) QThread::msleep(5);
      }
      ASSERT_GE(fd, 0) << "the program ended before its last step: " << Finish(p).Err.constData();
      work.Write(c.Output, "precious");
      ::close(fd);
      const TRun run = Finish(p);
      QFile::remove(fifo);
      EXPECT_EQ(run.Status, kExitFailed);
      EXPECT_EQ(
          Lines(run.Err),
          QStringList{QStringLiteral("a.wfm: Cannot write file \"%1\". A file of that name exists now; it "
                                     "was not replaced.")
                          .arg(work.Path(c.Output))});
      EXPECT_EQ(ReadAll(work.Path(c.Output)), "precious");
      std::vector<QByteArray> expected{QFile::encodeName(c.Output), "a.wfm"};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(RawEntries(work.Path(QString())), expected) << "no temporary file is left";
      QFile::remove(work.Path(c.Output));
    }
}

// ---- interrupts and failing outputs ----

// Where an unfinished file has a name (file systems without O_TMPFILE), an interrupt removes it.
TEST(CliInterrupts, SigintAndSigtermLeaveNoTemporaryFile) {
  TTestDir work;
  // Long enough that the export is still running when the signal comes.
  TWfmFields f;
  f.noDatapoints = 3000000;
  f.ch2.written = 1;
  work.Write("long.wfm", BuildWfm(f, GenerateWave(TWaveKind::Noise, f.noDatapoints, 1, 120, 3),
                                  GenerateWave(TWaveKind::Noise, f.noDatapoints, 1, 120, 4)));
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    QProcess p;
    QProcessEnvironment env = WithoutDisplay();
    env.insert(QStringLiteral("KURVIX_TEST_NAMED_TEMPORARIES"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.Path(QString()));
    p.start(QStringLiteral(KURVIX_PROGRAM), {"--export", "csv", "--time", "long.wfm"});
    ASSERT_TRUE(p.waitForStarted());
    // Wait for the temporary file to appear, then interrupt.
    bool seen = false;
    for (int k = 0; k < 2000 && !seen && p.state() == QProcess::Running; ++k) {
      for (const QByteArray& e : RawEntries(work.Path(QString()))) seen = seen || e.startsWith("long_.csv.");
      if (!seen) QThread::msleep(5);
    }
    ASSERT_TRUE(seen) << "the export ended before it could be interrupted";
    ::kill(pid_t(p.processId()), sig);
    const TRun run = Finish(p);
    EXPECT_TRUE(run.Normal);
    EXPECT_EQ(run.Status, 128 + sig);
    EXPECT_EQ(RawEntries(work.Path(QString())), std::vector<QByteArray>{"long.wfm"});
  }
}

TEST(CliOutputErrors, AFullStandardOutputIsAFailureInOneLine) {
  TTestDir work;
  work.Write("x.wfm", Recording(500));
  for (const char* command : {"--info x.wfm", "--measure x.wfm", "--version", "--help"}) {
    SCOPED_TRACE(command);
    const TRun run =
        Shell(QStringLiteral("\"$K\" %1 > /dev/full").arg(QLatin1String(command)), work.Path(QString()));
    EXPECT_EQ(run.Status, kExitFailed);
    EXPECT_EQ(Lines(run.Err),
              QStringList{QStringLiteral("kurvix: cannot write the output: No space left on device.")});
  }
  // The same commands into a working file succeed: the check is not a failure by itself.
  const TRun fine = Shell(QStringLiteral("\"$K\" --measure x.wfm > out.txt"), work.Path(QString()));
  EXPECT_EQ(fine.Status, kExitOk);
  EXPECT_TRUE(ReadAll(work.Path("out.txt")).startsWith("file=x.wfm\n"));
}

// An export into standard output that cannot take it (a full device, a closed descriptor): the
// file's one line with the system's reason, and no second line guessing at another.
TEST(CliOutputErrors, AnExportIntoAFailingStandardOutputIsOneLine) {
  TTestDir work;
  work.Write("x.wfm", Recording(5000));
  const struct {
    const char* Command;
    const char* Line;
  } cases[] = {
      {"--export values -o - x.wfm > /dev/full",
       "x.wfm: Cannot write to standard output. No space left on device."},
      {"--export npy -o - x.wfm > /dev/full",
       "x.wfm: Cannot write to standard output. No space left on device."},
      {"--export csv -o - x.wfm > /dev/full",
       "x.wfm: Cannot write to standard output. No space left on device."},
      // Closed: whatever the system says of the descriptor, it says it once.
      {"--export sr -o - x.wfm >&-", "x.wfm: Cannot write to standard output. "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    const TRun run = Shell(QStringLiteral("\"$K\" %1").arg(QLatin1String(c.Command)), work.Path(QString()));
    EXPECT_EQ(run.Status, kExitFailed);
    const QStringList lines = Lines(run.Err);
    ASSERT_EQ(lines.size(), 1) << run.Err.constData();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.Line))) << run.Err.constData();
    if (!QByteArray(c.Line).endsWith(' ')) EXPECT_EQ(lines[0], QString::fromUtf8(c.Line));
  }
}

// A disk that takes no more: one line naming the file and the system's reason, nothing left behind
// (the encoders' own words, "Unknown error" or a line of libpng, never reach the user).
TEST(CliOutputErrors, AFullDiskIsOneLineWithTheSystemsReason) {
  TTestDir work;
  work.Write("x.wfm", Recording(3000));
  for (const char* format : {"png", "jpg", "csv"}) {
    SCOPED_TRACE(format);
    // A file size limit fails the write with EFBIG once the signal it would send is ignored.
    const TRun run = Shell(
        QStringLiteral("trap '' XFSZ; ulimit -f 1; \"$K\" --export %1 x.wfm").arg(QLatin1String(format)),
        work.Path(QString()));
    EXPECT_EQ(run.Status, kExitFailed);
    const QString out = work.Path(QStringLiteral("x") + (QLatin1String(format) == QLatin1String("csv")
                                                             ? QStringLiteral("_.csv")
                                                             : QStringLiteral(".") + QLatin1String(format)));
    EXPECT_EQ(Lines(run.Err),
              QStringList{QStringLiteral("x.wfm: Cannot write file \"%1\". File too large.").arg(out)});
    EXPECT_EQ(RawEntries(work.Path(QString())), std::vector<QByteArray>{"x.wfm"});
  }
}

// A picture too large for its format fails before the samples are read: a recording whose samples
// are cut short reports the size, not the missing samples.
TEST(CliOutputErrors, APictureTooLargeFailsBeforeTheScan) {
  TTestDir work;
  QByteArray cut = Recording(30000);
  cut.chop(20000);
  work.Write("cut.wfm", cut);
  const TRun run = Kurvix({"--export", "jpg", "--zoom", "4000", "cut.wfm"}, work.Path(QString()));
  EXPECT_EQ(run.Status, kExitFailed);
  ASSERT_EQ(Lines(run.Err).size(), 1);
  EXPECT_TRUE(run.Err.startsWith("cut.wfm: Cannot save a picture of ")) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains("the largest is 65500 pixels wide and high."));
  // At a size it can be drawn at, the same file fails at its first missing sample.
  const TRun small = Kurvix({"--export", "jpg", "cut.wfm"}, work.Path(QString()));
  EXPECT_TRUE(small.Err.contains("Read beyond the end of file")) << small.Err.toStdString();
}

// A settings file that is not a regular file must neither block nor exhaust the program: the
// built-in colours are used after one warning, as for a file that cannot be read.
TEST(CliSettings, ASettingsFileThatIsNotARegularFileIsWarnedAboutAndLeftAlone) {
  TTestDir work;
  work.Write("x.wfm", Recording(500));
  // A copy of the command and its window program, whose settings file is the test's.
  for (const char* from : {KURVIX_PROGRAM, KURVIX_WINDOW_PROGRAM}) {
    const QString to = work.Path(QFileInfo(QString::fromLatin1(from)).fileName());
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(from), to));
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
  }
  const QString program = work.Path("Kurvix");
  const QByteArray ini = QFile::encodeName(work.Path("Kurvix.ini"));
  const struct {
    const char* Name;
    std::function<int()> Make;
  } cases[] = {{"a named pipe", [&] { return ::mkfifo(ini.constData(), 0600); }},
               {"a link to /dev/zero", [&] { return ::symlink("/dev/zero", ini.constData()); }},
               {"a link to /dev/urandom", [&] { return ::symlink("/dev/urandom", ini.constData()); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ::unlink(ini.constData());
    ASSERT_EQ(c.Make(), 0);
    QProcess p;
    p.setProcessEnvironment(WithoutDisplay());
    p.setWorkingDirectory(work.Path(QString()));
    p.start(program, {"--export", "png", "x.wfm"});
    const TRun run = Finish(p);
    EXPECT_EQ(run.Status, kExitOk);
    const QStringList errors = Lines(run.Err);
    ASSERT_EQ(errors.size(), 1) << run.Err.toStdString();
    EXPECT_TRUE(
        errors.first().startsWith(QStringLiteral("%1: Cannot open file").arg(work.Path("Kurvix.ini"))));
    EXPECT_FALSE(QImage(work.Path("x.png")).isNull());
    QFile::remove(work.Path("x.png"));
  }
}

// ---- names ----

TEST(CliNames, NamesThatAreNotUtf8AreOpenedWrittenAndPrintedAsTheirBytes) {
  TTestDir work;
  const QByteArray name = "bad\xffname.wfm";
  const QByteArray path = QFile::encodeName(work.Path(QString())) + '/' + name;
  const QByteArray recording = Recording(150);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, recording.constData(), size_t(recording.size())), recording.size());
  ::close(fd);

  TRun run =
      Shell(QStringLiteral("\"$K\" --export csv \"$(printf 'bad\\377name.wfm')\""), work.Path(QString()));
  EXPECT_EQ(run.Status, kExitOk) << run.Err.toStdString();
  EXPECT_EQ(run.Err, QByteArray());
  const std::vector<QByteArray> expected{QByteArray("bad\xffname.wfm"), QByteArray("bad\xffname_.csv")};
  EXPECT_EQ(RawEntries(work.Path(QString())), expected);

  run = Shell(QStringLiteral("\"$K\" --measure \"$(printf 'bad\\377name.wfm')\""), work.Path(QString()));
  EXPECT_EQ(run.Status, kExitOk);
  EXPECT_TRUE(run.Out.startsWith("file=bad\\xffname.wfm\nsamples=")) << run.Out.left(60).toStdString();

  // An error names the file as its bytes, escaped, on one line.
  run = Shell(QStringLiteral("\"$K\" --info \"$(printf 'gone\\377\\n.wfm')\""), work.Path(QString()));
  EXPECT_EQ(run.Status, kExitFailed);
  ASSERT_EQ(Lines(run.Err).size(), 1) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith("gone\\xff\\n.wfm: Cannot open file \"")) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains("No such file or directory.")) << run.Err.toStdString();
}

TEST(CliNames, ANameCannotForgeLinesOrReachTheTerminal) {
  TTestDir work;
  const QString forged = QStringLiteral("x\nch1.minimum_v=42\n\x1b[31mred.wfm");
  work.Write(forged, Recording(100));
  const TRun run = Kurvix({"--measure", forged}, work.Path(QString()));
  EXPECT_EQ(run.Status, kExitOk);
  const QStringList lines = Lines(run.Out);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("file=x\\nch1.minimum_v=42\\n\\x1b[31mred.wfm"));
  EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ch1.minimum_v="))).size(), 1);
  EXPECT_FALSE(run.Out.contains('\x1b'));

  const TRun missing = Kurvix({"--info", forged + QStringLiteral(".gone")}, work.Path(QString()));
  EXPECT_EQ(Lines(missing.Err).size(), 1);
  EXPECT_FALSE(missing.Err.contains('\x1b'));
}

// ---- the window without a display ----

TEST(CliStart, TheWindowWithoutADisplaySaysSoInOneLine) {
  TTestDir work;
  struct Case {
    const char* Name;
    const char* Display;  // nullptr: unset
  } const cases[] = {{"no display at all", nullptr}, {"a display that is not there", ":97"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcessEnvironment env = WithoutDisplay();
    if (c.Display) env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.Display));
    const TRun run = Kurvix({}, work.Path(QString()), env);
    EXPECT_TRUE(run.Normal) << "the program ends by itself, not by an abort";
    EXPECT_EQ(run.Status, kExitUsage);
    const QStringList lines = Lines(run.Err);
    ASSERT_EQ(lines.size(), 1) << run.Err.toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("no display"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("--export, --info and --measure")));
  }
}

// ---- numbers ----

TEST(CliNumbers, ARateThatIsNotAPositiveNumberIsRefusedByTheModesThatNeedTimes) {
  TTestDir work;
  const struct {
    float Rate;
    const char* Text;
  } rates[] = {{-5000.0f, "-5000"}, {0.0f, "0"}, {NAN, "NAN"}, {INFINITY, "INF"}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.Text);
    work.Write("bad.wfm", Recording(200, r.Rate));
    for (const QStringList& args :
         {QStringList{"--measure", "bad.wfm"}, QStringList{"--export", "csv", "--time", "bad.wfm"}}) {
      SCOPED_TRACE(args.join(' ').toStdString());
      const TRun run = Kurvix(args, work.Path(QString()));
      EXPECT_EQ(run.Status, kExitFailed);
      EXPECT_EQ(run.Out, QByteArray());
      EXPECT_EQ(
          Lines(run.Err),
          QStringList{QStringLiteral("bad.wfm: The sampling rate %1 Sa/s is not a positive finite number.")
                          .arg(QLatin1String(r.Text))});
      EXPECT_FALSE(QFile::exists(work.Path("bad_.csv")));
    }
  }
}

// A run's own from_s and to_s, fed back, measure the same samples; bounds outside the recording are
// an error, not a report of NAN.
TEST(CliNumbers, RangesSelectTheSamplesAtTheirEndsAndRefuseEmptyOnes) {
  TTestDir work;
  QStringList names;
  const float rates[] = {1e6f, 6826.66650390625f, 2.5e6f, 1e8f};
  for (int k = 0; k < 4; ++k) {
    const QString name = QStringLiteral("r%1.wfm").arg(k);
    work.Write(name, Recording(1000 + 37 * k, rates[k]));
    names << name;
  }
  if (HaveSharedData())
    for (const char* real :
         {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm", "DS1102E-G.wfm"})
      names << SharedData(QString::fromLatin1(real));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const TRun whole = Kurvix({"--measure", name}, work.Path(QString()));
    ASSERT_EQ(whole.Status, kExitOk) << whole.Err.toStdString();
    const QStringList lines = Lines(whole.Out);
    const QString from = lines.filter(QRegularExpression("^from_s=")).first().mid(7);
    const QString to = lines.filter(QRegularExpression("^to_s=")).first().mid(5);
    const TRun again = Kurvix({"--measure", "--from", from, "--to", to, name}, work.Path(QString()));
    EXPECT_EQ(again.Status, kExitOk);
    EXPECT_EQ(Lines(again.Out).mid(1), lines.mid(1)) << "the same samples, the same measurements";
    // One sample: from and to both at its printed time.
    const TRun one = Kurvix({"--measure", "--from", to, "--to", to, name}, work.Path(QString()));
    EXPECT_EQ(one.Status, kExitOk);
    EXPECT_TRUE(Lines(one.Out).contains(QStringLiteral("samples=1"))) << one.Out.toStdString();

    const TRun outside = Kurvix({"--measure", "--from", "100", "--to", "200", name}, work.Path(QString()));
    EXPECT_EQ(outside.Status, kExitFailed);
    EXPECT_EQ(outside.Out, QByteArray());
    const QStringList errors = Lines(outside.Err);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors.first().contains(QStringLiteral(": No samples lie between 100 s and 200 s: the "
                                               "recording's samples run from ")))
        << errors.first().toStdString();
  }
}

}  // namespace
