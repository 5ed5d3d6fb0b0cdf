#pragma once
// View › Overview: a bar above each file's page with the whole recording, the part shown marked,
// to move the view by (view/OverviewBar.h). Off by default, when no bar exists and the pages are
// what they were without it; kept in the settings' section "Overview" once the user has changed it.
#include <QObject>
#include <functional>

#include "picture/WavePlot.h"

class QAction;
class QMenu;
class QWidget;
class TMemIniFile;
class TOpenedFiles;

class TOverview : public QObject {
 public:
  // The item goes into View; the bars take the plot's colours from Style.
  TOverview(QWidget* Window, TOpenedFiles& Files, QMenu* View, std::function<TPlotStyle()> Style);

  QAction* itmOverview = nullptr;

  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

  // A bar on every open file's page while the item is checked, none while it is not.
  void Update();
  // The bars drawn again, for new colours.
  void Repaint();

 private:
  void itmOverviewClick();

  TOpenedFiles& FFiles;
  std::function<TPlotStyle()> FStyle;
  bool FChanged = false;
};
