/*
 * Turns command line options and the settings file into pictures of recordings. PictureJob settles
 * the settings once and returns a job that takes each file through opening, the size check, the
 * scan for extremes, and the drawing and saving. PicturePage is the one place here where the
 * page's sizes are worked out, so the check and the drawing go by the same numbers.
 */
#include "PictureModes.h"

#include <QCoreApplication>

#include "canvas/Fonts.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/SettingsLocation.h"

namespace {

TColorPreset PresetNamed(const QString& name) {
  if (name == QStringLiteral("standard")) return TColorPreset::RigolStandard;
  if (name == QStringLiteral("inverted")) return TColorPreset::RigolInverted;
  if (name == QStringLiteral("program")) return TColorPreset::Program;
  if (name == QStringLiteral("user")) return TColorPreset::User;
  // An empty or unknown name ends here too, without an error.
  return TColorPreset::Current;
}

}  // namespace

QString DefaultSettingsFilePath() {
  return SettingsFileOfStartedProgram();
}

TPictureSettings PictureSettingsFrom(const TCliOptions& Options, const TMemIniFile& Ini) {
  TPictureSettings s;
  s.Style.Colors = ReadColorScheme(Ini, PresetNamed(Options.Colors));
  // Has to follow ReadColorScheme, whose result replaces the whole scheme, the grid switch
  // included.
  s.Style.Colors.Grid = Options.Grid;
  s.Style.LineWidth = ReadTraceLineWidth(Ini);
  s.Zoom = Options.Zoom;
  s.ZoomToFit = Options.ZoomToFit;
  // Taken as a pair: with a width of 800 and a height of 0 both defaults stay, not 800 with the
  // default height.
  if (Options.PlotWidth > 0 && Options.PlotHeight > 0) {
    s.AreaWidth = Options.PlotWidth;
    s.AreaHeight = Options.PlotHeight;
  }
  return s;
}

TPictureSettings PictureSettingsFor(const TCliOptions& Options,
                                    const std::function<void(const QString&)>& Warn) {
  const QString path = DefaultSettingsFilePath();
  // The try spans the reading of the values as well as the loading of the file, so an Exception
  // from either leads to the fallback as a whole, not to a mix of both.
  try {
    const TMemIniFile ini(path);
    return PictureSettingsFrom(Options, ini);
  } catch (const Exception& e) {
    if (Warn) Warn(path + QStringLiteral(": ") + e.Message());
    // The options are applied again here, so an unreadable file costs only its own colours and
    // line width, not the zoom or the area asked for.
    return PictureSettingsFrom(Options, TMemIniFile(path, QString()));
  }
}

TPageSizes PicturePage(const TRecording& Recording, const TPictureSettings& Settings) {
  if (Settings.ZoomToFit)
    return PageSizesAtFit(Recording.TimeScaleOf(), Recording.SampleRate(), Recording.SampleCount(),
                          Settings.AreaWidth, Settings.AreaHeight);
  return PageSizesAt(Recording.TimeScaleOf(), Recording.SampleRate(), Recording.SampleCount(), Settings.Zoom,
                     Settings.AreaWidth, Settings.AreaHeight);
}

TRecordingPictures SettingsPictures(const TRecording& Recording, const TExtremes& Extremes,
                                    const TPictureSettings& Settings) {
  const TPageSizes size = PicturePage(Recording, Settings);
  const QFont font = SansSerif(kPageFontPixelSize);
  return RecordingPictures(Recording, Extremes, PlotGeometryOf(size), StripGeometryOf(size), Settings.Style,
                           font, font);
}

void CheckRecordingPictureSize(const TRecording& Recording, const TPictureSettings& Settings,
                               TImageFormat Format) {
  const TPageSizes size = PicturePage(Recording, Settings);
  // Only the sizes are filled in and nothing is drawn, which is why the check can do without
  // extremes.
  TPicture strip, plot;
  strip.Width = size.StripWidth;
  strip.Height = size.StripHeight;
  plot.Width = size.PlotWidth;
  plot.Height = size.PlotHeight;
  CheckImageSize(CompositeSize(strip, plot), Format);
}

QString SaveRecordingPicture(const TRecording& Recording, const TExtremes& Extremes,
                             const TPictureSettings& Settings, TImageFormat Format, const QString& Folder) {
  const TRecordingPictures p = SettingsPictures(Recording, Extremes, Settings);
  return SaveFileAsImage(&Recording, p.Strip, p.Plot, Format, Folder);
}

TFileJob PictureJob(TImageFormat Format, const TCliOptions& Options,
                    const std::function<void(const QString&)>& Warn) {
  // Made once, before the first file, and copied into the job: Warn speaks at most once however
  // many files follow, and the job keeps no reference to Options.
  const TPictureSettings settings = PictureSettingsFor(Options, Warn);
  return [settings, Format, folder = Options.OutputFolder](const QString& Path) {
    const std::unique_ptr<TRecording> file = OpenValidRecording(AbsoluteFileName(Path));
    // A picture too large for its format fails before the samples are scanned.
    CheckRecordingPictureSize(*file, settings, Format);
    const TExtremes extremes = ScanExtremes(*file, static_cast<int32_t>(file->FirstSignalSample()));
    SaveRecordingPicture(*file, extremes, settings, Format, folder);
    return TJobResult{};
  };
}
