#include "GenericFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "platform/SysUtils.h"

TGenericFile::~TGenericFile() {
  TGenericFile::Close();
}

void TGenericFile::Open(const QString& AFileName) {
  if (FhFile >= 0) ::close(FhFile);  // a second Open must not leak the first descriptor
  FhFile = -1;
  FFileName = AFileName;
  const QByteArray native = QFile::encodeName(AFileName);
  // An empty name never opens anything; O_CLOEXEC keeps the descriptor out of child processes, and
  // O_NONBLOCK keeps a named pipe from blocking the window until a writer appears (it is refused
  // later as not a regular file; regular files ignore the flag).
  FhFile = native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (FhFile < 0) throw EFOpenError(AFileName, SysErrorMessage(native.isEmpty() ? ENOENT : errno));
}

void TGenericFile::Close() {
  if (FhFile >= 0) ::close(FhFile);
  FhFile = -1;
  FFileName.clear();
}
