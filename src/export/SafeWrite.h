#pragma once
// Writing a file so that a failure never leaves a half-written file where a good one was: the bytes go
// to a temporary file beside the target, which takes the target's name only once everything is
// written and flushed. Until then an existing file of that name stays as it was; on any failure the
// temporary file is removed.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

class QSaveFile;

class TSafeFileWriter {
 public:
  // Nothing is created until the first write (or Open).
  explicit TSafeFileWriter(QString FileName);
  ~TSafeFileWriter();  // removes the temporary file unless Commit succeeded
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  const QString& FileName() const { return FFileName; }
  bool IsOpen() const;

  // Creates the temporary file. A target that exists but may not be written, a folder that does not
  // exist or may not be written, or a target that is a folder raise EFCreateError with the path and
  // the system's reason.
  void Open();
  // Appends bytes, opening first when needed; a failure raises EWriteError.
  void Write(const char* Data, qint64 Size);
  void Write(const QByteArray& Bytes) { Write(Bytes.constData(), Bytes.size()); }
  // The open temporary file, for encoders that write themselves; opens first when needed. Commit
  // refuses a file whose writes failed.
  QIODevice& Device();
  // For an encoder that failed on Device: raises EWriteError with the file's own error when it has
  // one, else with the encoder's reason.
  [[noreturn]] void RaiseDeviceError(const QString& EncoderReason) const;
  // Flushes the temporary file to disk and renames it over the target (opening first, so that an
  // empty file is still written). A failure raises EWriteError and leaves the target as it was.
  void Commit();

 private:
  [[noreturn]] void RaiseWriteError(const QString& Reason) const;

  QString FFileName;
  std::unique_ptr<QSaveFile> FFile;
};

// Writes `Bytes` as the whole content of `FileName`, replacing an existing file only on success.
void SafeWriteFile(const QString& FileName, const QByteArray& Bytes);
