#pragma once
// The files opened last, newest first, as File › Open Recent lists them. They live in the settings
// object's section "Recent" as File1, File2, ... ; the window writes them there only once the list
// has changed, so a settings file of someone who never opened a file has no such section.
#include <QString>
#include <QStringList>

class TMemIniFile;

constexpr int kMaxRecentFiles = 10;

// The list as the settings hold it: File1 .. File10 in order, empty and missing entries skipped,
// repeated paths kept once (the first), at most kMaxRecentFiles.
QStringList ReadRecentFiles(const TMemIniFile& Ini);
// Writes List (at most kMaxRecentFiles) as File1, File2, ... and removes the keys beyond it.
void WriteRecentFiles(TMemIniFile& Ini, const QStringList& List);
// List with Path put first: an earlier entry of the same file goes, and the oldest beyond
// kMaxRecentFiles fall off.
QStringList WithRecentFile(QStringList List, const QString& Path);
// The caption of entry Index (0 for the newest) in the menu: its number as mnemonic, then the path,
// whose ampersands show as themselves.
QString RecentFileCaption(int Index, const QString& Path);
// The hint of a listed file that is no longer there.
QString MissingRecentFileHint(const QString& Path);
// The folder of the newest listed file whose folder is still there, where the open dialog starts;
// empty when there is none.
QString RecentFolder(const QStringList& List);
