#pragma once
// What the plot and the strip draw with and where it comes from: the tool bar's boxes, View's
// presets and the user's set (sections of the settings file, picture/ColorSchemes.h), the picked
// colours of channels 3 and 4 (ChannelColors.h), and the trace width of the settings. The current
// set is read at start from section "Colors" and written there at exit.
#include <QObject>
#include <functional>
#include <memory>

#include "picture/ColorSchemes.h"
#include "picture/WavePlot.h"

class QAction;
class QWidget;
class TChannelColors;
class TMemIniFile;
class TToolBar;
struct TActionList;

class TColorPresets : public QObject {
  Q_OBJECT
 public:
  // Runs the list's preset actions; the items of channels 3 and 4 go into View before Before.
  TColorPresets(QWidget* Window, TActionList& Actions, TToolBar& ToolBar, QAction* Before,
                std::function<TMemIniFile*()> Ini);
  ~TColorPresets() override;

  TChannelColors& ChannelColors() const { return *FChannelColors; }
  // The colours shown now: the tool bar's, channels 3 and 4 as picked.
  TColorScheme ShownColors() const;
  // The trace pen width: "linewidth" of section "Colors", 3 without a settings object.
  int TraceLineWidth() const;
  // The colours, grid switch and trace width selected now.
  TPlotStyle PlotStyle() const;

  void LoadColors(const QString& sSection);
  void LoadColorsDefault(const QString& sSection, const TColorQuad& aColors);
  void SaveColors(const QString& sSection);
  void actProgramStandardExecute();
  void actRigolInvertedExecute();
  void actRigolStandardExecute();
  void actLoaduserColorsExecute();
  void actSaveUserColorsExecute();

  // Section "Colors" and the picked colours.
  void Load();
  void Save();

 Q_SIGNALS:
  // A preset or a picked colour changed what is shown.
  void changed();

 private:
  TToolBar& FToolBar;
  std::function<TMemIniFile*()> FIni;
  std::unique_ptr<TChannelColors> FChannelColors;
};
