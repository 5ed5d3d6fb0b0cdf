#include "Logger.h"

namespace {
TLogSink& Sink() {
  static TLogSink sink;
  return sink;
}
}  // namespace

void LogMsg(const QString& AStr) {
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
