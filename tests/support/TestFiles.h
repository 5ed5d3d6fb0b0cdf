#pragma once
// Temporary files for tests, and the place of the real recordings.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TTestDir {
 public:
  TTestDir();
  ~TTestDir();
  QString Path(const QString& name) const;
  // Writes `bytes` to `name` in this folder and returns the full path.
  QString Write(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir FDir;
};

// The folder of the real recordings: ../shared/data beside the checkout, or $KURVIX_SHARED_DATA.
QString SharedDataFolder();
// SharedDataFolder() with `name` appended.
QString SharedData(const QString& name);
// True when SharedDataFolder() is there. A clone on its own has no such folder: the tests that read
// the real recordings then skip (SKIP_WITHOUT_SHARED_DATA) and every other test runs.
bool HaveSharedData();

// Ends the running test as skipped, naming the folder looked in, when the real recordings are not
// there. Only in the body of a test (GTEST_SKIP returns from the function it is in).
#define SKIP_WITHOUT_SHARED_DATA()                                                                        \
  do {                                                                                                    \
    if (!HaveSharedData())                                                                                \
      GTEST_SKIP() << "The real recordings are not there: no folder " << SharedDataFolder().toStdString() \
                   << " (set KURVIX_SHARED_DATA to use another).";                                        \
  } while (false)
QByteArray ReadAll(const QString& path);
