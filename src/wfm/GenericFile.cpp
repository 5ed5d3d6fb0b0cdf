#include "GenericFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/FileNames.h"

TGenericFile::~TGenericFile() {
  TGenericFile::Close();
}

void TGenericFile::Open(const QString& AFileName) {
  if (FhFile >= 0) ::close(FhFile);  // a second Open must not leak the first descriptor
  FhFile = -1;
  FFileName = AFileName;
  const QByteArray native = EncodeFileName(AFileName);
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

bool TGenericFile::IsFileAt(const QString& Path) const {
  struct stat mine {
  }, there{};
  if (FhFile < 0 || ::fstat(FhFile, &mine) != 0) return false;
  if (::lstat(EncodeFileName(Path).constData(), &there) != 0) return false;
  return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}
