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
