#include "SafeWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "Errors.h"
#include "FileNames.h"

namespace {

// The temporary names of unfinished writes, for the signal handler: fixed slots, so that it needs
// neither locks nor allocation. A slot is claimed (1), filled, then published (2).
struct TTemporarySlot {
  std::atomic<int> State{0};
  char Path[4096];
};
std::array<TTemporarySlot, 64> gTemporaries;
// Tests of the program as a process reach the named temporaries through the environment.
std::atomic<bool> gNamedOnly{std::getenv("KURVIX_TEST_NAMED_TEMPORARIES") != nullptr};
thread_local bool tNoReplace = false;

std::function<void(const QString&)>& BeforeFinalStep() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// The test seam for a process: blocks until whoever opened the FIFO for writing closes it.
void WaitAtCommitForTesting() {
  static const char* const fifo = std::getenv("KURVIX_TEST_COMMIT_WAIT");
  if (!fifo) return;
  const int fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
  ::close(fd);
}

// Gives From the name To unless something holds To already (EEXIST). Where the file system has no
// exclusive rename, a hard link (which never replaces) and the removal of the old name do the same.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
}

extern "C" void RemoveTemporariesAndExit(int sig) {
  for (TTemporarySlot& slot : gTemporaries)
    if (slot.State.load(std::memory_order_acquire) == 2) ::unlink(slot.Path);
  ::_exit(128 + sig);
}

int Publish(const QByteArray& path) {
  if (path.size() >= qsizetype(sizeof(TTemporarySlot::Path))) return -1;
  for (size_t i = 0; i < gTemporaries.size(); ++i) {
    int expected = 0;
    if (!gTemporaries[i].State.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gTemporaries[i].Path, path.constData(), size_t(path.size()) + 1);
    gTemporaries[i].State.store(2, std::memory_order_release);
    return int(i);
  }
  return -1;  // more unfinished writes than slots: that one is not cleaned up by a signal
}

void Withdraw(int& slot) {
  if (slot < 0) return;
  gTemporaries[size_t(slot)].State.store(0, std::memory_order_release);
  slot = -1;
}

mode_t CurrentUmask() {
  // umask() can only be read by setting it, which would race with other threads creating files.
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        found = true;
        break;
      }
    std::fclose(f);
    if (found) return mode_t(mask);
  }
  return 022;
}

QString Sentence(int err) {
  return SysErrorMessage(err);
}

// The name of the temporary file for a target: its name plus ".XXXXXX", the name cut so that the
// whole stays within the folder's limit on one name.
QByteArray TemporaryTemplate(const QByteArray& nativeFolder, const QByteArray& nativeName) {
  long limit = ::pathconf(nativeFolder.constData(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  QByteArray base = nativeName;
  if (base.size() + 7 > limit) base.truncate(limit - 7);
  QByteArray t = nativeFolder;
  if (!t.endsWith('/')) t += '/';
  return t + base + ".XXXXXX";
}

}  // namespace

void RemoveTemporariesOnInterrupt() {
  static std::atomic<bool> installed{false};
  bool expected = false;
  if (!installed.compare_exchange_strong(expected, true)) return;
  struct sigaction sa = {};
  sa.sa_handler = &RemoveTemporariesAndExit;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old = {};
    // A signal the caller's parent told us to ignore stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

void TSafeFileWriter::SetNamedTemporariesForTesting(bool Named) {
  gNamedOnly.store(Named);
}

void TSafeFileWriter::SetBeforeFinalStepForTesting(std::function<void(const QString&)> Hook) {
  BeforeFinalStep() = std::move(Hook);
}

TNoReplaceScope::TNoReplaceScope(bool NoReplace) : FOuter(tNoReplace) {
  tNoReplace = FOuter || NoReplace;
}

TNoReplaceScope::~TNoReplaceScope() {
  tNoReplace = FOuter;
}

TSafeFileWriter::TSafeFileWriter(QString FileName) : FFileName(std::move(FileName)), FNoReplace(tNoReplace) {}

TSafeFileWriter::~TSafeFileWriter() {
  Discard();
}

void TSafeFileWriter::Discard() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FNativeTemp.isEmpty()) ::unlink(FNativeTemp.constData());
  FNativeTemp.clear();
  Withdraw(FSlot);
}

void TSafeFileWriter::Open() {
  if (IsOpen()) return;
  FNativeTarget = EncodeFileName(FFileName);
  if (FNativeTarget.isEmpty()) RaiseCreateError(ENOENT);
  FMode = 0666 & ~CurrentUmask();
  struct stat st {};
  if (::lstat(FNativeTarget.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) RaiseCreateError(EISDIR);
    if (S_ISREG(st.st_mode)) {
      // Renaming over a file needs only the folder's permission; a file the user protected against
      // writing must stay protected, as it would be with a plain create-and-truncate.
      if (::access(FNativeTarget.constData(), W_OK) != 0) RaiseCreateError(errno);
      FMode = st.st_mode & 07777;
    } else if (!S_ISLNK(st.st_mode)) {
      // A pipe or a device is not replaced by a file behind its owner's back.
      FLastReason = QStringLiteral("Not a regular file.");
      throw EFCreateError(FFileName, FLastReason);
    }
  }
  const QByteArray folder = EncodeFileName(FolderOf(AbsoluteFileName(FFileName)));
  if (::access(folder.constData(), W_OK | X_OK) != 0) RaiseCreateError(errno);

  if (!gNamedOnly.load()) {
    FFd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, FMode);
    if (FFd >= 0) {
      FAnonymous = true;
      ::fchmod(FFd, FMode);
      return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) RaiseCreateError(errno);
  }
  const QByteArray pattern = TemporaryTemplate(folder, EncodeFileName(NameOf(FFileName)));
  const int err = CreateTemporaryName(pattern, [this](const QByteArray& name) {
    FFd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return FFd >= 0;
  });
  if (err) RaiseCreateError(err);
  FAnonymous = false;
  ::fchmod(FFd, FMode);
}

int TSafeFileWriter::CreateTemporaryName(const QByteArray& Pattern,
                                         const std::function<bool(const QByteArray&)>& Create) {
  // The name is published before the file is made: the signal handler runs on whichever thread the
  // signal reaches, so no mask on this one could keep it from falling between the two. A name
  // published but not made is unlinked harmlessly; one taken by another file is withdrawn at once.
  static thread_local std::mt19937 random(std::random_device{}());
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = Pattern;
    for (qsizetype k = name.size() - 6; k < name.size(); ++k) name[k] = letters[random() % 62];
    FSlot = Publish(name);
    if (Create(name)) {
      FNativeTemp = name;
      return 0;
    }
    const int err = errno;
    Withdraw(FSlot);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

void TSafeFileWriter::Write(const char* Data, qint64 Size) {
  Open();
  qint64 done = 0;
  while (done < Size) {
    const ssize_t n = ::write(FFd, Data + done, size_t(Size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseWriteError(errno);
    }
    if (n == 0) RaiseWriteError(ENOSPC);
    done += n;
  }
}

void TSafeFileWriter::Commit() {
  Open();
  if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS) RaiseWriteError(errno);
  const QByteArray folder = EncodeFileName(FolderOf(AbsoluteFileName(FFileName)));
  if (FAnonymous) {
    // The nameless file gets a temporary name first: link() cannot replace an existing file, and
    // rename() then swaps it in in one step.
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(FFd);
    const QByteArray pattern = TemporaryTemplate(folder, EncodeFileName(NameOf(FFileName)));
    const int err = CreateTemporaryName(pattern, [&](const QByteArray& name) {
      int rc = ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
      if (rc != 0 && errno == ENOENT) rc = ::linkat(FFd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
      return rc == 0;
    });
    if (err) RaiseWriteError(err);
  }
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0 && errno != EINTR) RaiseWriteError(errno);
  if (BeforeFinalStep()) BeforeFinalStep()(FFileName);
  WaitAtCommitForTesting();
  if (FNoReplace) {
    const int err = RenameNoReplace(FNativeTemp.constData(), FNativeTarget.constData());
    if (err == EEXIST) RaiseError(QStringLiteral("A file of that name exists now; it was not replaced."));
    if (err) RaiseWriteError(err);
  } else if (::rename(FNativeTemp.constData(), FNativeTarget.constData()) != 0) {
    RaiseWriteError(errno);
  }
  FNativeTemp.clear();
  Withdraw(FSlot);
}

void TSafeFileWriter::RaiseError(const QString& Reason) {
  FLastReason = Reason.isEmpty() ? QStringLiteral("Unknown error.") : Reason;
  if (!FLastReason.endsWith(QLatin1Char('.'))) FLastReason += QLatin1Char('.');
  Discard();
  throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, FLastReason));
}

void TSafeFileWriter::RaiseWriteError(int Errno) {
  RaiseError(Sentence(Errno));
}

void TSafeFileWriter::RaiseCreateError(int Errno) {
  FLastReason = Sentence(Errno);
  Discard();
  throw EFCreateError(FFileName, FLastReason);
}

void SafeWriteFile(const QString& FileName, const QByteArray& Bytes) {
  TSafeFileWriter w(FileName);
  w.Write(Bytes);
  w.Commit();
}
