#pragma once
// Shared by the export tests: recordings opened from temporary folders, the captured log and the
// decimal separator set for one test.
#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/Format.h"
#include "platform/Logger.h"
#include "support/SeparatorScope.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

// Collects every logged line while it lives.
class TLogCapture {
 public:
  TLogCapture() : FOld(SetLogSink([this](const QString& s) { Lines << s; })) {}
  ~TLogCapture() { SetLogSink(std::move(FOld)); }
  QStringList Lines;

 private:
  TLogSink FOld;
};

// Writes `bytes` as `name` in `dir` and opens a reader on it.
inline std::unique_ptr<TRigolWFMFile> OpenRecording(const TTestDir& dir, const QString& name,
                                                    const QByteArray& bytes) {
  auto f = std::make_unique<TRigolWFMFile>();
  f->Open(dir.Write(name, bytes));
  return f;
}

// The names in a folder, sorted, hidden ones included (a left-over temporary file would show).
inline QStringList FolderEntries(const QString& path) {
  return QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Splits a CSV text at CR LF; the text must end with CR LF.
inline QStringList CsvLines(const QByteArray& text) {
  QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}
