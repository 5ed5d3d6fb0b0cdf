/*
 * Runs the File menu's exports to completion on the window's thread. Each of the four commands
 * holds a busy cursor while it passes page indexes to one of two per-holder methods, which fetch
 * the holder and hand its recording to the CSV or the image writer. A page index serves directly
 * as a holder index, so the pages and the opened files must stay in the same order.
 */
#include "ExportCommands.h"

#include <QAction>

#include "ActionList.h"
#include "CsvTimeOption.h"
#include "OpenedFiles.h"
#include "export/CsvExport.h"
#include "picture/ImageExport.h"
#include "picture/RecordingPictures.h"
#include "view/RefHolder.h"
#include "widgets/BusyCursor.h"

TExportCommands::TExportCommands(QObject* Parent, TActionList& Actions, TOpenedFiles& Files,
                                 TPageControl* Pages, const TCsvTimeOption& CsvTime,
                                 std::function<TPlotStyle()> Style)
    : QObject(Parent),
      FActions(Actions),
      FFiles(Files),
      FPages(Pages),
      FCsvTime(CsvTime),
      FStyle(std::move(Style)) {
  connect(Actions.actFileSaveAsCSV, &QAction::triggered, this, &TExportCommands::actFileSaveAsCSVExecute);
  connect(Actions.actExportAllCSV, &QAction::triggered, this, &TExportCommands::actExportAllCSVExecute);
  connect(Actions.actExportJPG, &QAction::triggered, this, &TExportCommands::actExportJPGExecute);
  connect(Actions.actExportAllJPG, &QAction::triggered, this, &TExportCommands::actExportAllJPGExecute);
}

void TExportCommands::SaveRefAsCSV(int32_t Idx) {
  // With no tab selected currentIndex() is -1, and the command ends here without an error.
  if (Idx < 0) return;
  TCsvOptions options;
  options.TimeColumn = FCsvTime.Checked();
  SaveFileAsCSV(FFiles.At(Idx).Recording.get(), options);
}

void TExportCommands::SaveRefAsJPG(int32_t Idx) {
  if (Idx < 0) return;
  const TRefHolder& oRef = FFiles.At(Idx);
  // The picture takes its size and fonts from the holder's two boxes, so a holder lacking either
  // one is passed over, and an export of all tabs goes on with the next.
  if (!oRef.Recording || !oRef.Recording->Valid() || !oRef.PaintBox || !oRef.pbVoltage) return;
  // At the holder's own size and zoom, from its own reader: a tab that is not selected comes out as
  // it would look selected.
  const TRecordingPictures p =
      RecordingPictures(*oRef.Recording, oRef.Extremes(), PlotGeometryOf(*oRef.PaintBox),
                        StripGeometryOf(oRef), FStyle(), oRef.PaintBox->font(), oRef.pbVoltage->font());
  SaveFileAsImage(oRef.Recording.get(), p.Strip, p.Plot,
                  FActions.itmAsPNG->isChecked() ? TImageFormat::ifPNG : TImageFormat::ifJPG);
}

void TExportCommands::actFileSaveAsCSVExecute() {
  TBusyCursor busy;
  SaveRefAsCSV(FPages->currentIndex());
}

void TExportCommands::actExportAllCSVExecute() {
  TBusyCursor busy;
  // The first error ends the command; the files written before it stay.
  for (int32_t Idx = 0; Idx < FPages->count(); ++Idx) SaveRefAsCSV(Idx);
}

void TExportCommands::actExportJPGExecute() {
  TBusyCursor busy;
  SaveRefAsJPG(FPages->currentIndex());
}

void TExportCommands::actExportAllJPGExecute() {
  TBusyCursor busy;
  for (int32_t Idx = 0; Idx < FPages->count(); ++Idx) SaveRefAsJPG(Idx);
}
