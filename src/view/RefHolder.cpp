#include "RefHolder.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLayout>
#include <QPalette>
#include <algorithm>

#include "canvas/QtColor.h"
#include "geometry/Extent.h"
#include "geometry/PageGeometry.h"
#include "platform/Checked.h"
#include "platform/Errors.h"

TRefHolder::TRefHolder(QTabWidget* AParent, const QString& sFileName, TFFPaintEvent pbVoltagePaint) {
  FileName = sFileName;
  Recording = OpenValidRecording(FileName);
  try {
    BuildPage(AParent, std::move(pbVoltagePaint));
    FindMinMax(static_cast<int32_t>(Recording->FirstSignalSample()));
  } catch (...) {
    // The holder never reaches the list of open files, so its page must not stay either.
    if (QWidget* page = tab.data()) {
      const int index = AParent->indexOf(page);
      if (index >= 0) AParent->removeTab(index);
      delete page;
    }
    throw;
  }
  SliderPos = 100;
}

TRefHolder::~TRefHolder() {
  FSummaryTask.reset();
}

void TRefHolder::StartSummary() {
  if (!FSummaryTask && Recording && LongRecording(*Recording))
    FSummaryTask = std::make_unique<TSummaryTask>(*Recording);
}

const TCodeSummary* TRefHolder::Summary() const {
  return FSummaryTask ? FSummaryTask->Summary().get() : nullptr;
}

void TRefHolder::BuildPage(QTabWidget* AParent, TFFPaintEvent pbVoltagePaint) {
  // The page is complete before it is attached: children made on a page that is already shown
  // would start hidden, and a tab-change handler run by the attaching sees a whole page.
  tab = new QWidget;
  auto* pageColumn = new QVBoxLayout(tab);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  pageColumn->setSpacing(0);
  auto* pageLayout = new QHBoxLayout;
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  pageColumn->addLayout(pageLayout, 1);

  pnlLeft = new QWidget(tab);
  pnlLeft->setFixedWidth(kStripPanelWidth);
  QPalette white = pnlLeft->palette();
  white.setColor(QPalette::Window, ColorToQColor(clWhite));
  pnlLeft->setPalette(white);
  pnlLeft->setAutoFillBackground(true);
  pageLayout->addWidget(pnlLeft);

  auto* leftLayout = new QVBoxLayout(pnlLeft);
  leftLayout->setContentsMargins(0, 0, 0, kStripBottomMargin);
  leftLayout->setSpacing(0);
  pbVoltage = new TFlickerFreePaintBox(pnlLeft);
  pbVoltage->SetColor(kStripColor);
  pbVoltage->SetOnPaint(std::move(pbVoltagePaint));
  pbVoltage->setStatusTip(QStringLiteral("pbVoltage"));
  leftLayout->addWidget(pbVoltage);

  Scrollbox = new TScrollBox(tab);
  Scrollbox->SetColor(clBlack);
  pageLayout->addWidget(Scrollbox, 1);

  PaintBox = new TFlickerFreePaintBox(Scrollbox);
  // A record shorter than the view leaves room right of its end: the plot's handler paints it.
  PaintBox->SetFillsView(true);

  // Appended as the last page; addTab selects it only when it is the first page of AParent.
  // "&" doubled: a tab caption takes a single one as the mark of a mnemonic and hides it.
  AParent->addTab(tab, QFileInfo(FileName).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));

  // A page that is not shown is laid out only when it is shown, but the plot's width is taken from
  // the scroll box's width now: give the page the size of the tab widget's page area and lay it
  // out at once.
  if (QWidget* area = tab->parentWidget()) tab->setGeometry(area->contentsRect());
  pageColumn->activate();
  leftLayout->activate();

  PaintBox->SetWidth(CheckedAdd<int32_t>(Scrollbox->Width(), 1));
}

void TRefHolder::FindMinMax(int32_t Skip) {
  const TExtremes extremes = ScanExtremes(*Recording, Skip);
  for (int i = 1; i <= kMaxChannels; ++i) {
    aMin[i] = extremes[i].Min;
    aMax[i] = extremes[i].Max;
    aScanned[i] = extremes[i].Scanned;
  }
  LogExtremes(*Recording, extremes);
}

TExtremes TRefHolder::Extremes() const {
  TExtremes e;
  for (int i = 1; i <= kMaxChannels; ++i) e[i] = {aMin[i], aMax[i], aScanned[i]};
  return e;
}

TZoomState ZoomOf(const TRefHolder& Ref) {
  return {Ref.ZoomKind, Ref.SliderPos, Ref.ZoomPercent};
}

void SetZoomOf(TRefHolder& Ref, const TZoomState& Zoom) {
  Ref.ZoomKind = Zoom.Kind;
  Ref.SliderPos = Zoom.Position;
  Ref.ZoomPercent = Zoom.Percent;
}

int32_t PlotDrawingHeight(const TFlickerFreePaintBox& PlotBox) {
  return PlotBox.Height();
}

TPlotGeometry PlotGeometryOf(const TFlickerFreePaintBox& PlotBox) {
  return {PlotBox.Width(), PlotDrawingHeight(PlotBox), PlotBox.UnzoomedWidth()};
}

void PaintPlotBox(TCanvas& Canvas, const TRecording& Recording, const TFlickerFreePaintBox& PlotBox,
                  const TPlotStyle& Style, const TCodeSummary* Summary) {
  const TPlotGeometry geometry = PlotGeometryOf(PlotBox);
  // First, while the pen still has the width the grid is drawn with.
  PaintPlotPastEnd(Canvas, geometry, Style);
  PaintPlot(Canvas, Recording, geometry, Style, Summary);
}

TStripGeometry StripGeometryOf(const TRefHolder& Ref) {
  TStripGeometry g;
  if (const TFlickerFreePaintBox* box = Ref.pbVoltage.data()) {
    g.Width = box->Width();
    g.Height = box->Height();
    g.Color = box->Color();
  }
  if (Ref.PaintBox) g.PlotHeight = PlotDrawingHeight(*Ref.PaintBox);
  return g;
}

void SetHorzExtent(TRefHolder& ARef) {
  const int32_t W = ARef.Scrollbox->Width();
  const double timeScale = ARef.Recording->TimeScaleOf();
  const double samplingFrequency = ARef.Recording->SampleRate();
  const uint32_t noDatapoints = ARef.Recording->SampleCount();
  ARef.Scrollbox->SetHorzRange(HorzExtentRange(timeScale, samplingFrequency, noDatapoints, W));
  ARef.PaintBox->SetWidth(ARef.Scrollbox->HorzRange());
  ARef.Scrollbox->SetHorzPosition(HorzExtentPosition(ARef.Scrollbox->HorzRange(), W));
  ARef.PaintBox->SetUnzoomedWidth(ARef.Scrollbox->HorzRange());
}
