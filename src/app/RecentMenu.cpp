#include "RecentMenu.h"

#include <QAction>
#include <QFont>
#include <QMenu>

#include "RecentFiles.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "widgets/Dialogs.h"

TRecentMenu::TRecentMenu(QWidget* Window, QMenu* File, QAction* Before,
                         std::function<const TMemIniFile*()> Settings)
    : FSettings(std::move(Settings)) {
  itmOpenRecent = new QMenu(QStringLiteral("Open &Recent"), Window);
  itmOpenRecent->setObjectName(QStringLiteral("itmOpenRecent"));
  File->insertMenu(Before, itmOpenRecent);
  connect(itmOpenRecent, &QMenu::aboutToShow, this, &TRecentMenu::Fill);
}

QString TRecentMenu::Folder() const {
  return RecentFolder(FFiles);
}

void TRecentMenu::Load(const TMemIniFile& Ini) {
  FFiles = ReadRecentFiles(Ini);
}

void TRecentMenu::Save(TMemIniFile& Ini) const {
  if (FChanged) WriteRecentFiles(Ini, FFiles);
}

void TRecentMenu::Note(const QString& Path) {
  // A name the settings file cannot hold as one line of its own (a line break, bytes that are not
  // text) would come back as another name, or as settings of its own: such a file is not listed.
  if (const TMemIniFile* ini = FSettings(); ini && !ini->CanStoreValue(Path)) return;
  FFiles = WithRecentFile(FFiles, Path);
  FChanged = true;
}

void TRecentMenu::Open(const QString& Path) {
  if (!IsRegularFile(Path)) {
    FFiles.removeAll(Path);
    FChanged = true;
    ShowMessage(QStringLiteral("The file ") + Path +
                QStringLiteral(" no longer exists. It has been removed from the recent files."));
    return;
  }
  Q_EMIT openRequested({Path});
}

void TRecentMenu::Clear() {
  if (FFiles.isEmpty()) return;
  FFiles.clear();
  FChanged = true;
}

void TRecentMenu::Fill() {
  itmOpenRecent->clear();
  const QStringList list = FFiles;
  if (list.isEmpty()) itmOpenRecent->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
  for (int i = 0; i < list.size(); ++i) {
    const QString& path = list[i];
    QAction* a = itmOpenRecent->addAction(RecentFileCaption(i, path));
    a->setStatusTip(path);
    if (!IsRegularFile(path)) {
      // A file that is gone stays choosable, so that choosing it takes it off the list; it is shown
      // in italics and says so.
      QFont italic = a->font();
      italic.setItalic(true);
      a->setFont(italic);
      a->setStatusTip(MissingRecentFileHint(path));
    }
    connect(a, &QAction::triggered, this, [this, path] { Open(path); });
  }
  itmOpenRecent->addSeparator();
  itmClearRecent = itmOpenRecent->addAction(QStringLiteral("Clear Recent Files"));
  itmClearRecent->setObjectName(QStringLiteral("itmClearRecent"));
  itmClearRecent->setStatusTip(QStringLiteral("Empties the list of recent files"));
  itmClearRecent->setEnabled(!list.isEmpty());
  connect(itmClearRecent, &QAction::triggered, this, &TRecentMenu::Clear);
}
