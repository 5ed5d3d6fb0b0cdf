#pragma once
// The command as a user runs it: the program started as a process without a display of any kind in
// its environment, its exit code and both of its streams.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct TProgramRun {
  int Status = -1;
  QByteArray Out, Err;
};

// A program that does not end normally within five minutes fails the test and gives Status -1.
inline TProgramRun RunKurvix(const QStringList& args, const QString& workDir,
                             const QString& program = QStringLiteral(KURVIX_PROGRAM)) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(workDir);
  p.start(program, args);
  TProgramRun r;
  if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "the program did not end normally: " << p.errorString().toStdString();
    return r;
  }
  r.Status = p.exitCode();
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  return r;
}
