/*
 * Builds the main window and joins its parts: actions, tool bar, pages, message log, opened files,
 * colours, exports and views. The open files and their tabs belong to TOpenedFiles, to which most
 * file handlers simply pass on; colour, grid and zoom changes come back as repaint requests for
 * the active tab. The constructor's order matters, as later parts are given earlier ones.
 * FormCreate opens the settings and loads the first features, the views load theirs once they
 * exist, and FormDestroy saves them all before the holders are released.
 */
#include "Main.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "About.h"
#include "Actions.h"
#include "CalibrationMenu.h"
#include "ColorPresets.h"
#include "CsvTimeOption.h"
#include "ExportCommands.h"
#include "ExportDialog.h"
#include "Images.h"
#include "MeasureViews.h"
#include "MessageLog.h"
#include "Navigation.h"
#include "OpenedFiles.h"
#include "Overview.h"
#include "PaintGuard.h"
#include "RecentMenu.h"
#include "SummaryStatus.h"
#include "ToolBar.h"
#include "WindowBody.h"
#include "WindowCaption.h"
#include "canvas/Fonts.h"
#include "picture/ColorSchemes.h"
#include "picture/RecordingPictures.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"
#include "platform/SettingsLocation.h"
#include "platform/Version.h"
#include "view/RefHolder.h"
#include "widgets/Application.h"
#include "widgets/ColorBox.h"
#include "widgets/Dialogs.h"

const QString Ver = QString::fromLatin1(kKurvixVersion);
// Stands after Ver because globals of one source file are initialised in order; the other way
// round it would copy a string not yet made.
QString sVersion = Ver;
// The window made last. It is set before FormCreate runs, so code called from there can already
// use it.
TfmMain* fmMain = nullptr;

// ---------------------------------------------------------------------------------------------
// Construction

TfmMain::TfmMain(const QString& SettingsPath, QWidget* parent)
    : QMainWindow(parent), FSettingsPath(SettingsPath.isEmpty() ? DefaultSettingsPath() : SettingsPath) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Kurvix"));
  setFont(SansSerif(11));
  setWindowIcon(AppIcon());

  // The actions come first, since the tool bar made in CreateControls is given two of them.
  CreateActionList(*this);
  CreateControls();
  FOpenedFiles = std::make_unique<TOpenedFiles>(this, PageControl1, sl);
  // The two paint handlers hold a plain pointer to this window, so the opened files must not paint
  // after it is gone.
  FOpenedFiles->FStripPaint = std::bind_front(&TfmMain::pbVoltagePaint, this);
  FOpenedFiles->FPlotPaint = std::bind_front(&TfmMain::FlickerFreePaintBox1Paint, this);
  connect(FOpenedFiles.get(), &TOpenedFiles::closed, this, &TfmMain::InvalidateActivePaintBox);
  FCsvTime = std::make_unique<TCsvTimeOption>(this, File1, FileExit);
  // The settings are handed over as a function, not a pointer: they are not opened until
  // FormCreate runs, further down.
  FRecent = std::make_unique<TRecentMenu>(this, File1, actFileClose, [this] { return IniFile(); });
  connect(FOpenedFiles.get(), &TOpenedFiles::opened, FRecent.get(), &TRecentMenu::Note);
  connect(FRecent.get(), &TRecentMenu::openRequested, this, &TfmMain::OpenRigolFiles);
  FNavigation = std::make_unique<TNavigation>(this, *FOpenedFiles, PageControl1, sl, View1);
  // The items of channels 3 and 4 with the colour items: before the separator before the log.
  const QList<QAction*> view = View1->actions();
  const qsizetype log = view.indexOf(itmMessageLog);
  // A position of 0 or -1 means that nothing stands before the log item or that it is not in the
  // menu; null is passed then, so the list is not read outside its bounds.
  FColors = std::make_unique<TColorPresets>(this, *this, *FToolBar, log > 0 ? view[log - 1] : nullptr,
                                            [this] { return IniFile(); });
  connect(FColors.get(), &TColorPresets::changed, this, &TfmMain::InvalidateActivePaintBox);
  // The style is a function too, asked at the moment of an export, so a colour changed later still
  // counts.
  FExports = std::make_unique<TExportCommands>(this, *this, *FOpenedFiles, PageControl1, *FCsvTime,
                                               [this] { return FColors->PlotStyle(); });
  FExportDialog = std::make_unique<TExportFiles>(
      this, File1, ExportJPG2, *FOpenedFiles, PageControl1, [this] { return FColors->PlotStyle(); },
      [this] { return FCsvTime->Checked(); });
  FToolBar->KeepInView();
  // The page signals have not been sent yet, so the actions are set to their state for an empty
  // window by hand.
  actExportJPGUpdate();
  // Client area 1130 x 916; the menu bar lies above it.
  resize(1130, 916 + menuBar()->sizeHint().height());

  fmMain = this;
  // Set before FormCreate, so that what is logged during start-up reaches the list. The previous
  // sink is kept for the destructor to put back.
  FPreviousLogSink = SetLogSink([this](const QString& line) { FMessageLog->Append(line); });
  try {
    FormCreate();
  } catch (...) {
    // As any handler: shown, and the window opens with what was done before the error.
    TApplication::HandleException();
  }
  // Made after FormCreate, which is why these views are missing from its loading steps and load
  // their sections at the end of this constructor.
  FMeasureViews = std::make_unique<TMeasureViews>(this, *FOpenedFiles, PageControl1, View1, StatusBar,
                                                  [this] { return FColors->PlotStyle(); });
  // The views follow the pages, the selection, the zoom and the plot's background.
  TMeasureViews* views = FMeasureViews.get();
  connect(PageControl1, &QTabWidget::currentChanged, views, &TMeasureViews::UpdateLater);
  connect(PageControl1, &TPageControl::pagesChanged, views, &TMeasureViews::UpdateLater);
  connect(sl, &QSlider::valueChanged, views, &TMeasureViews::UpdateLater);
  connect(ceBkGnd, &TColorBox::changed, views, &TMeasureViews::UpdateLater);
  for (QAction* a : {actRigolStandard, actRigolInverted, actProgramStandard, actLoaduserColors})
    connect(a, &QAction::triggered, views, &TMeasureViews::UpdateLater);
  FOverview =
      std::make_unique<TOverview>(this, *FOpenedFiles, View1, [this] { return FColors->PlotStyle(); });
  FSummaryStatus = std::make_unique<TSummaryStatus>(*FOpenedFiles, StatusBar);
  connect(new TCalibrationMenu(this, *FOpenedFiles, View1, *FMeasureViews, [this] { return IniFile(); }),
          &TCalibrationMenu::changed, this, &TfmMain::InvalidateActivePaintBox);
  // Null if FormCreate stopped at an error before the settings were opened; the views then keep
  // their defaults.
  if (FIniFile) {
    FMeasureViews->Load(*FIniFile);
    FOverview->Load(*FIniFile);
  }
}

TfmMain::~TfmMain() {
  // An exception leaving a destructor would end the program, so an error while saving is shown
  // here and the releasing goes on.
  try {
    FormDestroy();
  } catch (...) {
    TApplication::HandleException();
  }
  // Released whatever FormDestroy managed.
  FIniFile.reset();
  // Does again what FormDestroy does last, for the case that an error kept it from getting there.
  // After a normal run there is nothing left to release.
  FOpenedFiles->Clear();
  // The current sink refers to this window's message log, so it must be replaced before that log
  // is destroyed.
  SetLogSink(std::move(FPreviousLogSink));
  // If a second window has been made since, the pointer is that window's and stays.
  if (fmMain == this) fmMain = nullptr;
}

QString TfmMain::SettingsPathFor(const QString& ExePath) {
  return SettingsFileBeside(ExePath);
}

QString TfmMain::DefaultSettingsPath() {
  return SettingsFileOfStartedProgram();
}

void TfmMain::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);

  FToolBar = new TToolBar(client, actFileOpenMultiple, actFileSaveAsCSV);
  column->addWidget(FToolBar);
  pnlTop = FToolBar;
  TToolBar& t = *FToolBar;
  // The tool bar's controls are also kept under the window's own names. These are copies of the
  // pointers, so they must be taken again if the tool bar is ever rebuilt.
  btnOpen = t.btnOpen, btnSave = t.btnSave, Label1 = t.Label1, Label2 = t.Label2, Label3 = t.Label3;
  Label4 = t.Label4, ceCh1Color = t.ceCh1Color, ceCh2Color = t.ceCh2Color, ceBkGnd = t.ceBkGnd;
  CeGridLines = t.CeGridLines, chkGrid = t.chkGrid, sl = t.sl;
  for (TColorBox* c : {ceCh1Color, ceCh2Color, ceBkGnd, CeGridLines})
    connect(c, &TColorBox::changed, this, &TfmMain::ceCh1ColorChange);
  // clicked comes from the user and not from setChecked, so a grid switch set in code must ask for
  // its own repaint.
  connect(chkGrid, &QCheckBox::clicked, this, &TfmMain::chkGridClick);
  // valueChanged, in contrast, also comes when code moves the slider, so a zoom set from elsewhere
  // takes the same path.
  connect(sl, &QSlider::valueChanged, this, &TfmMain::slChange);

  const TWindowBody body = CreateWindowBody(*this, *column);
  Panel1 = body.Panel1, PageControl1 = body.PageControl1, splBottom = body.splBottom;
  // pnlBottom and FMessageLog are one and the same widget.
  StatusBar = body.StatusBar, FMessageLog = body.MessageLog, pnlBottom = FMessageLog;
  lblMessageLog = FMessageLog->lblMessageLog, lbLog = FMessageLog->lbLog;
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfmMain::actExportJPGUpdate);
  connect(PageControl1, &TPageControl::pagesChanged, this, &TfmMain::actExportJPGUpdate);
}

// ---------------------------------------------------------------------------------------------
// Window life

void TfmMain::FormCreate() {
  // 1.
  FOpenedFiles->Clear();
  // 2.
  SetActiveFile(nullptr);
  // 3.
  new TWindowCaption(this, PageControl1, QStringLiteral("Kurvix V") + sVersion);
  // 4.
  OpenSettings();
  // 5. With the picked colours of channels 3 and 4.
  FColors->Load();
  // 6.
  itmMessageLog->setChecked(
      FIniFile->ReadBool(QStringLiteral("General"), QStringLiteral("ViewMessageLog"), true));
  // Called directly, because setChecked with the state the item already has sends no signal, and
  // the panel must match the setting in either case.
  itmMessageLogClick();
  // 7. The two tool buttons show only their pictures.
  btnOpen->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnSave->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The features' sections, in the order the exit writes them (the views' once they are made).
  FCsvTime->Load(*FIniFile);
  FRecent->Load(*FIniFile);
  // The features load after OpenSettings, which leaves a settings object in place even when the
  // file cannot be read, so FIniFile can be dereferenced here.
  FExportDialog->Load(*FIniFile);
}

void TfmMain::OpenSettings() {
  try {
    FIniFile = std::make_unique<TMemIniFile>(FSettingsPath);
    FSettingsWritable = true;
  } catch (const Exception&) {
    // The file is there but cannot be read. Say so, run on the built-in settings, and do not write
    // over a file whose contents were never seen.
    TApplication::HandleException();
    FIniFile = std::make_unique<TMemIniFile>(FSettingsPath, QString());
    // The features still load from and save to the object in memory; this flag makes FormDestroy
    // leave out the step that would write the file.
    FSettingsWritable = false;
  }
}

void TfmMain::FormDestroy() {
  // No file is active while the settings are saved and the tabs go, so nothing works on a
  // recording about to be released.
  SetActiveFile(nullptr);
  if (FIniFile) {
    // The sections a fresh start writes, then each feature's, which it writes only once changed.
    FColors->Save();
    FIniFile->WriteBool(QStringLiteral("General"), QStringLiteral("ViewMessageLog"),
                        itmMessageLog->isChecked());
    FCsvTime->Save(*FIniFile);
    FRecent->Save(*FIniFile);
    FExportDialog->Save(*FIniFile);
    FMeasureViews->Save(*FIniFile);
    FOverview->Save(*FIniFile);
    // Up to here the values were changed in memory alone. The folder is made first, as it may not
    // exist before the first save.
    if (FSettingsWritable) {
      MakeSettingsFolder(FSettingsPath);
      FIniFile->UpdateFile();
    }
  }
  FIniFile.reset();
  // Every holder, and with it its reader, mapping and file handle.
  FOpenedFiles->Clear();
}

const TRecording* TfmMain::ActiveFile() const {
  return FOpenedFiles->ActiveFile();
}

void TfmMain::SetActiveFile(const TRecording* Value) {
  FOpenedFiles->SetActiveFile(Value);
}

TRefHolder* TfmMain::ActiveRef() const {
  return FOpenedFiles->ActiveRef();
}

TFlickerFreePaintBox* TfmMain::ActivePaintBox() const {
  return FOpenedFiles->ActivePaintBox();
}

QString TfmMain::StatusText() const {
  return StatusBar->currentMessage();
}

TOpenDialog& TfmMain::dlgOpen() const {
  return FOpenedFiles->Dialog();
}

bool TfmMain::event(QEvent* e) {
  // Qt hands the hint of the item under the mouse or highlighted in a menu to the window as a
  // status tip.
  if (e->type() == QEvent::StatusTip) {
    // The cast is sound because the event's type has just been tested. Returning true keeps
    // QMainWindow from showing the tip itself, which would bypass the "Ready." text.
    AppEventsHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TfmMain::AppEventsHint(const QString& Hint) {
  QString text = GetLongHint(Hint);
  // Qt sends an empty tip when the mouse leaves an item, so the bar falls back to this text and
  // does not go blank.
  if (text.isEmpty()) text = QStringLiteral("Ready.");
  StatusBar->showMessage(text);
}

void TfmMain::itmMessageLogClick() {
  // The item's tick is the one record of whether the log is shown: FormCreate sets it from the
  // settings, and FormDestroy writes it back.
  if (itmMessageLog->isChecked()) {
    pnlBottom->show();
    splBottom->show();
  } else {
    splBottom->hide();
    pnlBottom->hide();
  }
}

void TfmMain::aAboutExecute() {
  if (!fmAboutBox) return;  // only before the start-up has made it
  fmAboutBox->exec();
}

void TfmMain::actExportJPGUpdate() {
  // currentIndex() is -1 when there are no tabs. Both page signals lead here, so opening, closing
  // and switching keep the five actions up to date.
  const bool tabSelected = PageControl1->currentIndex() >= 0;
  for (QAction* a : {actFileClose, actFileSaveAsCSV, actExportJPG, actExportAllCSV, actExportAllJPG})
    a->setEnabled(tabSelected);
}

// ---------------------------------------------------------------------------------------------
// Repaint requests

void TfmMain::InvalidateActivePaintBox() {
  TFlickerFreePaintBox* box = ActivePaintBox();
  if (!box) return;
  // Used without a null test of its own: this relies on TOpenedFiles giving a holder whenever it
  // gives a plot box.
  TRefHolder* ref = ActiveRef();
  // The plot box takes its colour from the scroll box, which shows it wherever the plot leaves room.
  if (ref->Scrollbox) ref->Scrollbox->SetColor(ceBkGnd->Selected());
  if (ref->pbVoltage) ref->pbVoltage->Invalidate();
  box->Invalidate();
  // Null while the window is being built, when the loading of colours can already ask for a
  // repaint.
  if (FOverview) FOverview->Repaint();
}

void TfmMain::ceCh1ColorChange() {
  InvalidateActivePaintBox();
}

void TfmMain::chkGridClick() {
  InvalidateActivePaintBox();
}

// ---------------------------------------------------------------------------------------------
// Files and tabs

void TfmMain::actFileOpenMultipleExecute() {
  // Where the last file opened lies, however it was opened and in whichever session.
  FOpenedFiles->OpenChosen(FRecent->Folder());
}

void TfmMain::OpenRigolFiles(const QStringList& Names) {
  // The recent menu's requests arrive here as well, so files chosen there open in the same way.
  FOpenedFiles->OpenFiles(Names);
}

void TfmMain::OpenRigolFile(const QString& sFileName, bool IsLast) {
  FOpenedFiles->OpenFile(sFileName, IsLast);
}

void TfmMain::actFileCloseExecute() {
  FOpenedFiles->CloseSelected();
}

void TfmMain::PageControl1Changing(bool& AllowChange) {
  (void)AllowChange;  // a switch is never refused
  // Works with Change below: this runs before the page switches, the other one after it.
  FOpenedFiles->Changing();
}

void TfmMain::PageControl1Change() {
  FOpenedFiles->Change();
}

// ---------------------------------------------------------------------------------------------
// Painting and zoom

void TfmMain::FlickerFreePaintBox1Paint(TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
  const TRecording* file = ActiveFile();
  if (!file || !ActivePaintBox() || !Sender || Sender->UnzoomedWidth() == 0) return;
  const TRefHolder* ref = nullptr;
  // The holder is found by its recording and not by the page index, so the guard is given the
  // holder of the very file that is painted. It stays null if none matches.
  for (const auto& holder : *FOpenedFiles)
    if (holder->Recording.get() == file) ref = holder.get();
  GuardedPaint(this, ref, Sender, Canvas, [&] {
    // Read afresh at each paint, so a changed colour needs no more than a repaint to show.
    const TColorScheme c = FColors->ShownColors();
    WaveFilePaint(Sender, Canvas, *file, c.Analog[0], c.Analog[1], c.BkGnd, c.GridLines, c.Grid);
  });
}

void TfmMain::WaveFilePaint(TFlickerFreePaintBox* SenderPaintBox, TCanvas& Canvas,
                            const TRecording& Recording, TColor Ch1Color, TColor Ch2Color, TColor BkGndColor,
                            TColor GridColor, bool DrawGrid) {
  // Starts from the full scheme and replaces five entries, so that colours without a parameter
  // here, such as those of further channels, keep their current values.
  TColorScheme colors = FColors->ShownColors();
  // The two lists are matched by position: a name moved in one must move in the other, or the
  // colours change places.
  std::tie(colors.Analog[0], colors.Analog[1], colors.BkGnd, colors.GridLines, colors.Grid) =
      std::tie(Ch1Color, Ch2Color, BkGndColor, GridColor, DrawGrid);
  PaintPlotBox(Canvas, Recording, *SenderPaintBox, {colors, FColors->TraceLineWidth()},
               FOpenedFiles->SummaryOf(&Recording));
}

void TfmMain::pbVoltagePaint(TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
  const int32_t Idx = PageControl1->currentIndex();
  // With no tab (-1), or a page beyond the last holder, ref is null and operator[] is not reached.
  const TRefHolder* ref =
      Idx >= 0 && size_t(Idx) < FOpenedFiles->size() ? (*FOpenedFiles)[size_t(Idx)].get() : nullptr;
  // At() raises an error for an index beyond the list, so the lookup in pbVoltagePaintRef runs
  // inside the guard and not before it.
  GuardedPaint(this, ref, Sender, Canvas,
               [&] { pbVoltagePaintRef(Idx, Canvas, ceCh1Color->Selected(), ceCh2Color->Selected()); });
}

void TfmMain::pbVoltagePaintRef(int32_t Idx, TCanvas& Canvas, TColor ch1Color, TColor ch2Color) {
  if (Idx < 0) return;
  const TRefHolder& oRef = FOpenedFiles->At(Idx);
  if (!oRef.pbVoltage || !oRef.Recording) return;
  TColorScheme colors = FColors->ShownColors();
  // The first two channels take the colours passed in; the others stay as the scheme has them.
  colors.Analog[0] = ch1Color;
  colors.Analog[1] = ch2Color;
  // Extremes and geometry come from the holder, as they do for the exported picture, so the strip
  // on screen and the one in the file are made from the same input.
  PaintVoltageStrip(StripInput(*oRef.Recording, oRef.Extremes(), StripGeometryOf(oRef)), Canvas, colors);
}

void TfmMain::slChange() {
  // The slider also moves when nothing needs redrawing; ApplyZoom's result decides, so the plot is
  // repainted just when it says so.
  if (FNavigation->ApplyZoom()) InvalidateActivePaintBox();
}

bool TfmMain::AppEventsMessage(QObject* Target, QEvent* Event) {
  // The result goes back to the caller unchanged, so TNavigation alone decides what is reported
  // for a wheel event.
  return FNavigation->WheelMessage(Target, Event);
}
