// The CSV and image export commands.
#include "Main.h"
#include "export/CsvExport.h"
#include "export/ImageExport.h"
#include "widgets/BusyCursor.h"
#include "widgets/ColorBox.h"
#include "view/RefHolder.h"

#include <QAction>
#include <QCheckBox>

void TfmMain::SaveRefAsCSV(int32_t Idx) {
  if (Idx < 0) return;
  const TRefHolder& oRef = RefAt(Idx);
  TCsvOptions options;
  options.TimeColumn = CsvTimeColumn();
  SaveFileAsCSV(oRef.RigolFile.get(), options);
}

void TfmMain::actFileSaveAsCSVExecute() {
  TBusyCursor busy;
  SaveRefAsCSV(PageControl1->currentIndex());
}

void TfmMain::actExportAllCSVExecute() {
  TBusyCursor busy;
  // The first error ends the command; the files written before it stay.
  for (int32_t Idx = 0; Idx < PageControl1->count(); ++Idx) SaveRefAsCSV(Idx);
}

void TfmMain::SaveRefAsJPG(int32_t Idx) {
  if (Idx < 0) return;
  const TRefHolder& oRef = RefAt(Idx);
  if (!oRef.RigolFile || !oRef.RigolFile->IsValid()) return;
  TFlickerFreePaintBox* plotBox = oRef.PaintBox.data();
  TFlickerFreePaintBox* stripBox = oRef.pbVoltage.data();
  if (!plotBox || !stripBox) return;

  // Drawn afresh with the colours selected now, at the holder's own size and zoom, from its own
  // reader: a tab that is not selected comes out as it would look selected.
  const TColor ch1 = ceCh1Color->Selected(), ch2 = ceCh2Color->Selected();
  const TColor bkGnd = ceBkGnd->Selected(), grid = CeGridLines->Selected();
  const bool drawGrid = chkGrid->isChecked();
  const TRigolWFMFile& reader = *oRef.RigolFile;

  TPicture plot;
  plot.Width = plotBox->Width();
  plot.Height = PlotDrawingHeight(*plotBox);
  plot.Font = plotBox->font();
  plot.Paint = [&](TCanvas& Canvas) {
    WaveFilePaint(plotBox, Canvas, reader, ch1, ch2, bkGnd, grid, drawGrid);
  };
  TPicture strip;
  strip.Width = stripBox->Width();
  strip.Height = stripBox->Height();
  strip.Font = stripBox->font();
  strip.Paint = [&](TCanvas& Canvas) { pbVoltagePaintRef(Idx, Canvas, ch1, ch2); };

  SaveFileAsImage(&reader, strip, plot, itmAsPNG->isChecked() ? TImageFormat::ifPNG : TImageFormat::ifJPG);
}

void TfmMain::actExportJPGExecute() {
  TBusyCursor busy;
  SaveRefAsJPG(PageControl1->currentIndex());
}

void TfmMain::actExportAllJPGExecute() {
  TBusyCursor busy;
  for (int32_t Idx = 0; Idx < PageControl1->count(); ++Idx) SaveRefAsJPG(Idx);
}
