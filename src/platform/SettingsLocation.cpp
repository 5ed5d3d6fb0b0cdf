/*
 * Turns a program's path into the path of its settings file. ChooseSettingsFile decides purely
 * from its arguments, and SettingsFileFor supplies the real folders and file system tests.
 * Choosing creates nothing on disk, so MakeSettingsFolder has to run before a first write to a
 * missing folder.
 */
#include "SettingsLocation.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "FileNames.h"

namespace {

// Expects folder already cleaned, since only top is cleaned here.
bool IsAtOrBelow(const QString& folder, const QString& top) {
  const QString t = QDir::cleanPath(top);
  // An empty top would otherwise become "/" below and match every absolute path.
  if (t.isEmpty()) return false;
  if (t == QStringLiteral("/")) return true;
  // The added slash compares whole names: /usr/bin lies below /usr, /usrlocal does not.
  return folder == t || folder.startsWith(t + QLatin1Char('/'));
}

}  // namespace

QString SettingsFileBeside(const QString& ExePath) {
  const QFileInfo exe(ExePath);
  // Only the last suffix is dropped: "Kurvix-2.01" gives "Kurvix-2.ini".
  return exe.dir().filePath(exe.completeBaseName() + QStringLiteral(".ini"));
}

QString ChooseSettingsFile(const TSettingsPlaces& Places, const TPathTest& FileExists,
                           const TPathTest& FolderWritable) {
  const QString beside = SettingsFileBeside(Places.ExePath);
  // Tested before the installed folders, so a file already there is chosen even under /usr.
  if (FileExists(beside)) return beside;
  const QString folder = QDir::cleanPath(QFileInfo(Places.ExePath).absolutePath());
  bool installed = false;
  for (const QString& top : Places.InstalledFolders) installed = installed || IsAtOrBelow(folder, top);
  if (!installed && FolderWritable(folder)) return beside;
  return QDir(Places.UserFolder).filePath(QString::fromLatin1(kUserSettingsFileName));
}

QString UserSettingsFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("Kurvix"));
}

QStringList InstalledProgramFolders() {
  QStringList folders{QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin")};
#ifdef KURVIX_INSTALL_BINDIR
  folders << QStringLiteral(KURVIX_INSTALL_BINDIR);
#endif
  return folders;
}

QString SettingsFileFor(const QString& ExePath) {
  return ChooseSettingsFile(
      TSettingsPlaces{ExePath, UserSettingsFolder(), InstalledProgramFolders()},
      [](const QString& path) { return QFileInfo::exists(path); },
      // access(2) asks for this process's rights, with its groups and the folder's ACL.
      [](const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; });
}

void MakeSettingsFolder(const QString& SettingsFile) {
  QDir().mkpath(QFileInfo(SettingsFile).absolutePath());
}

QString StartedProgramPath() {
  const QByteArray started = qgetenv("KURVIX_PROGRAM");
  // Unset and empty both fall back to the running executable.
  if (!started.isEmpty()) return DecodeFileName(started);
  return QCoreApplication::applicationFilePath();
}

QString SettingsFileOfStartedProgram() {
  return SettingsFileFor(StartedProgramPath());
}
