#pragma once
// TRefHolder: one open waveform file. It owns the file's reader, builds the file's page in the tab
// widget (a white left panel with the voltage strip, and the scroll box with the plot), and keeps
// each recorded channel's displayed extremes, scanned once when the file is opened, and the zoom
// slider position last used for the file.
//
// The page and its controls belong to the tab widget, not to the holder: whoever closes the file
// deletes the page, and at shutdown the tab widget deletes its pages. The holder only watches them
// (QPointer), so it may outlive its page and be destroyed in either order. The page is a column whose
// last row holds the strip's panel and the plot, so that a view may add a row above them.
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "FFPBox.h"
#include "Navigate.h"
#include "ScrollBox.h"
#include "picture/RecordingPictures.h"
#include "recording/OpenedRecording.h"
#include "recording/SummaryTask.h"

class TRefHolder {
 public:
  // Opens sFileName, refuses it with "Error Invalid File" when it is not a valid recording (nothing
  // is made, nothing logged), adds its page as the last page of AParent without selecting it, scans
  // the extremes (FindMinMax from the first signal sample) and starts at zoom 100. pbVoltagePaint becomes the
  // strip's paint handler. If the scan fails, the page is taken away again before the error propagates, so
  // the pages of AParent never include one without its holder.
  TRefHolder(QTabWidget* AParent, const QString& sFileName, TFFPaintEvent pbVoltagePaint);
  static std::unique_ptr<TRefHolder> create(QTabWidget* AParent, const QString& sFileName,
                                            TFFPaintEvent pbVoltagePaint) {
    return std::make_unique<TRefHolder>(AParent, sFileName, std::move(pbVoltagePaint));
  }
  // Stops the summary's build and releases the reader; leaves the page alone.
  ~TRefHolder();
  TRefHolder(const TRefHolder&) = delete;
  TRefHolder& operator=(const TRefHolder&) = delete;

  // The extremes of each recorded channel's displayed values over the samples Skip .. NoDatapoints-1,
  // then one log line "Ch%d: Min/Max: %g/%g" per channel. A channel not recorded keeps 0/0; a
  // recorded one without scanned samples keeps 4294967295/-4294967295.
  void FindMinMax(int32_t Skip);
  // aMin, aMax and aScanned as one value per channel.
  TExtremes Extremes() const;

  QPointer<QWidget> tab;
  QPointer<QWidget> pnlLeft;
  QPointer<TScrollBox> Scrollbox;
  QPointer<TFlickerFreePaintBox> PaintBox;
  QPointer<TFlickerFreePaintBox> pbVoltage;
  QString FileName;
  std::unique_ptr<TRecording> Recording;
  TChArray<double> aMin;
  TChArray<double> aMax;
  // True for a recorded channel of which at least one sample was scanned: only then do aMin and
  // aMax hold displayed values (the strip must not place labels at the initial ±4294967295).
  TChArray<bool> aScanned;
  int32_t SliderPos = 0;
  // The zoom where the slider's position is not it: Zoom to Fit, or the percent below the slider's
  // range (TZoomState); SliderPos is then where the slider rests.
  TZoomKind ZoomKind = TZoomKind::Slider;
  double ZoomPercent = 0;
  // The cursors A and B of this file as fractional sample positions, so they stay on their samples
  // through zoom and scroll; unset until the cursors are first shown on this tab.
  std::optional<double> CursorA, CursorB;
  // Lives exactly as long as the holder: views laid over the page, which may outlive the holder
  // (at shutdown the holders go first, their pages later), watch it through a weak pointer.
  const std::shared_ptr<const bool> Alive = std::make_shared<const bool>(true);

  // Starts the summary of the recording's codes on a worker thread, when the recording is long
  // enough for a frame that scans it to be slow (LongRecording); a second call does nothing.
  void StartSummary();
  // Its build, whose signals tell the progress and when it is ready; none when none was started.
  TSummaryTask* SummaryTask() const { return FSummaryTask.get(); }
  // The summary once ready, for the plot and the read-outs; none before.
  const TCodeSummary* Summary() const;

 private:
  void BuildPage(QTabWidget* AParent, TFFPaintEvent pbVoltagePaint);

  // Declared after the reader, so that the build ends before the reader goes.
  std::unique_ptr<TSummaryTask> FSummaryTask;
};

// The holder's zoom as one value, and set from one.
TZoomState ZoomOf(const TRefHolder& Ref);
void SetZoomOf(TRefHolder& Ref, const TZoomState& Zoom);

// Applies the extent to a holder whose page is laid out: the scroll range, the plot's width (the
// range the scroll box holds), the centred scroll position, and the plot's UnzoomedWidth (its width at
// zoom 100). The reader's TimeScale, SamplingFrequency and NoDatapoints are read in that order.
void SetHorzExtent(TRefHolder& ARef);

// The geometry a plot paint box draws its recording at: its width, its drawing height and its UnzoomedWidth.
TPlotGeometry PlotGeometryOf(const TFlickerFreePaintBox& PlotBox);
// The plot of Recording on a plot paint box's canvas at the box's geometry (PaintPlot), and where
// the view reaches past the record's end, the background and grid continued there.
void PaintPlotBox(TCanvas& Canvas, const TRecording& Recording, const TFlickerFreePaintBox& PlotBox,
                  const TPlotStyle& Style, const TCodeSummary* Summary);
// The geometry of a holder's strip: its box's size and colour, beside its plot's drawing height.
TStripGeometry StripGeometryOf(const TRefHolder& Ref);

// The height the plot draws with: its paint box's height (the scroll box's client height, the page
// less the scroll bar when one shows). The strip maps its levels over this same height, so a label
// lies on the row where the plot draws its level, whatever else takes room from the plot.
int32_t PlotDrawingHeight(const TFlickerFreePaintBox& PlotBox);
