#pragma once
// The main window: tool bar, one tab per open file, the message log and the status line; menus and
// actions. It owns the settings object and the units that make up its features, creates them,
// connects them, and asks each to read and write its own section of the settings. Its handlers keep
// the names of the controls and events they serve and delegate the work to the units and libraries.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "ActionList.h"
#include "OpenedFiles.h"
#include "picture/WavePlot.h"
#include "platform/Color.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QSplitterHandle;
class QStatusBar;
class QToolButton;
class TCanvas;
class TColorBox;
class TColorPresets;
class TCsvTimeOption;
class TExportCommands;
class TExportFiles;
class TFlickerFreePaintBox;
class TMeasureViews;
class TMemIniFile;
class TMessageLog;
class TNavigation;
class TOpenDialog;
class TOverview;
class TRecentMenu;
class TSummaryStatus;
class TRefHolder;
class TRecording;
class TToolBar;

// The program version, "2.01.00".
extern const QString Ver;
// Set to Ver before any window exists.
extern QString sVersion;

// The action list and the menus are TActionList's (ActionList.h).
class TfmMain : public QMainWindow, public TActionList {
  Q_OBJECT

 public:
  // `SettingsPath` is the settings file; empty means DefaultSettingsPath: beside the executable,
  // or in the per-user config folder for an installed program (platform/SettingsLocation.h). Tests
  // pass their own. The file's folder is made at the exit when it is missing.
  explicit TfmMain(const QString& SettingsPath = QString(), QWidget* parent = nullptr);
  ~TfmMain() override;

  // The executable's folder and its file name without the extension, plus ".ini".
  static QString SettingsPathFor(const QString& ExePath);
  // SettingsFileFor the running executable.
  static QString DefaultSettingsPath();

  // The settings object; also present (empty, and never written back) when the file could not be
  // read at start.
  TMemIniFile* IniFile() const { return FIniFile.get(); }
  // False when the settings file existed but could not be read at start: it is then left alone.
  bool SettingsWritable() const { return FSettingsWritable; }

  // The units.
  TOpenedFiles& OpenedFiles() const { return *FOpenedFiles; }
  TToolBar& ToolBar() const { return *FToolBar; }
  TNavigation& Navigation() const { return *FNavigation; }
  TMeasureViews& MeasureViews() const { return *FMeasureViews; }
  TRecentMenu& Recent() const { return *FRecent; }
  TCsvTimeOption& CsvTime() const { return *FCsvTime; }
  TColorPresets& Colors() const { return *FColors; }
  TExportCommands& Exports() const { return *FExports; }
  TOverview& Overview() const { return *FOverview; }
  TSummaryStatus& SummaryStatus() const { return *FSummaryStatus; }
  TExportFiles& ExportDialog() const { return *FExportDialog; }

  // The reader the plot paints; none while no file is active. Not owned.
  const TRecording* ActiveFile() const;
  void SetActiveFile(const TRecording* Value);
  // The holder of the selected tab, and its plot paint box; none while no tab exists.
  TRefHolder* ActiveRef() const;
  TFlickerFreePaintBox* ActivePaintBox() const;
  QString StatusText() const;
  TOpenDialog& dlgOpen() const;

  // The components, named as the form names them; the tool bar's are ToolBar()'s.
  QWidget* pnlTop = nullptr;
  QToolButton *btnOpen = nullptr, *btnSave = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
  TColorBox *ceCh1Color = nullptr, *ceCh2Color = nullptr, *ceBkGnd = nullptr, *CeGridLines = nullptr;
  QCheckBox* chkGrid = nullptr;
  QSlider* sl = nullptr;
  QWidget* Panel1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  // The page area and the log share a splitter; its handle is the bar between them.
  QSplitterHandle* splBottom = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblMessageLog = nullptr;
  QListWidget* lbLog = nullptr;
  QStatusBar* StatusBar = nullptr;

  void FormCreate();
  void FormDestroy();

  void AppEventsHint(const QString& Hint);
  void itmMessageLogClick();
  void aAboutExecute();
  // The enabling rule of the commands that need an open file.
  void actExportJPGUpdate();

  // The repaint request for the selected tab; nothing while no tab is open.
  void InvalidateActivePaintBox();
  void ceCh1ColorChange();
  void chkGridClick();

  // Opening and closing files, and the user's tab switches (OpenedFiles.h).
  void actFileOpenMultipleExecute();
  void OpenRigolFiles(const QStringList& Names);
  void OpenRigolFile(const QString& sFileName, bool IsLast);
  void actFileCloseExecute();
  void PageControl1Changing(bool& AllowChange);
  void PageControl1Change();

  // The plot's paint handler: draws the active file into Sender when a file is active, a tab exists
  // and Sender's UnzoomedWidth is set. A file that cannot be drawn is reported once and stays blank.
  void FlickerFreePaintBox1Paint(TFlickerFreePaintBox* Sender, TCanvas& Canvas);
  // The plot of Recording at SenderPaintBox's size and UnzoomedWidth, the trace width from the settings.
  void WaveFilePaint(TFlickerFreePaintBox* SenderPaintBox, TCanvas& Canvas, const TRecording& Recording,
                     TColor Ch1Color, TColor Ch2Color, TColor BkGndColor, TColor GridColor, bool DrawGrid);
  // The strip's paint handler: the strip of the selected tab, reported once and left blank when it
  // cannot be drawn.
  void pbVoltagePaint(TFlickerFreePaintBox* Sender, TCanvas& Canvas);
  // The strip of the holder at Idx (nothing for a negative Idx) on Canvas, of that strip's size.
  void pbVoltagePaintRef(int32_t Idx, TCanvas& Canvas, TColor ch1Color, TColor ch2Color);
  // Zoom by the slider and the wheel (Navigation.h).
  void slChange();
  bool AppEventsMessage(QObject* Target, QEvent* Event);

 protected:
  bool event(QEvent* e) override;

 private:
  void CreateControls();
  void OpenSettings();

  QString FSettingsPath;
  std::unique_ptr<TMemIniFile> FIniFile;
  bool FSettingsWritable = true;
  TToolBar* FToolBar = nullptr;
  TMessageLog* FMessageLog = nullptr;
  // Declared in the order they are made; each may use those before it.
  std::unique_ptr<TOpenedFiles> FOpenedFiles;
  std::unique_ptr<TCsvTimeOption> FCsvTime;
  std::unique_ptr<TRecentMenu> FRecent;
  std::unique_ptr<TNavigation> FNavigation;
  std::unique_ptr<TColorPresets> FColors;
  std::unique_ptr<TExportCommands> FExports;
  std::unique_ptr<TExportFiles> FExportDialog;
  std::unique_ptr<TMeasureViews> FMeasureViews;
  std::unique_ptr<TOverview> FOverview;
  std::unique_ptr<TSummaryStatus> FSummaryStatus;
  std::function<void(const QString&)> FPreviousLogSink;
};

// The main window; set before its creation handler runs, so the log can be written from then on.
extern TfmMain* fmMain;
