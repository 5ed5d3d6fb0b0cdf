#include "SummaryTask.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

bool LongRecording(const TRecording& Recording) {
  uint64_t samples = 0;
  for (int ch = 1; ch <= std::min(Recording.ChannelCount(), kMaxChannels); ++ch)
    if (Recording.Recorded(ch)) samples += Recording.SampleCount();
  return samples >= 1000000;
}

TSummaryTask::TSummaryTask(const TRecording& Recording, QObject* Parent) : QObject(Parent) {
  FWorker = std::thread([this, &Recording] { Run(Recording); });
}

TSummaryTask::~TSummaryTask() {
  FCancel = true;
  if (FWorker.joinable()) FWorker.join();
}

void TSummaryTask::Run(const TRecording& Recording) {
  // What the worker tells reaches the task on its own thread as queued calls; calls still queued
  // when the task goes are dropped with it.
  auto post = [this](auto&& call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
  double told = 0;
  std::shared_ptr<const TCodeSummary> summary;
  try {
    summary = BuildCodeSummary(Recording, [&](double fraction) {
      if (FCancel) return false;
      if (fraction >= told + 0.01 && fraction < 1) {
        told = fraction;
        post([this, fraction] {
          FProgress = fraction;
          Q_EMIT progress(fraction);
        });
      }
      return true;
    });
  } catch (const std::exception&) {
    summary = nullptr;  // the frames meet the same error and report it
  }
  if (FCancel) return;
  if (!summary) {
    post([this] {
      FFailed = true;
      Q_EMIT failed();
    });
    return;
  }
  post([this, summary = std::move(summary)] {
    FSummary = summary;
    FProgress = 1;
    Q_EMIT progress(1);
    Q_EMIT ready();
  });
}
