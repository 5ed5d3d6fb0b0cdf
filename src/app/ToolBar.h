#pragma once
// The tool bar (the form's pnlTop): the open and save buttons, the colour set the pictures are
// drawn with (channel 1, channel 2, background, grid lines and the grid switch) and the zoom
// slider, in their form places. It reads and writes the colour set as a section of the settings,
// and keeps its controls whole and in view on a narrow window (ToolBarLayout.h).
#include <QWidget>

#include "picture/ColorSchemes.h"

class QAction;
class QCheckBox;
class QLabel;
class QSlider;
class QToolButton;
class TColorBox;
class TMemIniFile;

class TToolBar : public QWidget {
 public:
  // The buttons carry Open and Save.
  TToolBar(QWidget* Parent, QAction* Open, QAction* Save);

  QToolButton* btnOpen = nullptr;
  QToolButton* btnSave = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  TColorBox* ceCh1Color = nullptr;
  TColorBox* ceCh2Color = nullptr;
  TColorBox* ceBkGnd = nullptr;
  TColorBox* CeGridLines = nullptr;
  QCheckBox* chkGrid = nullptr;
  // The zoom in percent, 10 .. 4000; it signals only real changes, whoever makes them.
  QSlider* sl = nullptr;

  // The colours and the grid switch shown now.
  TColorScheme Colors() const;
  void ShowColors(const TColorScheme& Scheme);
  // The set of Section, each missing key from Defaults (ColorSchemes.h); the set shown, as the
  // section's five keys.
  void LoadColors(const TMemIniFile& Ini, const QString& Section, const TColorQuad& Defaults);
  void SaveColors(TMemIniFile& Ini, const QString& Section) const;

  // Called once every control of the bar is in its form place, including those other units add:
  // from then on the bar keeps them in view whatever its width, and is never narrower than that
  // allows.
  void KeepInView();
};
