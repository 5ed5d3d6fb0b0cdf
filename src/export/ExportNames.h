#pragma once
// Names of the files written beside a waveform file.
#include <QString>

// `FileName` with its extension replaced by `Ext`. The extension is the part from the last "." that
// comes after the last "/"; a name without one gets `Ext` appended. The folder is kept as given.
QString ChangeFileExt(const QString& FileName, const QString& Ext);

// "run1.WFM" -> "run1_.csv".
QString CsvFileName(const QString& WaveFileName);

// The formats of the picture export.
enum class TImageFormat { ifPNG, ifJPG };

// The waveform file's path with ".png" or ".jpg" in place of its extension (appended when it has none).
QString ImageFileName(const QString& WaveFileName, TImageFormat Format);

// `Path`'s file name in `Folder`; `Path` itself when Folder is empty.
QString IntoFolder(const QString& Path, const QString& Folder);

class TGenericFile;
// Raises EFCreateError for an output name that is the recording itself ("rec.png" exported as PNG
// would otherwise be replaced by its own picture).
void RefuseRecordingAsOutput(const TGenericFile& Recording, const QString& OutputPath);
