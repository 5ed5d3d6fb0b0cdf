/*
 * Runs a list of tasks on one worker thread while a local event loop keeps the window alive. The
 * worker publishes its progress through atomics and its results under a mutex; a 25 ms timer on
 * the window's thread reads them, moves the dialog's bar and ends the loop once the worker is
 * done. Cancelling merely sets a flag, which the worker meets between tasks and at each progress
 * report.
 */
#include "ExportRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Logger.h"

namespace {

// What the worker and the window's thread share.
struct TShared {
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Done{false};
  std::atomic<size_t> Task{0};
  // The total starts at 1 and is kept at 1 or more by the progress function, as the timer divides
  // by it.
  std::atomic<uint64_t> TaskDone{0}, TaskTotal{1};
  std::mutex Mutex;
  TExportOutcome Outcome;
};

}  // namespace

void TExportRunner::Cancel() {
  // Empty outside Run, so a cancel that comes then does nothing.
  if (FCancel) FCancel();
}

TExportOutcome TExportRunner::Run(const std::vector<TExportTask>& Tasks) {
  auto shared = std::make_shared<TShared>();
  FRunning = true;
  FCancel = [shared] { shared->Cancel = true; };

  std::thread worker([shared, Tasks] {
    // The tasks' log lines are kept for the window's log, which lives on the window's thread.
    TThreadLogSink collect([shared](const QString& line) {
      std::lock_guard<std::mutex> lock(shared->Mutex);
      shared->Outcome.LogLines << line;
    });
    for (size_t i = 0; i < Tasks.size() && !shared->Cancel; ++i) {
      shared->Task = i;
      shared->TaskDone = 0;
      const TExportProgress progress = [&shared = *shared](uint64_t done, uint64_t total) {
        shared.TaskDone = done;
        shared.TaskTotal = std::max<uint64_t>(total, 1);
        return !shared.Cancel;
      };
      try {
        // A report before the task starts lets a cancel made in the meantime stop it before it
        // opens its file.
        ReportProgress(progress, 0, 1);
        Tasks[i].Run(progress);
        std::lock_guard<std::mutex> lock(shared->Mutex);
        shared->Outcome.Written << Tasks[i].Output;
      } catch (const EExportCancelled&) {
        std::lock_guard<std::mutex> lock(shared->Mutex);
        shared->Outcome.Cancelled = true;
        break;
      } catch (...) {
        std::lock_guard<std::mutex> lock(shared->Mutex);
        shared->Outcome.Error = std::current_exception();
        break;
      }
    }
    shared->Done = true;
  });

  // The whole run as one bar: each task an equal share, its progress within it.
  constexpr int kSteps = 1000;
  std::unique_ptr<QProgressDialog> dialog;
  if (FParent) {
    dialog = std::make_unique<QProgressDialog>(QStringLiteral("Exporting…"), QStringLiteral("Cancel"), 0,
                                               kSteps, FParent);
    dialog->setWindowTitle(QStringLiteral("Export"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(300);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [this] { Cancel(); });
  }
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(25);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const size_t task = shared->Task;
    const uint64_t done = shared->TaskDone, total = shared->TaskTotal;
    if (dialog && !Tasks.empty()) {
      // With four tasks, the second (index 1) half done gives (1 + 0.5) / 4 = 0.375, step 375 of
      // 1000.
      const double share =
          (double(task) + double(std::min(done, total)) / double(total)) / double(Tasks.size());
      // Held at 999, because a progress dialog resets and hides itself on reaching its maximum.
      dialog->setValue(std::min(kSteps - 1, int(share * kSteps)));
      if (task < Tasks.size()) dialog->setLabelText(QStringLiteral("Exporting %1…").arg(Tasks[task].Output));
    }
    if (OnTick) OnTick(done, total);
    if (shared->Done) loop.quit();
  });
  tick.start();
  loop.exec();
  // Done is the worker's last step, so this wait is short; a thread destroyed without a join would
  // end the program.
  worker.join();
  FRunning = false;
  FCancel = nullptr;
  std::lock_guard<std::mutex> lock(shared->Mutex);
  return shared->Outcome;
}
