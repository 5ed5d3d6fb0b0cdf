#include "FuzzSupport.h"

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
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) std::abort();
  if (Size && std::fwrite(Data, 1, Size, f) != Size) std::abort();
  std::fclose(f);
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
