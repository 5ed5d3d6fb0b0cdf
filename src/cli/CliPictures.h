#pragma once
// The pictures of the command line: what the window's image export writes for a file opened in a
// window of the default size and zoomed to P, drawn by the same routines without any widget.
#include <QString>
#include <cstdint>
#include <functional>

#include "CommandLine.h"
#include "export/ColorSchemes.h"
#include "export/ImageExport.h"
#include "view/PageGeometry.h"
#include "view/RefHolder.h"

class TMemIniFile;

struct TPictureSettings {
  TColorScheme Colors;  // its Grid switch is the one drawn
  int LineWidth = kDefaultTraceLineWidth;
  int32_t Zoom = 100;
  // The window's scroll box, where the plot is shown.
  int32_t AreaWidth = kDefaultPlotAreaWidth;
  int32_t AreaHeight = kDefaultPlotAreaHeight;
};

// The settings file the window of this executable reads (beside it, or in the per-user folder).
QString DefaultSettingsFilePath();

// The settings of the options: the colours of the named preset, else of the settings file's
// current set ("[Colors]"), each missing key taking its built-in value; the trace width of the
// settings file; the grid unless --no-grid. Ini may be empty (no settings file).
TPictureSettings PictureSettingsFrom(const TCliOptions& Options, const TMemIniFile& Ini);
// The same with the default settings file; one that exists but cannot be read is reported through
// Warn ("path: message") and the built-in values are used, as the window does.
TPictureSettings PictureSettingsFor(const TCliOptions& Options,
                                    const std::function<void(const QString&)>& Warn);

// The strip and plot pictures of a file whose extremes were scanned. Errors of the extent (a zero
// time scale or sampling rate) are raised here, before anything is drawn.
struct TRecordingPictures {
  TPicture Strip;
  TPicture Plot;
};
TRecordingPictures RecordingPictures(const TRigolWFMFile& RigolFile, const TChArray<double>& aMin,
                                     const TChArray<double>& aMax, const TChArray<bool>& aScanned,
                                     const TPictureSettings& Settings);

// Raises the export's size error when the picture of the recording at these settings cannot be
// written in Format; reads only the header.
void CheckRecordingPictureSize(const TRigolWFMFile& RigolFile, const TPictureSettings& Settings,
                               TImageFormat Format);

// Writes the picture as the window's export does (SaveFileAsImage), into Folder when one is given.
QString SaveRecordingPicture(const TRigolWFMFile& RigolFile, const TChArray<double>& aMin,
                             const TChArray<double>& aMax, const TChArray<bool>& aScanned,
                             const TPictureSettings& Settings, TImageFormat Format, const QString& Folder);
