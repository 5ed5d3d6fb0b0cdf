/*
 * Turns command-line options and the settings file into drawing settings, then into a strip
 * picture and a plot picture that carry their sizes and paint callbacks. Saving builds both
 * pictures and passes them to the image export, which gets the callbacks along with the sizes. The
 * size check repeats only the geometry step, so an image that is too large can be refused without
 * drawing.
 */
#include "CliPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/IniFile.h"
#include "platform/SettingsLocation.h"
#include "platform/SysUtils.h"
#include "view/VoltageStrip.h"
#include "view/WavePlot.h"

namespace {

// A name that matches none of the four gives the current colours and raises no error, so a
// misspelt name must be caught before this point.
TColorPreset PresetNamed(const QString& name) {
  if (name == QStringLiteral("standard")) return TColorPreset::RigolStandard;
  if (name == QStringLiteral("inverted")) return TColorPreset::RigolInverted;
  if (name == QStringLiteral("program")) return TColorPreset::Program;
  if (name == QStringLiteral("user")) return TColorPreset::User;
  return TColorPreset::Current;
}

}  // namespace

QString DefaultSettingsFilePath() {
  return SettingsFileFor(QCoreApplication::applicationFilePath());
}

TPictureSettings PictureSettingsFrom(const TCliOptions& Options, const TMemIniFile& Ini) {
  TPictureSettings s;
  s.Colors = ReadColorScheme(Ini, PresetNamed(Options.Colors));
  // Set after the scheme is read, so the option overrides whatever grid switch the scheme came
  // with.
  s.Colors.Grid = Options.Grid;
  s.LineWidth = ReadTraceLineWidth(Ini);
  s.Zoom = Options.Zoom;
  // The size is taken as a pair: with 800 by 0, both defaults stay.
  if (Options.PlotWidth > 0 && Options.PlotHeight > 0) {
    s.AreaWidth = Options.PlotWidth;
    s.AreaHeight = Options.PlotHeight;
  }
  return s;
}

TPictureSettings PictureSettingsFor(const TCliOptions& Options,
                                    const std::function<void(const QString&)>& Warn) {
  const QString path = DefaultSettingsFilePath();
  try {
    const TMemIniFile ini(path);
    // Inside the try as well, so an Exception raised while the values are read also leads to the
    // warning and the second attempt.
    return PictureSettingsFrom(Options, ini);
  } catch (const Exception& e) {
    // Calling an empty std::function would throw, so a caller without a Warn is allowed.
    if (Warn) Warn(path + QStringLiteral(": ") + e.Message());
    return PictureSettingsFrom(Options, TMemIniFile(path, QString()));
  }
}

TRecordingPictures RecordingPictures(const TRigolWFMFile& RigolFile, const TChArray<double>& aMin,
                                     const TChArray<double>& aMax, const TChArray<bool>& aScanned,
                                     const TPictureSettings& Settings) {
  const TPageSizes size =
      PageSizesAt(RigolFile.TimeScale(), RigolFile.SamplingFrequency(), RigolFile.NoDatapoints(),
                  Settings.Zoom, Settings.AreaWidth, Settings.AreaHeight);
  // The paint callbacks keep this pointer, so RigolFile must outlive the returned pictures. The
  // sizes and colours are captured by value and outlive this call.
  const TRigolWFMFile* file = &RigolFile;
  const TColorScheme c = Settings.Colors;

  TRecordingPictures p;
  p.Plot.Width = size.PlotWidth;
  p.Plot.Height = size.PlotHeight;
  p.Plot.Font = SansSerif(kPageFontPixelSize);
  p.Plot.Paint = [file, size, c, lineWidth = Settings.LineWidth](TCanvas& Canvas) {
    WaveFilePaint(size.PlotWidth, size.PlotHeight, size.Tag, Canvas, *file, c.Ch1, c.Ch2, c.BkGnd,
                  c.GridLines, c.Grid, lineWidth);
  };

  TVoltageStripInput in;
  in.Width = size.StripWidth;
  in.Height = size.StripHeight;
  // Both heights come from the same page sizes; changing one source alone would shift the strip's
  // marks against the plot.
  in.PlotHeight = size.PlotHeight;  // the strip marks the rows where the plot draws its levels
  in.Color = kStripColor;
  in.RigolFile = file;
  in.aMin = aMin;
  in.aMax = aMax;
  in.aScanned = aScanned;
  p.Strip.Width = size.StripWidth;
  p.Strip.Height = size.StripHeight;
  p.Strip.Font = SansSerif(kPageFontPixelSize);
  p.Strip.Paint = [in, c](TCanvas& Canvas) { PaintVoltageStrip(in, Canvas, c.Ch1, c.Ch2); };
  return p;
}

QString SaveRecordingPicture(const TRigolWFMFile& RigolFile, const TChArray<double>& aMin,
                             const TChArray<double>& aMax, const TChArray<bool>& aScanned,
                             const TPictureSettings& Settings, TImageFormat Format, const QString& Folder) {
  const TRecordingPictures p = RecordingPictures(RigolFile, aMin, aMax, aScanned, Settings);
  // The pictures are local, but RigolFile stays alive for the whole call, so their callbacks
  // remain valid while the export uses them.
  return SaveFileAsImage(&RigolFile, p.Strip, p.Plot, Format, Folder);
}

void CheckRecordingPictureSize(const TRigolWFMFile& RigolFile, const TPictureSettings& Settings,
                               TImageFormat Format) {
  // These arguments must stay the same as in RecordingPictures, or the size checked would differ
  // from the size written.
  const TPageSizes size =
      PageSizesAt(RigolFile.TimeScale(), RigolFile.SamplingFrequency(), RigolFile.NoDatapoints(),
                  Settings.Zoom, Settings.AreaWidth, Settings.AreaHeight);
  // Only the dimensions are filled in; there is no paint callback, so these two serve for
  // measuring and not for export.
  TPicture strip, plot;
  strip.Width = size.StripWidth;
  strip.Height = size.StripHeight;
  plot.Width = size.PlotWidth;
  plot.Height = size.PlotHeight;
  CheckImageSize(CompositeSize(strip, plot), Format);
}
