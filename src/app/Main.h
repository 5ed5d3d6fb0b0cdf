#pragma once
// The main window: tool bar with the colour set and the zoom slider, one tab per open file, the
// message log and the status line; menus and actions. The window owns the settings object and
// (with the file view holders) the list of open files. Handlers keep the names of the controls and
// events they serve and delegate the work to the libraries.
#include <QMainWindow>
#include <QTabWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "picture/WavePlot.h"
#include "platform/Color.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QSplitterHandle;
class QStatusBar;
class QToolButton;
class TCanvas;
class TColorBox;
class TFlickerFreePaintBox;
class TMeasurePanel;
class TMemIniFile;
class TOpenDialog;
class TRigolWFMFile;
// The file view holder, one per open file (its tab, controls and reader).
class TRefHolder;

// The program version, "2.01.00".
extern const QString Ver;
// Set to Ver before any window exists.
extern QString sVersion;

// The tab control. QTabWidget tells only of a new selected index; the enabling rule of the file
// commands must also follow pages added and removed, so this one says so.
class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  using QTabWidget::QTabWidget;

 Q_SIGNALS:
  void pagesChanged();

 protected:
  void tabInserted(int index) override;
  void tabRemoved(int index) override;
};

class TfmMain : public QMainWindow {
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

  // --- State the other parts use ---
  // The settings object; also present (empty, and never written back) when the file could not be
  // read at start.
  TMemIniFile* IniFile() const { return FIniFile.get(); }
  const QString& SettingsPath() const { return FSettingsPath; }
  // False when the settings file existed but could not be read at start: it is then left alone.
  bool SettingsWritable() const { return FSettingsWritable; }
  // One holder per tab, in the order of the tabs: the holder of the tab at index i is item i. The
  // list owns the holders.
  std::vector<std::unique_ptr<TRefHolder>>& OpenedFiles() { return FOpenedFiles; }
  // The reader the plot paints; none while no file is active. Not owned.
  const TRigolWFMFile* ActiveFile() const { return FActiveFile; }
  void SetActiveFile(const TRigolWFMFile* Value);
  QString StatusText() const;
  TOpenDialog& dlgOpen() { return *FOpenDialog; }

  // --- Components, named as the form names them ---
  QWidget* pnlTop = nullptr;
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
  QSlider* sl = nullptr;
  QWidget* Panel1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  // The page area and the log share a splitter; its handle is the bar between them.
  QSplitter* splMain = nullptr;
  QSplitterHandle* splBottom = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblMessageLog = nullptr;
  QListWidget* lbLog = nullptr;
  QStatusBar* StatusBar = nullptr;

  // Actions (actlstMain).
  QAction* actFileOpenMultiple = nullptr;
  QAction* actFileClose = nullptr;
  QAction* actFileSaveAsCSV = nullptr;
  QAction* actExportJPG = nullptr;
  QAction* actExportAllCSV = nullptr;
  QAction* actExportAllJPG = nullptr;
  QAction* FileExit = nullptr;
  QAction* actRigolStandard = nullptr;
  QAction* actRigolInverted = nullptr;
  QAction* actProgramStandard = nullptr;
  QAction* actLoaduserColors = nullptr;
  QAction* actSaveUserColors = nullptr;
  QAction* aAbout = nullptr;

  // Menus (mnuMain) and the items that are more than an action's face.
  QMenu* File1 = nullptr;
  QMenu* View1 = nullptr;
  QMenu* About1 = nullptr;
  QAction* ExportJPG1 = nullptr;  // actExportJPG as "Export Image"
  QAction* ExportJPG2 = nullptr;  // actExportAllJPG as "Export All Images"
  QAction* itmAsJPG = nullptr;
  QAction* itmAsPNG = nullptr;
  QActionGroup* grpImageFormat = nullptr;
  QAction* itmMessageLog = nullptr;
  QAction* itmCsvTimeColumn = nullptr;  // "CSV with Time Column" (MainCsvTime.cpp)

  // --- Window life ---
  void FormCreate();
  void FormDestroy();

  // --- Handlers ---
  void AppEventsHint(const QString& Hint);
  void itmMessageLogClick();
  void aAboutExecute();
  // The enabling rule of the commands that need an open file.
  void actExportJPGUpdate();

  // Colour schemes.
  void LoadColors(const QString& sSection);
  void LoadColorsDefault(const QString& sSection, const std::array<TColor, 4>& aColors);
  void SaveColors(const QString& sSection);
  void actProgramStandardExecute();
  void actRigolInvertedExecute();
  void actRigolStandardExecute();
  void actLoaduserColorsExecute();
  void actSaveUserColorsExecute();

  // The repaint request for the selected tab; nothing while no tab is open.
  void InvalidateActivePaintBox();
  void ceCh1ColorChange();
  void chkGridClick();

  // ===== Opening and closing files, tab switches (MainFiles.cpp) =====
  // The open command: the files chosen in the open dialog, each into a tab of its own.
  void actFileOpenMultipleExecute();
  // Opens each of Names in order, the last one with its plot repainted. An error of the program's
  // family for one file is shown in a message box, "Exception Loading " + name + "\r" + message, and
  // the next file goes on. The open dialog, the command line and drops all come through here.
  void OpenRigolFiles(const QStringList& Names);
  // Opens one file (its full path) into a new last tab, makes its reader the active file, writes the
  // load report, selects the tab and sets the plot's width at zoom 100; IsLast repaints its plot.
  // Raises what the holder, the report or the extent raises; what was done before the error stays.
  void OpenRigolFile(const QString& sFileName, bool IsLast);
  // The close command: closes the selected tab and selects the next one (the first after the
  // rightmost), restoring its zoom and making its file active.
  void actFileCloseExecute();
  // A tab switch made by the user, in two steps: first the active file is cleared (AllowChange stays
  // true), then the slider takes the new tab's zoom position (changing no plot while no file is
  // active) and the new tab's reader becomes the active file. Pages the program selects, adds or
  // removes run neither.
  void PageControl1Changing(bool& AllowChange);
  void PageControl1Change();
  // The files named on a command line (program name first): the names after it, made absolute.
  static QStringList CommandLineFiles(const QStringList& Arguments);

  // The paint handlers of the pages the open command makes: the voltage strip's and the plot's.
  // Called on every paint, so they may be set at any time; while empty, a box shows only its colour.
  std::function<void(TFlickerFreePaintBox* Sender, TCanvas& Canvas)> FStripPaint;
  std::function<void(TFlickerFreePaintBox* Sender, TCanvas& Canvas)> FPlotPaint;

 protected:
  // Files dropped on the window open as chosen ones do.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Wires the user's tab switches and the drops; called once from the constructor.
  void InitFiles();
  // A new current page that the tab widget reports is the user's switch only while it is handling
  // the user's input (a click, a key, the wheel, a mnemonic), and never while the program itself
  // selects, adds or removes pages.
  std::unique_ptr<QObject> FTabInputHook;
  int FTabInputDepth = 0;
  bool FSelectingPage = false;

 public:
  // ===== end of MainFiles.cpp block =====

  // ===== Painting, zoom and wheel (MainView.cpp); exports (MainExport.cpp) =====
  // The holder of the selected tab, and its plot paint box; none while no tab exists. A selected
  // index outside the list of open files raises "List index out of bounds (%d)".
  TRefHolder* ActiveRef() const;
  TFlickerFreePaintBox* ActivePaintBox() const;
  // The holder at Idx of the list of open files; "List index out of bounds (%d)" outside it.
  TRefHolder& RefAt(int32_t Idx) const;

  // The plot's paint handler: draws the active file into Sender when a file is active, a tab exists
  // and Sender's Tag is set. A file that cannot be drawn is reported once and stays blank.
  void FlickerFreePaintBox1Paint(TFlickerFreePaintBox* Sender, TCanvas& Canvas);
  // The plot of RigolData at SenderPaintBox's size and Tag, the trace width from the settings.
  void WaveFilePaint(TFlickerFreePaintBox* SenderPaintBox, TCanvas& Canvas, const TRigolWFMFile& RigolData,
                     TColor Ch1Color, TColor Ch2Color, TColor BkGndColor, TColor GridColor, bool DrawGrid);
  // The trace pen width: "linewidth" of section "Colors", 3 without a settings object.
  int TraceLineWidth() const;
  // The colours, grid switch and trace width selected now.
  TPlotStyle PlotStyle() const;
  // The strip's paint handler: the strip of the selected tab, reported once and left blank when it
  // cannot be drawn.
  void pbVoltagePaint(TFlickerFreePaintBox* Sender, TCanvas& Canvas);
  // The strip of the holder at Idx (nothing for a negative Idx) on Canvas, of that strip's size.
  void pbVoltagePaintRef(int32_t Idx, TCanvas& Canvas, TColor ch1Color, TColor ch2Color);
  void slChange();
  // The wheel over the program's windows: over a plot it zooms a tenth per notch and is consumed,
  // over a voltage strip it is consumed, elsewhere it goes on. True when consumed.
  bool AppEventsMessage(QObject* Target, QEvent* Event);

  // The exports of the holder at Idx, beside its waveform file: nothing for a negative Idx, "List
  // index out of bounds (%d)" beyond the list. The picture is drawn afresh at the holder's own size
  // with the colours and grid switch selected now; PNG while "Image As PNG" is ticked, else JPEG.
  void SaveRefAsCSV(int32_t Idx);
  void SaveRefAsJPG(int32_t Idx);
  // The commands, under the busy cursor: the selected tab, or every tab in order up to the first
  // error, which goes on to the default handler.
  void actFileSaveAsCSVExecute();
  void actExportAllCSVExecute();
  void actExportJPGExecute();
  void actExportAllJPGExecute();

 private:
  // Wires the paint handlers and the wheel hook; called once from the constructor.
  void InitView();
  // Runs a paint of the holder's file; an error is shown once per file, and the picture is left in
  // the box's colour.
  void GuardedPaint(const TRefHolder* Ref, TFlickerFreePaintBox* Sender, TCanvas& Canvas,
                    const std::function<void()>& Paint);
  // The application-wide filter that hands wheel events to AppEventsMessage; it takes itself off
  // the application when destroyed.
  std::unique_ptr<QObject> FWheelHook;
  // Wheel units not yet making a whole notch (high-resolution wheels send parts of one).
  int FWheelRemainder = 0;

 public:
  // ===== end of MainView.cpp / MainExport.cpp block =====

  // ===== CSV with Time Column (MainCsvTime.cpp) =====
  // Whether the CSV exports fill column A with the time of each sample.
  bool CsvTimeColumn() const;

 private:
  // The File menu item (constructor); its state from the settings (FormCreate); its state into the
  // settings (FormDestroy), only once the user has changed it or the file already holds it.
  void InitCsvTime();
  void LoadCsvTime();
  void SaveCsvTime();
  bool FCsvTimeChanged = false;

 public:
  // ===== end of MainCsvTime.cpp block =====

  // ===== Moving around: zoom at a point, fit, keys, tab keys, recent files (MainNavigate.cpp) =====
  QAction* actZoomIn = nullptr;
  QAction* actZoomOut = nullptr;
  QAction* actZoomToFit = nullptr;
  QAction* actActualSize = nullptr;
  QAction* actNextTab = nullptr;
  QAction* actPreviousTab = nullptr;
  QMenu* itmOpenRecent = nullptr;
  // The slider's position in percent, beside it.
  QLabel* lblZoom = nullptr;

  // Sets the slider to Position and, when that changes the active tab's plot width, scrolls so that
  // the place shown at column PointerX of the tab's view stays there.
  void ZoomAround(int32_t Position, int32_t PointerX);
  // Notches of the wheel's zoom (positive: turned away from the user, zooming out), each around
  // PointerX.
  void WheelZoomAround(int Notches, int32_t PointerX);
  // The whole recording in the view (at least zoom 10), scrolled to its start; back to zoom 100
  // around the view's centre.
  void actZoomToFitExecute();
  void actActualSizeExecute();
  // The navigation keys of the plot and the tabs: arrows, pages, ends, plus and minus. True when
  // Key was one of them and a tab is open.
  bool NavigateKey(int Key, Qt::KeyboardModifiers Modifiers);
  // Selects the tab at Index as a click on it would, running the user's switch.
  void SelectTabAsUser(int Index);
  // The recent files, newest first; the opened file's tab shows its full path as tooltip.
  QStringList RecentFiles();
  void NoteOpenedFile(const TRefHolder& oRef);
  // Opens a recent file; one that is gone is taken off the list with a message saying so.
  void OpenRecentFile(const QString& Path);
  // Empties the list (File › Open Recent › Clear Recent Files); written at the exit as any change.
  void ClearRecentFiles();
  // The last item of the Open Recent menu, made each time the menu is filled.
  QAction* itmClearRecent = nullptr;
  // Into the settings object, when the list changed in this session.
  void SaveRecentFiles();

 private:
  // Wires the actions, menus, label and key handling; called once from the constructor, after the
  // tab switches are wired.
  void InitNavigate();
  void FillRecentMenu();
  std::unique_ptr<QObject> FNavigateKeys;
  QStringList FRecentFiles;
  bool FRecentLoaded = false;
  bool FRecentChanged = false;

 public:
  // ===== end of MainNavigate.cpp block =====

  // ===== Time axis, cursors and measurements (MainMeasure.cpp) =====
  // View menu check items, off at first start; each one's state is written under "View" once the
  // user has changed it and restored at the next start.
  QAction* itmTimeAxis = nullptr;
  QAction* itmCursors = nullptr;
  QAction* itmMeasurements = nullptr;
  // The measurements panel, right of the tabs and below the tool bar; made when first shown.
  QDockWidget* dckMeasurements = nullptr;
  TMeasurePanel* pnlMeasurements = nullptr;
  void itmTimeAxisClick();
  void itmCursorsClick();
  void itmMeasurementsClick();
  // Hands the three switches to the overlay of every open file and refreshes the panel.
  void UpdateMeasureViews();
  // The panel's measurements of the selected tab: between the cursors while they are shown, else
  // over the visible part of the plot.
  void UpdateMeasurePanel();
  // The read-out at the pointer in the status line, while the time axis or the cursors are shown.
  void PlotPointerMoved(int32_t LogicalX);
  // The read-out again for where the pointer rests on the selected tab's plot, after the view, the
  // tab or the switches changed; taken away when the pointer is over no plot or the views are off.
  void UpdatePointerReadout();

 private:
  // Makes the check items and restores their state; called once, after the settings are read.
  void InitMeasure();
  void ApplyMeasureSwitches();
  // Writes under "View" the switches the user has changed since the start (none: nothing).
  void SaveMeasureSwitches();
  // Which of the time axis, cursors and measurements switches the user has changed.
  std::array<bool, 3> FMeasureSwitchChanged{};
  // The pointer read-out last put in the status line, empty when none is shown.
  QString FPointerReadout;
  // What the panel shows now, to skip measuring the same range twice.
  struct TMeasureKey {
    const void* Holder = nullptr;
    uint32_t First = 0, Last = 0;
    bool Cursors = false;
    bool operator==(const TMeasureKey&) const = default;
  } FMeasureKey;

 protected:
  bool event(QEvent* e) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateControls();
  void OpenSettings();
  void AppendLogLine(const QString& line);

  QString FSettingsPath;
  std::unique_ptr<TMemIniFile> FIniFile;
  bool FSettingsWritable = true;
  std::vector<std::unique_ptr<TRefHolder>> FOpenedFiles;
  const TRigolWFMFile* FActiveFile = nullptr;
  std::unique_ptr<TOpenDialog> FOpenDialog;
  std::function<void(const QString&)> FPreviousLogSink;
};

// The main window; set before its creation handler runs, so the log can be written from then on.
extern TfmMain* fmMain;
