#pragma once
// The headless modes of the command line, as a table: each mode names the options it takes and
// makes the job it runs on every file. A new mode is one more row (and its option in
// CommandLine.cpp).
//
// A job takes the path of one recording as given and returns that file's whole output, or the one
// line that says why it failed; jobs of different files run side by side on the thread pool, so a
// job touches nothing shared but what it is handed read-only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

#include "CommandLine.h"
#include "export/ExportNames.h"

struct TJobResult {
  // Written to standard output, complete, in the order of the arguments. A failed job may have
  // some (the lines before its error).
  QByteArray Output;
  // Empty on success; else the message the window would show for this file.
  QString Error;
  bool Failed() const { return !Error.isEmpty(); }
};

using TFileJob = std::function<TJobResult(const QString& Path)>;

struct TCliMode {
  QString Name;  // as TCliOptions::Mode holds it
  // Draws pictures with text: runs under QGuiApplication (fonts) on the offscreen platform, not
  // under QCoreApplication.
  bool Pictures = false;
  // The long names of the options it takes besides the one that selects it.
  QStringList Options;
  // Called once on the main thread, after the application object exists; messages for standard
  // error that are no file's error (an unreadable settings file) go to Warn.
  std::function<TFileJob(const TCliOptions& Options, const std::function<void(const QString&)>& Warn)>
      MakeJob;
  // The file the job writes for an input path as given; empty for a mode that writes none.
  std::function<QString(const QString& Path, const TCliOptions& Options)> OutputOf;
};

const std::vector<TCliMode>& CliModes();

// The picture modes draw, so their jobs come from the part of the program that links the toolkit's
// pictures, which registers its maker before a run; without one, their files fail with a message.
using TPictureJobMaker = std::function<TFileJob(TImageFormat Format, const TCliOptions& Options,
                                                const std::function<void(const QString&)>& Warn)>;
void SetPictureJobMaker(TPictureJobMaker Maker);

// True once an export into standard output (-o -) failed at a write: its file's line gave the
// system's reason, so the run adds no second line about the output.
bool StandardOutputFailureReported();
// The row of Name; none for a name no mode has.
const TCliMode* FindCliMode(const QString& Name);

// Runs Job over Path the way every mode does: the message of an error of the program's family (or
// any standard exception) becomes Error, and what the job logs on its thread is dropped unless the
// job collects it.
TJobResult RunGuarded(const TFileJob& Job, const QString& Path);

// The text the window's error box shows for an error: the message of the program's errors, the
// description of any other standard exception.
QString ExceptionText(const std::exception_ptr& Error);
