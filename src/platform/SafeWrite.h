#pragma once
// Writing a file so that a failure never leaves a half-written file where a good one was: the bytes go
// to a temporary file in the target's folder, which takes the target's name only once everything is
// written and flushed. Until then an existing file of that name stays as it was; on any failure,
// and on SIGINT or SIGTERM, the temporary file is removed.
//
// The temporary file has no name at all where the file system allows it (O_TMPFILE), so not even a
// crash leaves it behind; elsewhere it is named after the target plus ".XXXXXX", shortened so that
// the name stays within the folder's limit.
//
// The finished file replaces whatever is at the target's name, without following it: a symbolic
// link planted there is replaced itself, its target is never written. A writer told not to replace
// (SetNoReplace, or made on a thread inside a TNoReplaceScope) takes the name in a step that fails
// when anything is there, even a file that appeared after the writer opened: that file is kept.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>

class TSafeFileWriter {
 public:
  // Nothing is created until the first write (or Open).
  explicit TSafeFileWriter(QString FileName);
  ~TSafeFileWriter();  // removes the temporary file unless Commit succeeded
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  const QString& FileName() const { return FFileName; }
  bool IsOpen() const { return FFd >= 0; }
  // With NoReplace, Commit refuses to take a name that anything holds. Made on a thread inside a
  // TNoReplaceScope, a writer starts with it set.
  void SetNoReplace(bool NoReplace) { FNoReplace = NoReplace; }
  bool NoReplace() const { return FNoReplace; }

  // Creates the temporary file. A target that exists but may not be written, a folder that does not
  // exist or may not be written, or a target that is a folder raise EFCreateError with the path and
  // the system's reason.
  void Open();
  // Appends bytes, opening first when needed; a failure raises EWriteError with the system's reason.
  void Write(const char* Data, qint64 Size);
  void Write(const QByteArray& Bytes) { Write(Bytes.constData(), Bytes.size()); }
  // Flushes the temporary file to disk and renames it over the target (opening first, so that an
  // empty file is still written). A failure raises EWriteError and leaves the target as it was;
  // with NoReplace, so does a target that exists at that moment.
  void Commit();
  // For a caller whose own step failed (an encoder): raises EWriteError naming the file, with Reason.
  [[noreturn]] void RaiseError(const QString& Reason);
  // The reason of the last failure, as a sentence.
  const QString& LastReason() const { return FLastReason; }

  // Named temporaries always, as on file systems without O_TMPFILE: for tests (a process under test
  // gets them with KURVIX_TEST_NAMED_TEMPORARIES set in its environment).
  static void SetNamedTemporariesForTesting(bool Named);
  // Called with the target's name just before the last step of Commit: for tests that make a file
  // appear at the name while the export runs. A process under test waits there, with
  // KURVIX_TEST_COMMIT_WAIT naming a FIFO, until the test has written to it and closed it.
  static void SetBeforeFinalStepForTesting(std::function<void(const QString&)> Hook);

 private:
  [[noreturn]] void RaiseWriteError(int Errno);
  [[noreturn]] void RaiseCreateError(int Errno);
  void Discard();
  // Makes a file of a new name from Pattern (its last six characters replaced) with Create,
  // published for the signal handler first. Returns 0, or the errno of the failure.
  int CreateTemporaryName(const QByteArray& Pattern, const std::function<bool(const QByteArray&)>& Create);

  QString FFileName;
  QByteArray FNativeTarget;
  QByteArray FNativeTemp;  // empty while the temporary file has no name
  int FFd = -1;
  int FSlot = -1;  // its place in the table the signal handler cleans up
  bool FAnonymous = false;
  bool FNoReplace = false;
  mode_t FMode = 0;
  QString FLastReason;
};

// While one lives, the writers made on its thread never replace a file (the command line's -n).
class TNoReplaceScope {
 public:
  explicit TNoReplaceScope(bool NoReplace = true);
  ~TNoReplaceScope();
  TNoReplaceScope(const TNoReplaceScope&) = delete;
  TNoReplaceScope& operator=(const TNoReplaceScope&) = delete;

 private:
  bool FOuter;
};

// Writes `Bytes` as the whole content of `FileName`, replacing an existing file only on success.
void SafeWriteFile(const QString& FileName, const QByteArray& Bytes);

// SIGINT and SIGTERM remove the temporary files of unfinished writes and end the process with
// status 128 + the signal's number (130, 143). Installed once; the command line and the window call
// it at start.
void RemoveTemporariesOnInterrupt();
