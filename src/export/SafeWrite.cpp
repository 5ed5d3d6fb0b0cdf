#include "SafeWrite.h"

#include <unistd.h>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

#include "platform/SysUtils.h"

namespace {

// Qt's texts come without the closing full stop that the system's messages carry elsewhere.
QString AsSentence(QString s) {
  if (s.isEmpty()) s = QStringLiteral("Unknown error");
  if (!s.endsWith(QLatin1Char('.'))) s += QLatin1Char('.');
  return s;
}

}  // namespace

TSafeFileWriter::TSafeFileWriter(QString FileName) : FFileName(std::move(FileName)) {}

TSafeFileWriter::~TSafeFileWriter() = default;  // QSaveFile discards an uncommitted temporary file

bool TSafeFileWriter::IsOpen() const {
  return FFile && FFile->isOpen();
}

void TSafeFileWriter::Open() {
  if (IsOpen()) return;
  const QByteArray native = QFile::encodeName(FFileName);
  // Renaming over a file needs only the folder's permission; a file the user protected against
  // writing must stay protected, as it would be with a plain create-and-truncate.
  if (::access(native.constData(), F_OK) == 0 && ::access(native.constData(), W_OK) != 0)
    throw EFCreateError(FFileName, SysErrorMessage(errno));
  const QString dir = QFileInfo(FFileName).absolutePath();
  const QByteArray nativeDir = QFile::encodeName(dir);
  if (::access(nativeDir.constData(), W_OK | X_OK) != 0)
    throw EFCreateError(FFileName, SysErrorMessage(errno));

  auto file = std::make_unique<QSaveFile>(FFileName);
  // Never fall back to writing the target in place: that is the half-written file this avoids.
  file->setDirectWriteFallback(false);
  if (!file->open(QIODevice::WriteOnly)) throw EFCreateError(FFileName, AsSentence(file->errorString()));
  FFile = std::move(file);
}

void TSafeFileWriter::Write(const char* Data, qint64 Size) {
  Open();
  qint64 done = 0;
  while (done < Size) {
    const qint64 n = FFile->write(Data + done, Size - done);
    if (n <= 0) RaiseWriteError(FFile->errorString());
    done += n;
  }
}

QIODevice& TSafeFileWriter::Device() {
  Open();
  return *FFile;
}

void TSafeFileWriter::RaiseDeviceError(const QString& EncoderReason) const {
  if (FFile && FFile->error() != QFileDevice::NoError) RaiseWriteError(FFile->errorString());
  RaiseWriteError(EncoderReason);
}

void TSafeFileWriter::Commit() {
  Open();
  if (FFile->error() != QFileDevice::NoError) RaiseWriteError(FFile->errorString());
  if (!FFile->commit()) RaiseWriteError(FFile->errorString());
}

void TSafeFileWriter::RaiseWriteError(const QString& Reason) const {
  throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, AsSentence(Reason)));
}

void SafeWriteFile(const QString& FileName, const QByteArray& Bytes) {
  TSafeFileWriter w(FileName);
  w.Write(Bytes);
  w.Commit();
}
