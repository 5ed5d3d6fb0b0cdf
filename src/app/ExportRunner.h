#pragma once
// Runs exports off the window's thread: the tasks one after the other on a worker thread, while the
// window keeps handling its events behind a progress dialog with a Cancel button. A cancelled task
// raises EExportCancelled at its next progress report and leaves no file (the exports write through
// the safe writer); the tasks after it do not run.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

#include "export/DataExport.h"

class QWidget;

struct TExportTask {
  QString Output;  // the file it writes
  // Runs on the worker thread. It may read the recording the window shows (the window changes one
  // only at a menu choice, which the window-modal progress dialog holds off) and whatever it owns;
  // it must not touch a widget.
  std::function<void(const TExportProgress& Progress)> Run;
};

struct TExportOutcome {
  QStringList Written;       // the outputs of the tasks that finished, in order
  bool Cancelled = false;    // the user cancelled (the task that ran then left no file)
  std::exception_ptr Error;  // the first task's error that was not a cancel; the rest did not run
  QStringList LogLines;      // what the tasks logged, for the window's log on its own thread
};

class TExportRunner {
 public:
  // Shows the progress under Parent (none: no dialog, as in tests that drive Cancel themselves).
  explicit TExportRunner(QWidget* Parent) : FParent(Parent) {}

  // Runs the tasks and returns when they are done or cancelled, handling the window's events
  // meanwhile (every 25 ms at the latest). Called on the window's thread.
  TExportOutcome Run(const std::vector<TExportTask>& Tasks);

  // Asks the running tasks to stop (what the dialog's Cancel does).
  void Cancel();
  bool Running() const { return FRunning; }
  // Called on the window's thread while the tasks run, about every 25 ms: for tests that cancel at
  // a given moment and for measuring how often the window gets its turn.
  std::function<void(uint64_t Done, uint64_t Total)> OnTick;

 private:
  QWidget* FParent;
  bool FRunning = false;
  std::function<void()> FCancel;
};
