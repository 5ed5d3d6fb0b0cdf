#pragma once
// Temporary files for tests, and the place of the real recordings.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TTestDir {
 public:
  TTestDir();
  QString Path(const QString& name) const;
  // Writes `bytes` to `name` in this folder and returns the full path.
  QString Write(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir FDir;
};

// ../shared/data beside the checkout (or $KURVIX_SHARED_DATA), with `name` appended.
QString SharedData(const QString& name);
QByteArray ReadAll(const QString& path);
