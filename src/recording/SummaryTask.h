#pragma once
// The summary of an opened recording's codes (measure/CodeSummary.h), built on a thread of its own so
// that the window stays responsive while a long recording is read once. Until it is ready the frames
// scan the samples themselves; then they take it.
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "measure/CodeSummary.h"
#include "wfm/Recording.h"

// Whether frames of Recording would read so many samples that a summary is worth building: a
// million samples or more over its recorded channels.
bool LongRecording(const TRecording& Recording);

class TSummaryTask : public QObject {
  Q_OBJECT

 public:
  // Starts the build of Recording's summary on a worker thread. Recording must outlive the task.
  explicit TSummaryTask(const TRecording& Recording, QObject* Parent = nullptr);
  // Stops the build, if it still runs, and waits for the worker (a few milliseconds at most).
  ~TSummaryTask() override;
  TSummaryTask(const TSummaryTask&) = delete;
  TSummaryTask& operator=(const TSummaryTask&) = delete;

  // The summary once ready (ready() was told), none before, on the task's thread. Shared, so that a
  // picture painted elsewhere may keep it.
  std::shared_ptr<const TCodeSummary> Summary() const { return FSummary; }
  bool Ready() const { return FSummary != nullptr; }
  // How far the build has come, 0 .. 1, as last told by progress().
  double Progress() const { return FProgress; }
  // Whether the build ended without a summary: stopped, or the file could not be read whole (the
  // frames, which go on scanning, then raise that error themselves).
  bool Failed() const { return FFailed; }

  // Asks the worker to stop; neither ready() nor progress() follows.
  void Cancel() { FCancel = true; }

 Q_SIGNALS:
  // Told on the task's thread as the build goes on, every hundredth of the way or so.
  void progress(double Fraction);
  // The summary is in place: Summary() gives it from now on.
  void ready();
  // The build ended without a summary.
  void failed();

 private:
  void Run(const TRecording& Recording);

  std::shared_ptr<const TCodeSummary> FSummary;
  double FProgress = 0;
  bool FFailed = false;
  std::atomic<bool> FCancel{false};
  std::thread FWorker;
};
