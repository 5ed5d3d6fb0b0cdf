#include "CliRun.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CliModes.h"
#include "OutputPlan.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/SafeWrite.h"
#include "platform/SettingsLocation.h"
#include "recording/OpenedRecording.h"
#include "wfm/Ds1000zCalibration.h"

namespace {

// False when the stream could not take the bytes (a full disk, a closed pipe, /dev/full).
bool Write(FILE* f, const QByteArray& bytes) {
  if (bytes.isEmpty()) return true;
  return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f) ==
         static_cast<size_t>(bytes.size());
}

// The results of the workers, handed to the main thread in order.
class TResults {
 public:
  explicit TResults(qsizetype n) : FItems(static_cast<size_t>(n)) {}
  void Put(qsizetype i, TJobResult r) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FItems[static_cast<size_t>(i)] = std::move(r);
      ++FDone;
    }
    FChanged.notify_one();
  }
  // Waits until item i is there or more files are done than `seen`; returns the count done.
  qsizetype Wait(qsizetype i, qsizetype seen) {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return FItems[static_cast<size_t>(i)].has_value() || FDone > seen; });
    return FDone;
  }
  std::optional<TJobResult> Take(qsizetype i) {
    std::lock_guard<std::mutex> lock(FMutex);
    std::optional<TJobResult> r = std::move(FItems[static_cast<size_t>(i)]);
    FItems[static_cast<size_t>(i)].reset();
    return r;
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::optional<TJobResult>> FItems;
  qsizetype FDone = 0;
};

class TProgress {
 public:
  TProgress(FILE* err, bool on, qsizetype total) : FErr(err), FOn(on && total > 1), FTotal(total) {}
  void Show(qsizetype done) {
    if (!FOn) return;
    std::fprintf(FErr, "\r%lld/%lld files", static_cast<long long>(done), static_cast<long long>(FTotal));
    std::fflush(FErr);
    FShown = true;
  }
  void Clear() {
    if (!FShown) return;
    std::fputs("\r\033[K", FErr);
    std::fflush(FErr);
    FShown = false;
  }

 private:
  FILE* FErr;
  bool FOn;
  qsizetype FTotal;
  bool FShown = false;
};

// Standard error belongs to the files' error lines: the toolkit's notes about its environment (no
// runtime folder, a font it replaced) are not the user's business here. Its critical messages still
// come through.
void QuietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", PrintableBytes(message).constData());
}

}  // namespace

void QuietToolkitMessages() {
  qInstallMessageHandler(QuietToolkit);
}

int RunFiles(const QStringList& Files, const TFileJob& Job, const TCliStreams& Streams,
             const std::vector<QString>& Refused) {
  const qsizetype n = Files.size();
  auto results = std::make_shared<TResults>(n);
  QThreadPool* pool = QThreadPool::globalInstance();
  for (qsizetype i = 0; i < n; ++i) {
    if (size_t(i) < Refused.size() && !Refused[size_t(i)].isEmpty()) {
      results->Put(i, TJobResult{QByteArray(), Refused[size_t(i)]});
      continue;
    }
    pool->start([results, i, path = Files[i], Job] { results->Put(i, RunGuarded(Job, path)); });
  }

  TProgress progress(Streams.Err, Streams.Progress, n);
  bool failed = false;
  bool outputFailed = false;
  qsizetype seen = 0;
  for (qsizetype i = 0; i < n;) {
    const qsizetype done = results->Wait(i, seen);
    std::optional<TJobResult> r = results->Take(i);
    if (!r) {
      seen = done;
      progress.Show(done);
      continue;
    }
    if (!r->Output.isEmpty() || r->Failed()) progress.Clear();
    if (!Write(Streams.Out, r->Output)) outputFailed = true;
    if (r->Failed()) {
      failed = true;
      if (std::fflush(Streams.Out) != 0) outputFailed = true;
      // One line per failure, whatever the name holds: control characters and bytes that are not
      // text are escaped.
      Write(Streams.Err, PrintableBytes(Files[i] + QStringLiteral(": ") + r->Error) + '\n');
      std::fflush(Streams.Err);
    }
    ++i;
    seen = std::max(seen, done);
    if (i < n) progress.Show(seen);
  }
  pool->waitForDone();
  progress.Clear();
  // An export's own line already said why standard output failed: a second would guess at it.
  if (StandardOutputFailureReported())
    failed = true;
  else if (!FinishOutput(Streams.Out, outputFailed, Streams.Err))
    failed = true;
  return failed ? kExitFailed : kExitOk;
}

bool FinishOutput(FILE* Out, bool EarlierWriteFailed, FILE* Err) {
  errno = 0;
  bool ok = !EarlierWriteFailed && std::fflush(Out) == 0 && !std::ferror(Out);
  int err = errno;
  if (ok) return true;
  if (err == 0) err = EIO;
  Write(Err, PrintableBytes(QStringLiteral("kurvix: cannot write the output: %1").arg(SysErrorMessage(err))) +
                 '\n');
  std::fflush(Err);
  return false;
}

bool CloseStandardOutput(FILE* Err) {
  // The close is where some file systems report what they could not store.
  errno = 0;
  if (std::fclose(stdout) == 0) return true;
  const int err = errno ? errno : EIO;
  Write(Err, PrintableBytes(QStringLiteral("kurvix: cannot write the output: %1").arg(SysErrorMessage(err))) +
                 '\n');
  std::fflush(Err);
  return false;
}

namespace {

// Each line made printable on its own: a name in the error cannot add lines.
void WriteUsageError(const QString& Program, const QString& Error) {
  for (const QString& line : UsageErrorLines(Program, Error)) Write(stderr, PrintableBytes(line) + '\n');
}

// --calibrate: the line to print, or "!" and the one line of why nothing was kept.
QString Calibrate(const QString& Recording, const QString& Csv, const QString& Name) {
  const QString settings = SettingsFileOfStartedProgram();
  try {
    const std::unique_ptr<TRecording> file = OpenValidRecording(AbsoluteFileName(Recording));
    auto* z = dynamic_cast<TDs1000zFile*>(file.get());
    if (!z)
      return QStringLiteral("!") + Recording +
             QStringLiteral(": not a DS1000Z recording; only those take a calibration.");
    QFile csvFile(Csv);
    // An instrument CSV of 24 M rows of four channels stays well below this.
    constexpr qint64 kLargestCsv = qint64(2) << 30;
    if (!csvFile.open(QIODevice::ReadOnly))
      return QStringLiteral("!") + Csv + QStringLiteral(": ") + csvFile.errorString();
    if (csvFile.size() > kLargestCsv)
      return QStringLiteral("!") + Csv + QStringLiteral(": too large for an instrument CSV.");
    TDs1000zCalibration c;
    try {
      c = LearnDs1000zCalibration(*z, csvFile.readAll());
    } catch (const Exception& e) {
      return QStringLiteral("!") + Csv + QStringLiteral(": ") + e.Message();
    }
    TMemIniFile ini(settings);
    QStringList said;
    for (int ch = 1; ch <= 4; ++ch) {
      const QString key = CalibrationKey(Name, ch);
      if (c.Rules[size_t(ch - 1)]) {
        const QString text = StepRuleText(*c.Rules[size_t(ch - 1)]);
        ini.WriteString(QString::fromLatin1(kCalibrationSection), key, text);
        said << QStringLiteral("ch%1 %2").arg(ch).arg(text);
      } else {
        ini.DeleteKey(QString::fromLatin1(kCalibrationSection), key);
      }
    }
    ini.UpdateFile();
    return QStringLiteral("Calibration ") + Name + QStringLiteral(" kept in ") + settings +
           QStringLiteral(" (gain;zero): ") + said.join(QStringLiteral(", "));
  } catch (const Exception& e) {
    return QStringLiteral("!") + e.Message();
  }
}

// --calibration: sets the calibration kept under Name for every recording; the one line of why not.
QString UseCalibration(const QString& Name) {
  const QString settings = SettingsFileOfStartedProgram();
  try {
    SetDs1000zUnitCalibration(Name, ReadDs1000zCalibration(TMemIniFile(settings), Name));
    return {};
  } catch (const Exception& e) {
    return settings + QStringLiteral(": ") + e.Message();
  }
}

}  // namespace

int RunCommandLine(int argc, char** argv, const TCliOptions& Options, const QString& Version) {
  const QStringList args = ArgumentsOf(argc, argv);
  const QString program = ProgramName(args);
  switch (Options.Action) {
    case TCliAction::Help: {
      const bool ok = FinishOutput(stdout, !Write(stdout, UsageText(program).toUtf8()), stderr);
      return ok && CloseStandardOutput(stderr) ? kExitOk : kExitFailed;
    }
    case TCliAction::Version: {
      const bool ok = FinishOutput(stdout, !Write(stdout, VersionText(Version).toUtf8()), stderr);
      return ok && CloseStandardOutput(stderr) ? kExitOk : kExitFailed;
    }
    case TCliAction::UsageError:
      WriteUsageError(program, Options.Error);
      return kExitUsage;
    case TCliAction::Window:
    case TCliAction::Run:
      break;
  }
  if (Options.Action == TCliAction::Run && Options.Mode == QStringLiteral("calibrate")) {
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kurvix"));
    const QString line = Calibrate(Options.Files[0], Options.Files[1], Options.Files[2]);
    if (line.startsWith(QStringLiteral("!"))) {
      Write(stderr, PrintableBytes(line.mid(1)) + '\n');
      return kExitFailed;
    }
    const bool ok = FinishOutput(stdout, !Write(stdout, line.toUtf8() + '\n'), stderr);
    return ok && CloseStandardOutput(stderr) ? kExitOk : kExitFailed;
  }
  const TCliMode* mode = FindCliMode(Options.Mode);
  if (Options.Action != TCliAction::Run || !mode) {
    Write(stderr, PrintableBytes(program + QStringLiteral(": no mode to run.")) + '\n');
    return kExitUsage;
  }

  // Binary bytes on a terminal garble it and help nobody.
  const bool binary = Options.Mode == QStringLiteral("export sr") ||
                      Options.Mode == QStringLiteral("export wav") ||
                      Options.Mode == QStringLiteral("export npy");
  if (binary && Options.ToStandardOutput() && ::isatty(STDOUT_FILENO)) {
    WriteUsageError(program, QStringLiteral("-o - would write binary data to the terminal; redirect standard "
                                            "output or give a folder."));
    return kExitUsage;
  }
  // JSON numbers take "." whatever the locale; the --info lines are made with the separator in use.
  if (Options.Json) SetDecimalSeparator(QLatin1Char('.'));

  QuietToolkitMessages();
  // The picture modes run under the caller's QGuiApplication (fonts), the others under one made here.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Kurvix"));

  if (!Options.Calibration.isEmpty()) {
    const QString error = UseCalibration(Options.Calibration);
    if (!error.isEmpty()) {
      Write(stderr, PrintableBytes(error) + '\n');
      return kExitFailed;
    }
  }
  // With -n the file's last step refuses to replace anything, so that a file that appears at the name
  // while the export runs (another run's, the user's) is kept: the check below only comes first.
  const TFileJob job =
      [inner = mode->MakeJob(Options,
                             [](const QString& warning) { Write(stderr, PrintableBytes(warning) + '\n'); }),
       noClobber = Options.NoClobber](const QString& path) {
        const TNoReplaceScope scope(noClobber);
        return inner(path);
      };
  // Outputs that collide, or would replace an input, are refused before anything is written.
  std::vector<QString> refused;
  if (mode->OutputOf)
    refused = RefusedOutputs(
        Options.Files, [&](const QString& path) { return mode->OutputOf(path, Options); }, Options.NoClobber);
  // Every export ends waiting for the disk (the file is flushed before it takes its name): more workers
  // than cores overlap those waits. Pictures keep one per core, as each holds a whole composite.
  if (!mode->Pictures) QThreadPool::globalInstance()->setMaxThreadCount(4 * QThread::idealThreadCount());
  TCliStreams streams;
  streams.Progress = ::isatty(STDERR_FILENO) != 0;
  RemoveTemporariesOnInterrupt();
  int status = RunFiles(Options.Files, job, streams, refused);
  // Only when everything else got out: one line about standard output, not two.
  if (status == kExitOk && !CloseStandardOutput(stderr)) status = kExitFailed;
  return status;
}
