#pragma once
// The message log. Any unit may log; the main window registers the sink (its list box), so no
// library depends on the window. Lines logged while no sink is registered are dropped.
#include <QString>
#include <functional>
#include <initializer_list>

#include "Format.h"

void LogMsg(const QString& AStr);
void LogMsg(const QString& AStr, std::initializer_list<TVarRec> sArgs);

using TLogSink = std::function<void(const QString&)>;
// Registers the sink and returns the previous one.
TLogSink SetLogSink(TLogSink sink);

// While it lives, the lines logged on the thread that made it go to `sink` instead of the registered
// sink: the command line collects each file's lines on the worker that handles the file. Captures
// nest; each one must end on its own thread, in reverse order of creation.
class TThreadLogSink {
 public:
  explicit TThreadLogSink(TLogSink sink);
  ~TThreadLogSink();
  TThreadLogSink(const TThreadLogSink&) = delete;
  TThreadLogSink& operator=(const TThreadLogSink&) = delete;

 private:
  friend void LogMsg(const QString& AStr);
  TLogSink FSink;
  TThreadLogSink* FOuter;
};
