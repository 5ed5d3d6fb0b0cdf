#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "platform/Logger.h"

namespace {

const QString& FuzzFile() {
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/kurvix-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/kurvix-fuzz-XXXXXX"));
  static const QString path = dir.filePath(QStringLiteral("input.wfm"));
  return path;
}

}  // namespace

const QString& WriteFuzzInput(const uint8_t* Data, size_t Size) {
  const QString& path = FuzzFile();
  // One descriptor for the whole run, the file rewritten in place and cut to the input's length:
  // no open and close per input, and the memory file system keeps the pages it already has.
  static const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < Size;) {
    const ssize_t n = ::pwrite(fd, Data + done, Size - done, off_t(done));
    if (n <= 0) std::abort();
    done += size_t(n);
  }
  if (::ftruncate(fd, off_t(Size)) != 0) std::abort();
  return path;
}

void InitFuzzTarget(char* Program, bool Pictures) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char* argv[] = {Program, nullptr};
  // Never destroyed: the fuzzer ends the process with exit(), after which the toolkit's own statics
  // may already be gone.
  static QCoreApplication* app =
      Pictures ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv);
  (void)app;
  SetLogSink([](const QString&) {});
}
