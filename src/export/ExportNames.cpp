/*
 * Derives output names from the waveform file's path by text alone, and refuses an output that is
 * the recording itself. The naming functions share ChangeFileExt, so they agree on what counts as
 * an extension.
 */
#include "ExportNames.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "wfm/GenericFile.h"

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  // A dot before the last slash belongs to a folder: "/data.d/run1" has its dot at 5 and slash at
  // 7, so Ext is appended.
  if (dot < 0 || dot < slash) return FileName + Ext;
  return FileName.left(dot) + Ext;
}

QString CsvFileName(const QString& WaveFileName) {
  return ChangeFileExt(WaveFileName, QStringLiteral("_.csv"));
}

QString ImageFileName(const QString& WaveFileName, TImageFormat Format) {
  return ChangeFileExt(WaveFileName,
                       Format == TImageFormat::ifPNG ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

QString IntoFolder(const QString& Path, const QString& Folder) {
  if (Folder.isEmpty()) return Path;
  // Only the name is passed on, since QDir returns an absolute path unchanged and would ignore
  // Folder.
  return QDir(Folder).filePath(NameOf(Path));
}

void RefuseRecordingAsOutput(const TGenericFile& Recording, const QString& OutputPath) {
  if (Recording.IsFileAt(OutputPath))
    throw EFCreateError(OutputPath, QStringLiteral("It is the recording being exported."));
}
