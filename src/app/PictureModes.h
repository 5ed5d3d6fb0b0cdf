#pragma once
// The command line's picture modes (--export png|jpg): what the window's image export writes for a
// file opened in a window of the default size and zoomed to P, or zoomed to fit. They draw, so they run in
// the part of the program that links the toolkit's widgets and pictures.
#include <QString>
#include <cstdint>
#include <functional>

#include "cli/CliModes.h"
#include "cli/CommandLine.h"
#include "geometry/PageGeometry.h"
#include "picture/RecordingPictures.h"

class TMemIniFile;

struct TPictureSettings {
  TPlotStyle Style;  // its Grid switch is the one drawn
  int32_t Zoom = 100;
  // Zoom to Fit instead of Zoom: the whole recording in the area's width.
  bool ZoomToFit = false;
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

// The page the window would show of the recording at these settings; reads only the header. Errors
// of the extent (a zero time scale or sampling rate) are raised here.
TPageSizes PicturePage(const TRecording& Recording, const TPictureSettings& Settings);
// The strip and plot pictures of a recording whose extremes were scanned.
TRecordingPictures SettingsPictures(const TRecording& Recording, const TExtremes& Extremes,
                                    const TPictureSettings& Settings);
// Raises the export's size error when the picture at these settings cannot be written in Format.
void CheckRecordingPictureSize(const TRecording& Recording, const TPictureSettings& Settings,
                               TImageFormat Format);
// Writes the picture as the window's export does (SaveFileAsImage), into Folder when one is given.
QString SaveRecordingPicture(const TRecording& Recording, const TExtremes& Extremes,
                             const TPictureSettings& Settings, TImageFormat Format, const QString& Folder);

// The job of --export png or --export jpg.
TFileJob PictureJob(TImageFormat Format, const TCliOptions& Options,
                    const std::function<void(const QString&)>& Warn);
