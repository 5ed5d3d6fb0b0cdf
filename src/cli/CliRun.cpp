#include "CliRun.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

void Write(FILE* f, const QByteArray& bytes) {
  if (!bytes.isEmpty()) std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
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

// Without a display, a QGuiApplication would abort; a command line never shows a window, so it
// always asks for the offscreen platform unless the caller chose one.
void ChooseOffscreenPlatform() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Standard error belongs to the files' error lines: the toolkit's notes about its environment (no
// runtime folder, a font it replaced) are not the user's business here. Its critical messages still
// come through.
void QuietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

int RunFiles(const QStringList& Files, const TFileJob& Job, const TCliStreams& Streams) {
  const qsizetype n = Files.size();
  auto results = std::make_shared<TResults>(n);
  QThreadPool* pool = QThreadPool::globalInstance();
  for (qsizetype i = 0; i < n; ++i) {
    pool->start([results, i, path = Files[i], Job] { results->Put(i, RunGuarded(Job, path)); });
  }

  TProgress progress(Streams.Err, Streams.Progress, n);
  bool failed = false;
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
    Write(Streams.Out, r->Output);
    if (r->Failed()) {
      failed = true;
      std::fflush(Streams.Out);
      Write(Streams.Err, (Files[i] + QStringLiteral(": ") + r->Error + QLatin1Char('\n')).toLocal8Bit());
      std::fflush(Streams.Err);
    }
    ++i;
    seen = std::max(seen, done);
    if (i < n) progress.Show(seen);
  }
  pool->waitForDone();
  progress.Clear();
  std::fflush(Streams.Out);
  return failed ? kExitFailed : kExitOk;
}

int RunCommandLine(int argc, char** argv, const TCliOptions& Options, const QString& Version) {
  const QStringList args = ArgumentsOf(argc, argv);
  const QString program = args.isEmpty() ? QString() : QFileInfo(args.first()).fileName();
  switch (Options.Action) {
    case TCliAction::Help:
      Write(stdout, UsageText(program).toLocal8Bit());
      return kExitOk;
    case TCliAction::Version:
      Write(stdout, VersionText(Version).toLocal8Bit());
      return kExitOk;
    case TCliAction::UsageError:
      Write(stderr, (program + QStringLiteral(": ") + Options.Error + QStringLiteral("\n\n")).toLocal8Bit());
      Write(stderr, UsageText(program).toLocal8Bit());
      return kExitUsage;
    case TCliAction::Window:
    case TCliAction::Run:
      break;
  }
  const TCliMode* mode = FindCliMode(Options.Mode);
  if (Options.Action != TCliAction::Run || !mode) {
    Write(stderr, (program + QStringLiteral(": no mode to run.\n")).toLocal8Bit());
    return kExitUsage;
  }

  qInstallMessageHandler(QuietToolkit);
  std::unique_ptr<QCoreApplication> app;
  if (mode->Pictures) {
    ChooseOffscreenPlatform();
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Kurvix"));

  const TFileJob job = mode->MakeJob(
      Options, [](const QString& warning) { Write(stderr, (warning + QLatin1Char('\n')).toLocal8Bit()); });
  // Every export ends waiting for the disk (the file is flushed before it takes its name): more workers
  // than cores overlap those waits. Pictures keep one per core, as each holds a whole composite.
  if (!mode->Pictures) QThreadPool::globalInstance()->setMaxThreadCount(4 * QThread::idealThreadCount());
  TCliStreams streams;
  streams.Progress = ::isatty(STDERR_FILENO) != 0;
  return RunFiles(Options.Files, job, streams);
}
