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

#include "platform/Color.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QSplitterHandle;
class QStatusBar;
class QToolButton;
class TColorBox;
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
  // `SettingsPath` is the settings file; empty means the file beside the executable
  // (DefaultSettingsPath). Tests pass their own.
  explicit TfmMain(const QString& SettingsPath = QString(), QWidget* parent = nullptr);
  ~TfmMain() override;

  // The executable's folder and its file name without the extension, plus ".ini".
  static QString SettingsPathFor(const QString& ExePath);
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
  void actFileOpenMultipleExecute();
  void actFileCloseExecute();
  // ===== end of MainFiles.cpp block =====

  // ===== Painting, zoom and wheel (MainView.cpp); exports (MainExport.cpp) =====
  void actFileSaveAsCSVExecute();
  void actExportAllCSVExecute();
  void actExportJPGExecute();
  void actExportAllJPGExecute();
  void slChange();
  // ===== end of MainView.cpp / MainExport.cpp block =====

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
