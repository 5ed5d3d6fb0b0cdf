/*
 * Gives tests a temporary folder that is emptied when its TTestDir goes out of scope, and finds
 * and reads the shared recordings. Failures to create the folder or write a file throw, so a test
 * does not go on without its input, whereas ReadAll answers a failed open with an empty array.
 */
#include "TestFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

TTestDir::TTestDir() {
  if (!FDir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

namespace {
// Removes a folder's contents by their bytes: the toolkit's own removal reads names as UTF-8 and
// cannot remove those that are not.
void RemoveContents(const QByteArray& folder) {
  DIR* d = ::opendir(folder.constData());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    const QByteArray path = folder + '/' + e->d_name;
    struct stat st {};
    // lstat does not follow links: a link to a folder is unlinked itself, and the folder it points
    // to keeps its contents.
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
      ::chmod(path.constData(), 0755);
      // rmdir removes only empty folders, so the contents go first.
      RemoveContents(path);
      ::rmdir(path.constData());
    } else {
      ::unlink(path.constData());
    }
  }
  ::closedir(d);
}
}  // namespace

// Runs before FDir's own destructor, which then has only the emptied folder to remove. The mode is
// restored first because a test may have taken its permissions away.
TTestDir::~TTestDir() {
  ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
  RemoveContents(QFile::encodeName(FDir.path()));
}

QString TTestDir::Path(const QString& name) const {
  return FDir.filePath(name);
}

QString TTestDir::Write(const QString& name, const QByteArray& bytes) const {
  const QString p = Path(name);
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write test file");
  return p;
}

QString SharedDataFolder() {
  const char* env = std::getenv("KURVIX_SHARED_DATA");
  return QDir::cleanPath(env ? QString::fromLocal8Bit(env) : QStringLiteral(KURVIX_SHARED_DATA));
}

QString SharedData(const QString& name) {
  return QDir(SharedDataFolder()).filePath(name);
}

bool HaveSharedData() {
  return QFileInfo(SharedDataFolder()).isDir();
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
