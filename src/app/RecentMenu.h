#pragma once
// File › Open Recent: the files opened last, newest first (RecentFiles.h), kept in the settings'
// section "Recent", which is written only once the list has changed in a session. The list takes
// only names the settings file can hold as themselves.
#include <QObject>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TMemIniFile;

class TRecentMenu : public QObject {
  Q_OBJECT

 public:
  // The menu goes into File before Before. Settings is the settings object the names must fit in;
  // while there is none, any name does.
  TRecentMenu(QWidget* Window, QMenu* File, QAction* Before, std::function<const TMemIniFile*()> Settings);

  QMenu* itmOpenRecent = nullptr;
  // The last item of the menu, made each time the menu is filled.
  QAction* itmClearRecent = nullptr;

  const QStringList& Files() const { return FFiles; }
  // Where the open dialog starts: the folder of the newest listed file whose folder is still there.
  QString Folder() const;
  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

  // A file was opened (its absolute path): it goes first.
  void Note(const QString& Path);
  // A listed file chosen: opened, or, when it is gone, taken off the list with a message saying so.
  void Open(const QString& Path);
  // Clear Recent Files.
  void Clear();

 Q_SIGNALS:
  void openRequested(const QStringList& Names);

 private:
  void Fill();

  std::function<const TMemIniFile*()> FSettings;
  QStringList FFiles;
  bool FChanged = false;
};
