#pragma once
// The measuring views of the View menu: the time axis, the cursors and the measurements panel,
// with the read-out at the pointer in the status line. The views themselves are units of their own
// (view/PlotOverlay, view/MeasurePanel, picture/Readout); this one switches them, hands them the
// selected tab's range and keeps the switches in the settings' section "View", each written only
// once the user has changed it. Off at first start: then no view exists and the window is what it
// was without them.
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "picture/WavePlot.h"

class QAction;
class QDockWidget;
class QMenu;
class QStatusBar;
class QWidget;
class TMeasurePanel;
class TMemIniFile;
class TOpenedFiles;
class TPageControl;
class TRefHolder;

class TMeasureViews : public QObject {
 public:
  // The items go into View; the panel stands right of the tabs in Pages' parent; the read-out is
  // shown in Status. The markers take their background and trace width from Style.
  TMeasureViews(QWidget* Window, TOpenedFiles& Files, TPageControl* Pages, QMenu* View, QStatusBar* Status,
                std::function<TPlotStyle()> Style);

  QAction* itmTimeAxis = nullptr;
  QAction* itmCursors = nullptr;
  QAction* itmMeasurements = nullptr;
  // Made when first shown.
  QDockWidget* dckMeasurements = nullptr;
  TMeasurePanel* pnlMeasurements = nullptr;

  // The switches as the settings hold them, applied; the ones the user has changed, written.
  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

  // Once the change under way is complete (a new holder joins the list only after its page was
  // added): the views follow the pages, the selection, the zoom and the colours.
  void UpdateLater();
  // Hands the three switches to the overlay of every open file and refreshes the panel.
  void UpdateViews();
  // The panel's measurements of the selected tab: between the cursors while they are shown, else
  // over the visible part of the plot.
  void UpdatePanel();
  // The panel and the pointer read-out again over the same range: the recording's volts changed.
  void Remeasure() {
    FMeasureKey = {};
    UpdatePanel();
    UpdatePointerReadout();
  }
  // The read-out at the pointer in the status line, while the time axis or the cursors are shown.
  void PlotPointerMoved(int32_t LogicalX);
  // The read-out again for where the pointer rests on the selected tab's plot; taken away when the
  // pointer is over no plot or the views are off.
  void UpdatePointerReadout();

 private:
  void itmTimeAxisClick() { Switched(0); }
  void itmCursorsClick() { Switched(1); }
  void itmMeasurementsClick() { Switched(2); }
  void Switched(size_t Which);
  void Apply();
  // The holder of the selected tab, when the list holds it already.
  TRefHolder* SelectedRef() const;

  QWidget* FWindow;
  TOpenedFiles& FFiles;
  TPageControl* FPages;
  QStatusBar* FStatus;
  std::function<TPlotStyle()> FStyle;
  // Which of the time axis, cursors and measurements switches the user has changed.
  std::array<bool, 3> FChanged{};
  // The pointer read-out last put in the status line, empty when none is shown.
  QString FPointerReadout;
  // What the panel shows now, to skip measuring the same range twice.
  struct TMeasureKey {
    const void* Holder = nullptr;
    uint32_t First = 0, Last = 0;
    bool Cursors = false;
    bool operator==(const TMeasureKey&) const = default;
  } FMeasureKey;
};
