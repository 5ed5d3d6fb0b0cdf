#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

TTestDir::TTestDir() {
  if (!FDir.isValid()) throw std::runtime_error("cannot create a temporary folder");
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
