/*
 * Passes a log line to the calling thread's innermost capture, or else to the single process-wide
 * sink.
 */
#include "Logger.h"

namespace {
TLogSink& Sink() {
  // Built on first use, so even static initialisers can log.
  static TLogSink sink;
  return sink;
}
thread_local TThreadLogSink* tThreadSink = nullptr;
}  // namespace

TThreadLogSink::TThreadLogSink(TLogSink sink) : FSink(std::move(sink)), FOuter(tThreadSink) {
  tThreadSink = this;
}

TThreadLogSink::~TThreadLogSink() {
  tThreadSink = FOuter;
}

void LogMsg(const QString& AStr) {
  if (tThreadSink) {
    // A capture with an empty sink still swallows the line.
    if (tThreadSink->FSink) tThreadSink->FSink(AStr);
    return;
  }
  if (Sink()) Sink()(AStr);
}

void LogMsg(const QString& AStr, std::initializer_list<TVarRec> sArgs) {
  LogMsg(Format(AStr, sArgs));
}

TLogSink SetLogSink(TLogSink sink) {
  TLogSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}
