#pragma once
// The File menu's exports: the CSV and the picture of the selected tab or of every tab, written
// beside each waveform file. The picture is drawn afresh at the holder's own size with the colours
// and grid switch selected now; PNG while "Image As PNG" is ticked, else JPEG.
#include <QObject>
#include <cstdint>
#include <functional>

#include "picture/WavePlot.h"

class TCsvTimeOption;
class TOpenedFiles;
class TPageControl;
struct TActionList;

class TExportCommands : public QObject {
  Q_OBJECT
 public:
  // Runs the list's four export actions.
  TExportCommands(QObject* Parent, TActionList& Actions, TOpenedFiles& Files, TPageControl* Pages,
                  const TCsvTimeOption& CsvTime, std::function<TPlotStyle()> Style);

  // The exports of the holder at Idx: nothing for a negative Idx, "List index out of bounds (%d)"
  // beyond the list.
  void SaveRefAsCSV(int32_t Idx);
  void SaveRefAsJPG(int32_t Idx);
  // The commands, under the busy cursor: the selected tab, or every tab in order up to the first
  // error, which goes on to the default handler.
  void actFileSaveAsCSVExecute();
  void actExportAllCSVExecute();
  void actExportJPGExecute();
  void actExportAllJPGExecute();

 private:
  TActionList& FActions;
  TOpenedFiles& FFiles;
  TPageControl* FPages;
  const TCsvTimeOption& FCsvTime;
  std::function<TPlotStyle()> FStyle;
};
