// The CSV and image export commands.
#include "Main.h"
#include "export/CsvExport.h"
#include "picture/RecordingPictures.h"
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
  const TExtremes extremes = oRef.Extremes();
  const TRecordingPictures p =
      RecordingPictures(*oRef.RigolFile, extremes, PlotGeometryOf(*plotBox), StripGeometryOf(oRef),
                        PlotStyle(), plotBox->font(), stripBox->font());
  SaveFileAsImage(oRef.RigolFile.get(), p.Strip, p.Plot,
                  itmAsPNG->isChecked() ? TImageFormat::ifPNG : TImageFormat::ifJPG);
}

void TfmMain::actExportJPGExecute() {
  TBusyCursor busy;
  SaveRefAsJPG(PageControl1->currentIndex());
}

void TfmMain::actExportAllJPGExecute() {
  TBusyCursor busy;
  for (int32_t Idx = 0; Idx < PageControl1->count(); ++Idx) SaveRefAsJPG(Idx);
}
