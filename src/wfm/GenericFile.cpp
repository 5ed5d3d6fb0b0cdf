#include "GenericFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SysUtils.h"

TGenericFile::~TGenericFile() { TGenericFile::Close(); }

void TGenericFile::Open(const QString& AFileName) {
  FFileName = AFileName;
  const QByteArray native = AFileName.toLocal8Bit();
  // An empty name never opens anything; O_CLOEXEC keeps the descriptor out of child processes.
  FhFile = native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC);
  if (FhFile < 0) throw EFOpenError(AFileName, SysErrorMessage(native.isEmpty() ? ENOENT : errno));
}

void TGenericFile::Close() {
  if (FhFile >= 0) ::close(FhFile);
  FhFile = -1;
  FFileName.clear();
}
