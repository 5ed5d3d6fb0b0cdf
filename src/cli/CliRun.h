#pragma once
// Running the command line: the application object it needs, and the files through the thread pool.
#include <QStringList>
#include <cstdio>
#include <vector>

#include "CliModes.h"
#include "CommandLine.h"

// Where the runner writes; standard output and error unless a test says otherwise. Progress is shown
// only when asked for (standard error is a terminal).
struct TCliStreams {
  FILE* Out = stdout;
  FILE* Err = stderr;
  bool Progress = false;
};

// Runs Job on every file on the global thread pool (as many workers as it has), and writes each file's output
// to Out and its error line ("path: message") to Err in the order of Files as soon as the files before
// it are done; one file's output is never split by another's. With Progress, a line "k/n files" on
// Err, rewritten in place, is cleared before anything else is written and at the end. Returns
// kExitOk when every file succeeded, else kExitFailed.
// A file whose entry in Refused is not empty is not run: that text is its error.
int RunFiles(const QStringList& Files, const TFileJob& Job, const TCliStreams& Streams = {},
             const std::vector<QString>& Refused = {});

// Flushes Out; on any failure (or EarlierWriteFailed) writes one line naming the system's reason to
// Err and returns false.
bool FinishOutput(FILE* Out, bool EarlierWriteFailed, FILE* Err);
// Closes standard output at the end of a run, the same way.
bool CloseStandardOutput(FILE* Err);

// From now on the toolkit's notes about its environment (no runtime folder, a font it replaced) stay
// off standard error, which belongs to the files' error lines; its critical messages come through.
void QuietToolkitMessages();

// Runs a parsed command line whose Action is not Window: the help, the version, the usage error, or
// the mode over its files. A mode that draws (Pictures) needs the caller's QGuiApplication and a
// registered picture job maker; the others run under a QCoreApplication made here when none
// exists. Returns the exit status.
int RunCommandLine(int argc, char** argv, const TCliOptions& Options, const QString& Version);
