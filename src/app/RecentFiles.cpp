/*
 * Works on the recent list as a plain value: each function takes a list or a settings object and
 * returns or writes the result, with no state kept between calls. Reading and writing both build
 * their keys with KeyOf, so they agree on the names.
 */
#include "RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/Format.h"
#include "platform/IniFile.h"

namespace {

const QString kSection = QStringLiteral("Recent");

QString KeyOf(int Index) {
  return QStringLiteral("File") + QString::number(Index + 1);
}

}  // namespace

QStringList ReadRecentFiles(const TMemIniFile& Ini) {
  QStringList list;
  for (int i = 0; i < kMaxRecentFiles; ++i) {
    const QString path = Ini.ReadString(kSection, KeyOf(i), QString());
    if (!path.isEmpty() && !list.contains(path)) list << path;
  }
  return list;
}

void WriteRecentFiles(TMemIniFile& Ini, const QStringList& List) {
  const int count = static_cast<int>(std::min<qsizetype>(List.size(), kMaxRecentFiles));
  for (int i = 0; i < count; ++i) Ini.WriteString(kSection, KeyOf(i), List[i]);
  // With 3 entries, File1 to File3 are written and File4 to File10 deleted; otherwise a list that
  // got shorter would bring old paths back on the next read.
  for (int i = count; i < kMaxRecentFiles; ++i) Ini.DeleteKey(kSection, KeyOf(i));
}

QStringList WithRecentFile(QStringList List, const QString& Path) {
  // Comes before the prepend, or the new entry would be removed as well.
  List.removeAll(Path);
  List.prepend(Path);
  while (List.size() > kMaxRecentFiles) List.removeLast();
  return List;
}

QString RecentFileCaption(int Index, const QString& Path) {
  QString shown = Path;
  // A menu text takes a single & as a mnemonic mark, so a&b.wfm goes in as a&&b.wfm.
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  // Entries 1 to 9 get their digit as mnemonic, the tenth 0, as menus of recent files do.
  return Format(QStringLiteral("&%d %s"), {(Index + 1) % 10, shown});
}

QString MissingRecentFileHint(const QString& Path) {
  return Path + QStringLiteral(" no longer exists; choose it to take it off the list");
}

QString RecentFolder(const QStringList& List) {
  for (const QString& path : List) {
    const QFileInfo info(path);
    // Only the folder has to exist: a deleted file still leads to where it was.
    if (info.dir().exists()) return info.absolutePath();
  }
  return QString();
}
