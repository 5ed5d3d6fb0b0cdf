#include "ExportNames.h"

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  if (dot < 0 || dot < slash) return FileName + Ext;
  return FileName.left(dot) + Ext;
}

QString CsvFileName(const QString& WaveFileName) {
  return ChangeFileExt(WaveFileName, QStringLiteral("_.csv"));
}
