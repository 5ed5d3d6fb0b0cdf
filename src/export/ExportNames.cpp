#include "ExportNames.h"

#include <QDir>
#include <QFileInfo>

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  if (dot < 0 || dot < slash) return FileName + Ext;
  return FileName.left(dot) + Ext;
}

QString CsvFileName(const QString& WaveFileName) {
  return ChangeFileExt(WaveFileName, QStringLiteral("_.csv"));
}

QString IntoFolder(const QString& Path, const QString& Folder) {
  if (Folder.isEmpty()) return Path;
  return QDir(Folder).filePath(QFileInfo(Path).fileName());
}
