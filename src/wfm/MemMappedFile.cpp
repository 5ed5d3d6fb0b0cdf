/*
 * Opens a regular file whose size fits 32 bits, maps it whole, and reports reads that cannot be
 * honoured. The length mapped by Open is the reference that later checks compare with the
 * descriptor's current size.
 */
#include "MemMappedFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Errors.h"

TMemoryMappedFile::~TMemoryMappedFile() {
  TMemoryMappedFile::Close();
}

void TMemoryMappedFile::Open(const QString& AFileName) {
  TGenericFile::Open(AFileName);
  FMappedName = AFileName;
  struct stat st = {};
  // A throw from here on leaves the descriptor open; Close, the destructor or the next Open
  // releases it.
  if (fstat(FhFile, &st) != 0) throw EFOpenError(AFileName, SysErrorMessage(errno));
  if (!S_ISREG(st.st_mode)) throw EFOpenError(AFileName, QStringLiteral("Not a regular file."));
  // Offsets are 32-bit: a file of 4 GiB or more cannot be read whole, so it is refused instead of
  // being mapped in part.
  if (static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFull)
    throw EFOpenError(AFileName,
                      QStringLiteral("The file holds %1 bytes; files are read up to 4294967295 bytes "
                                     "(offsets are 32-bit).")
                          .arg(qulonglong(st.st_size)));
  FRegion.Map(FhFile, static_cast<size_t>(st.st_size), AFileName);
}

void TMemoryMappedFile::CheckUnchanged() const {
  CheckIntact();
  if (LengthChanged()) RaiseFileChanged();
}

bool TMemoryMappedFile::LengthChanged() const {
  struct stat st = {};
  if (FhFile < 0) return false;
  // Any difference counts, growth included, and so does a failing fstat.
  return fstat(FhFile, &st) != 0 || static_cast<unsigned long long>(st.st_size) != FRegion.Length();
}

void TMemoryMappedFile::Close() {
  // FMappedName survives this, so later errors can still name the file.
  FRegion.Unmap();
  TGenericFile::Close();
}

void TMemoryMappedFile::RaiseIntOverflow() const {
  CheckIntact();
  ::RaiseIntOverflow();
}

void TMemoryMappedFile::RaiseReadBeyondEnd(uint32_t Offset, uint32_t Width) const {
  // A lost page takes precedence over the bad offset. Otherwise, 4 bytes at offset 10 of a 12-byte
  // file end at 14 and are reported with those numbers.
  CheckIntact();
  throw EReadError(QStringLiteral("Read beyond the end of file \"%1\": %2 at offset %3, file size %4.")
                       .arg(FMappedName)
                       .arg(Width == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(Width))
                       .arg(Offset)
                       .arg(FRegion.Length()));
}

void TMemoryMappedFile::RaiseFileChanged() const {
  throw EReadError(
      QStringLiteral(
          "The file \"%1\" can no longer be read: it was shortened or became unreadable while open.")
          .arg(FMappedName));
}
