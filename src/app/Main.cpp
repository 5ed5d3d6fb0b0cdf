#include "Main.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "About.h"
#include "Images.h"
#include "ToolBarLayout.h"
#include "export/ColorSchemes.h"
#include "widgets/Application.h"
#include "widgets/ColorBox.h"
#include "widgets/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"
#include "platform/SettingsLocation.h"
#include "platform/SysUtils.h"
#include "platform/Version.h"
#include "canvas/Fonts.h"
#include "geometry/PageGeometry.h"
#include "view/RefHolder.h"

const QString Ver = QString::fromLatin1(kKurvixVersion);
QString sVersion = Ver;
TfmMain* fmMain = nullptr;

namespace {

// The parts of a hint: "short|long"; without a bar both are the whole text.
QString GetShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? hint : hint.left(bar);
}
QString GetLongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? hint : hint.mid(bar + 1);
}

// The zoom track bar. Ticks every 10 over 10..4000 would lie half a pixel apart and merge into a
// bar; this one draws every tick that has room, and thins the rest to whole multiples.
class TTrackBar : public QSlider {
 public:
  using QSlider::QSlider;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const int range = maximum() - minimum();
    const int span = groove.width() - handle.width();
    if (tickPosition() != NoTicks && tickInterval() > 0 && range > 0 && span > 0) {
      // Ticks at least 4 px apart: the interval times 1, 2, 5, 10, 20, 50...
      long long step = tickInterval();
      for (int i = 1; step * span < 4LL * range; ++i) {
        static constexpr int kNice[] = {1, 2, 5};
        long long mult = kNice[i % 3];
        for (int d = 0; d < i / 3; ++d) mult *= 10;
        step = tickInterval() * mult;
      }
      p.setPen(palette().color(QPalette::WindowText));
      const int y0 = handle.bottom() + 2, y1 = std::min(height() - 1, y0 + 3);
      auto tick = [&](int v) {
        const int x = groove.left() + handle.width() / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
        p.drawLine(x, y0, x, y1);
      };
      const long long first = (minimum() + step - 1) / step * step;
      tick(minimum());
      for (long long v = first; v < maximum(); v += step)
        if (v != minimum()) tick(static_cast<int>(v));
      tick(maximum());
    }
    p.drawComplexControl(QStyle::CC_Slider, opt);
  }
};

// The least widths of the tool bar's controls that give up room on a narrow bar: a colour box still
// shows its colour and the start of its name, the slider still has room to move; and the room kept
// free right of the last control.
constexpr int kMinColorBoxWidth = 60;
constexpr int kMinZoomSliderWidth = 110;
constexpr int kToolBarMargin = 4;

}  // namespace

void TPageControl::tabInserted(int index) {
  QTabWidget::tabInserted(index);
  Q_EMIT pagesChanged();
}

void TPageControl::tabRemoved(int index) {
  QTabWidget::tabRemoved(index);
  Q_EMIT pagesChanged();
}

// ---------------------------------------------------------------------------------------------
// Construction

TfmMain::TfmMain(const QString& SettingsPath, QWidget* parent)
    : QMainWindow(parent),
      FSettingsPath(SettingsPath.isEmpty() ? DefaultSettingsPath() : SettingsPath),
      FOpenDialog(std::make_unique<TOpenDialog>()) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Kurvix"));
  setFont(SansSerif(11));
  setWindowIcon(AppIcon());

  FOpenDialog->Filter = QStringLiteral("Rigol WFM Files|*.WFM");
  FOpenDialog->DefaultExt = QStringLiteral("WFM");

  CreateActions();
  CreateMenus();
  CreateControls();
  InitView();
  InitFiles();
  InitCsvTime();
  InitNavigate();
  // Every control of the tool bar is in its form place by now: the bar keeps them in view whatever
  // its width.
  new TToolBarLayout(pnlTop,
                     {{ceCh1Color, kMinColorBoxWidth},
                      {ceCh2Color, kMinColorBoxWidth},
                      {ceBkGnd, kMinColorBoxWidth},
                      {CeGridLines, kMinColorBoxWidth},
                      {sl, kMinZoomSliderWidth}},
                     kToolBarMargin);
  actExportJPGUpdate();
  // Client area 1130 x 916; the menu bar lies above it.
  resize(1130, 916 + menuBar()->sizeHint().height());

  fmMain = this;
  FPreviousLogSink = SetLogSink([this](const QString& line) { AppendLogLine(line); });
  try {
    FormCreate();
  } catch (...) {
    // As any handler: shown, and the window opens with what was done before the error.
    TApplication::HandleException();
  }
  InitMeasure();
}

TfmMain::~TfmMain() {
  try {
    FormDestroy();
  } catch (...) {
    TApplication::HandleException();
  }
  // Released whatever FormDestroy managed.
  FIniFile.reset();
  FOpenedFiles.clear();
  SetLogSink(std::move(FPreviousLogSink));
  if (fmMain == this) fmMain = nullptr;
}

QString TfmMain::SettingsPathFor(const QString& ExePath) {
  return SettingsFileBeside(ExePath);
}

QString TfmMain::DefaultSettingsPath() {
  return SettingsFileOfStartedProgram();
}

void TfmMain::CreateActions() {
  auto make = [this](const char* name, const char* category, const QString& caption, const QString& hint,
                     int picture) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("category", QString::fromLatin1(category));
    a->setProperty("hint", hint);
    if (!hint.isEmpty()) {
      a->setToolTip(GetShortHint(hint));
      a->setStatusTip(GetLongHint(hint));
    }
    if (picture >= 0) {
      a->setIcon(MainIcon(picture));
      a->setProperty("imageIndex", picture);
    }
    addAction(a);  // shortcuts work anywhere in the window
    return a;
  };
  actFileOpenMultiple = make("actFileOpenMultiple", "File", QStringLiteral("&Open..."), {}, imgOpen);
  actFileOpenMultiple->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  actFileClose = make("actFileClose", "File", QStringLiteral("Close"), {}, -1);
  actFileSaveAsCSV = make("actFileSaveAsCSV", "File", QStringLiteral("Export CSV"), {}, imgExportCSV);
  actExportJPG = make("actExportJPG", "File", QStringLiteral("Export JPG"), {}, -1);
  actExportAllCSV = make("actExportAllCSV", "File", QStringLiteral("Export All CSVs"), {}, -1);
  actExportAllJPG = make("actExportAllJPG", "File", QStringLiteral("Export All JPGs"), {}, -1);
  FileExit =
      make("FileExit", "File", QStringLiteral("E&xit"), QStringLiteral("Exit|Quits the application"), -1);
  actRigolStandard = make("actRigolStandard", "View", QStringLiteral("Rigol Standard Colors (Dark)"),
                          QStringLiteral("Loads Rigol Standard Colors from INI [Colors_Rigol]"), imgColors);
  actRigolInverted = make("actRigolInverted", "View", QStringLiteral("Rigol Inverted Colors (Light)"),
                          QStringLiteral("Loads Rigol Light Colors from INI [Colors_Light]"), imgLightColors);
  actProgramStandard = make("actProgramStandard", "View", QStringLiteral("Program Standard Colors"),
                            QStringLiteral("Loads Default Colors from INI [Colors_Program]"), imgColors);
  actLoaduserColors = make("actLoaduserColors", "View", QStringLiteral("Load User Standard Colors"),
                           QStringLiteral("Loads colors from INI [colors_user]"), imgColors);
  actSaveUserColors = make("actSaveUserColors", "View", QStringLiteral("Save Current Colors As User Colors"),
                           QStringLiteral("Saves Settings to [Colors_User]"), imgColors);
  aAbout = make("aAbout", "Help", QStringLiteral("About..."), {}, -1);

  connect(actFileOpenMultiple, &QAction::triggered, this, &TfmMain::actFileOpenMultipleExecute);
  connect(actFileClose, &QAction::triggered, this, &TfmMain::actFileCloseExecute);
  connect(actFileSaveAsCSV, &QAction::triggered, this, &TfmMain::actFileSaveAsCSVExecute);
  connect(actExportJPG, &QAction::triggered, this, &TfmMain::actExportJPGExecute);
  connect(actExportAllCSV, &QAction::triggered, this, &TfmMain::actExportAllCSVExecute);
  connect(actExportAllJPG, &QAction::triggered, this, &TfmMain::actExportAllJPGExecute);
  connect(FileExit, &QAction::triggered, this, &QWidget::close);
  connect(actRigolStandard, &QAction::triggered, this, &TfmMain::actRigolStandardExecute);
  connect(actRigolInverted, &QAction::triggered, this, &TfmMain::actRigolInvertedExecute);
  connect(actProgramStandard, &QAction::triggered, this, &TfmMain::actProgramStandardExecute);
  connect(actLoaduserColors, &QAction::triggered, this, &TfmMain::actLoaduserColorsExecute);
  connect(actSaveUserColors, &QAction::triggered, this, &TfmMain::actSaveUserColorsExecute);
  connect(aAbout, &QAction::triggered, this, &TfmMain::aAboutExecute);
}

void TfmMain::CreateMenus() {
  // A menu item with a caption of its own: the action's face under another name, enabled with it.
  auto item = [this](const char* name, const QString& caption, QAction* action) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setIcon(action->icon());
    a->setStatusTip(action->statusTip());
    a->setEnabled(action->isEnabled());
    connect(action, &QAction::changed, a, [a, action] { a->setEnabled(action->isEnabled()); });
    connect(a, &QAction::triggered, action, [action] { action->trigger(); });
    return a;
  };
  ExportJPG1 = item("ExportJPG1", QStringLiteral("Export Image"), actExportJPG);
  ExportJPG2 = item("ExportJPG2", QStringLiteral("Export All Images"), actExportAllJPG);

  itmAsJPG = new QAction(QStringLiteral("Image As JPG"), this);
  itmAsJPG->setObjectName(QStringLiteral("itmAsJPG"));
  itmAsPNG = new QAction(QStringLiteral("Image As PNG"), this);
  itmAsPNG->setObjectName(QStringLiteral("itmAsPNG"));
  grpImageFormat = new QActionGroup(this);
  grpImageFormat->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  for (QAction* a : {itmAsJPG, itmAsPNG}) {
    a->setCheckable(true);
    grpImageFormat->addAction(a);
  }
  itmAsPNG->setChecked(true);

  itmMessageLog = new QAction(QStringLiteral("Message Log"), this);
  itmMessageLog->setObjectName(QStringLiteral("itmMessageLog"));
  itmMessageLog->setCheckable(true);
  // The item has flipped its tick by the time triggered() arrives.
  connect(itmMessageLog, &QAction::triggered, this, &TfmMain::itmMessageLogClick);

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mnuMain"));
  File1 = bar->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  File1->addAction(actFileOpenMultiple);
  File1->addAction(actFileClose);
  File1->addSeparator();
  File1->addAction(actFileSaveAsCSV);
  File1->addAction(ExportJPG1);
  File1->addSeparator();
  File1->addAction(actExportAllCSV);
  File1->addAction(ExportJPG2);
  File1->addSeparator();
  File1->addAction(itmAsJPG);
  File1->addAction(itmAsPNG);
  File1->addSeparator();
  File1->addAction(FileExit);

  View1 = bar->addMenu(QStringLiteral("View"));
  View1->setObjectName(QStringLiteral("View1"));
  View1->addAction(actRigolStandard);
  View1->addAction(actRigolInverted);
  View1->addAction(actProgramStandard);
  View1->addAction(actLoaduserColors);
  View1->addSeparator();
  View1->addAction(actSaveUserColors);
  View1->addSeparator();
  View1->addAction(itmMessageLog);

  About1 = bar->addMenu(QStringLiteral("Help"));
  About1->setObjectName(QStringLiteral("About1"));
  About1->addAction(aAbout);
}

void TfmMain::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(client);

  // Tool bar: fixed places, as laid out.
  pnlTop = new QWidget(client);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(41);
  column->addWidget(pnlTop);

  auto button = [this](const char* name, QAction* action, int x) {
    auto* b = new QToolButton(pnlTop);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setGeometry(x, 8, 25, 25);
    return b;
  };
  btnOpen = button("btnOpen", actFileOpenMultiple, 10);
  btnSave = button("btnSave", actFileSaveAsCSV, 40);

  // Labels start where the form puts them and are centred on the height of the colour boxes, so
  // their text lines up with the boxes' whatever font stands in.
  auto label = [this](const char* name, const QString& caption, int x) {
    auto* l = new QLabel(caption, pnlTop);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setGeometry(x, 10, l->sizeHint().width(), 22);
    return l;
  };
  auto colorBox = [this](const char* name, TColor color, int x, int width) {
    auto* c = new TColorBox(pnlTop);
    c->setObjectName(QString::fromLatin1(name));
    c->SetDefaultColorColor(color);
    c->SetSelected(color);
    c->setGeometry(x, 10, width, 22);
    connect(c, &TColorBox::changed, this, &TfmMain::ceCh1ColorChange);
    return c;
  };
  Label1 = label("Label1", QStringLiteral("Ch1"), 79);
  ceCh1Color = colorBox("ceCh1Color", kProgramColors[0], 108, 100);
  Label2 = label("Label2", QStringLiteral("Ch2"), 224);
  ceCh2Color = colorBox("ceCh2Color", kProgramColors[1], 258, 100);
  Label3 = label("Label3", QStringLiteral("BkGnd"), 368);
  ceBkGnd = colorBox("ceBkGnd", kProgramColors[2], 412, 110);
  chkGrid = new QCheckBox(QStringLiteral("GridLines"), pnlTop);
  chkGrid->setObjectName(QStringLiteral("chkGrid"));
  // The form gives the check box 65 px, enough for its caption in the font it was drawn with. Where
  // the font standing in is wider, the box takes what its caption needs and the controls to its
  // right move over by as much, so no caption is cut.
  const int gridCaption = std::max(65, chkGrid->sizeHint().width());
  const int shift = std::max(0, 528 + gridCaption + 6 - 599);
  chkGrid->setGeometry(528, 12, gridCaption, 17);
  chkGrid->setChecked(true);
  connect(chkGrid, &QCheckBox::clicked, this, &TfmMain::chkGridClick);
  CeGridLines = colorBox("CeGridLines", kProgramColors[3], 599 + shift, 93);
  Label4 = label("Label4", QStringLiteral("Zoom"), 709 + shift);

  sl = new TTrackBar(Qt::Horizontal, pnlTop);
  sl->setObjectName(QStringLiteral("sl"));
  sl->setGeometry(742 + shift, 4, 202, 32);
  sl->setRange(10, 4000);
  sl->setPageStep(10);
  sl->setSingleStep(1);
  sl->setTickPosition(QSlider::TicksBelow);
  sl->setTickInterval(10);
  sl->setValue(100);
  // valueChanged comes only on a real change, whoever moves the slider.
  connect(sl, &QSlider::valueChanged, this, &TfmMain::slChange);

  // Page area above, message log below, the splitter's bar between them.
  splMain = new QSplitter(Qt::Vertical, client);
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setHandleWidth(5);
  splMain->setChildrenCollapsible(false);
  column->addWidget(splMain, 1);

  Panel1 = new QWidget;
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // The tabs, and right of them whatever panel a view adds (the measurements), under the tool bar.
  auto* pageLayout = new QHBoxLayout(Panel1);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  PageControl1 = new TPageControl(Panel1);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setFont(SansSerif(kPageFontPixelSize));
  pageLayout->addWidget(PageControl1, 1);
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfmMain::actExportJPGUpdate);
  connect(PageControl1, &TPageControl::pagesChanged, this, &TfmMain::actExportJPGUpdate);

  pnlBottom = new QWidget;
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* logLayout = new QVBoxLayout(pnlBottom);
  logLayout->setContentsMargins(0, 20, 0, 0);
  lblMessageLog = new QLabel(QStringLiteral("Message Log"), pnlBottom);
  lblMessageLog->setObjectName(QStringLiteral("lblMessageLog"));
  QFont bold = SansSerif(11);
  bold.setBold(true);
  lblMessageLog->setFont(bold);
  lblMessageLog->move(8, 3);
  lblMessageLog->adjustSize();
  lbLog = new QListWidget(pnlBottom);
  lbLog->setObjectName(QStringLiteral("lbLog"));
  lbLog->setSelectionMode(QAbstractItemView::SingleSelection);
  lbLog->setSortingEnabled(false);
  lbLog->setUniformItemSizes(true);
  logLayout->addWidget(lbLog);

  splMain->addWidget(Panel1);
  splMain->addWidget(pnlBottom);
  splMain->setStretchFactor(0, 1);
  splMain->setStretchFactor(1, 0);
  splBottom = splMain->handle(1);
  splBottom->setObjectName(QStringLiteral("splBottom"));
  splBottom->setCursor(Qt::SizeVerCursor);
  // Status bar 19 + log 177 + bar 5 + tool bar 41 leave the page area 674 of the 916.
  splMain->setSizes({674, 177});

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(19);
  setStatusBar(StatusBar);
}

// ---------------------------------------------------------------------------------------------
// Window life

void TfmMain::FormCreate() {
  // 1.
  FOpenedFiles.clear();
  // 2.
  SetActiveFile(nullptr);
  // 3.
  setWindowTitle(QStringLiteral("Kurvix V") + sVersion);
  // 4.
  OpenSettings();
  // 5.
  LoadColors(QStringLiteral("Colors"));
  // 6.
  itmMessageLog->setChecked(
      FIniFile->ReadBool(QStringLiteral("General"), QStringLiteral("ViewMessageLog"), true));
  itmMessageLogClick();
  // 7. The two tool buttons show only their pictures.
  btnOpen->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnSave->setToolButtonStyle(Qt::ToolButtonIconOnly);
  LoadCsvTime();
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
    FSettingsWritable = false;
  }
}

void TfmMain::FormDestroy() {
  SetActiveFile(nullptr);
  if (FIniFile) {
    SaveColors(QStringLiteral("Colors"));
    FIniFile->WriteBool(QStringLiteral("General"), QStringLiteral("ViewMessageLog"),
                        itmMessageLog->isChecked());
    SaveCsvTime();
    SaveRecentFiles();
    SaveMeasureSwitches();
    if (FSettingsWritable) {
      MakeSettingsFolder(FSettingsPath);
      FIniFile->UpdateFile();
    }
  }
  FIniFile.reset();
  // Every holder, and with it its reader, mapping and file handle.
  FOpenedFiles.clear();
}

void TfmMain::SetActiveFile(const TRigolWFMFile* Value) {
  FActiveFile = Value;
}

QString TfmMain::StatusText() const {
  return StatusBar->currentMessage();
}

void TfmMain::AppendLogLine(const QString& line) {
  lbLog->addItem(line);
  lbLog->setCurrentRow(lbLog->count() - 1);
  lbLog->scrollToBottom();
}

bool TfmMain::event(QEvent* e) {
  // Qt hands the hint of the item under the mouse or highlighted in a menu to the window as a
  // status tip.
  if (e->type() == QEvent::StatusTip) {
    AppEventsHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TfmMain::AppEventsHint(const QString& Hint) {
  QString text = GetLongHint(Hint);
  if (text.isEmpty()) text = QStringLiteral("Ready.");
  StatusBar->showMessage(text);
}

void TfmMain::itmMessageLogClick() {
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
  const bool tabSelected = PageControl1->currentIndex() >= 0;
  for (QAction* a : {actFileClose, actFileSaveAsCSV, actExportJPG, actExportAllCSV, actExportAllJPG})
    a->setEnabled(tabSelected);
}

// ---------------------------------------------------------------------------------------------
// Colour schemes

void TfmMain::LoadColors(const QString& sSection) {
  LoadColorsDefault(sSection, kProgramColors);
}

void TfmMain::LoadColorsDefault(const QString& sSection, const std::array<TColor, 4>& aColors) {
  const TColorScheme scheme = ReadColorScheme(*FIniFile, sSection, aColors);
  ceCh1Color->SetSelected(scheme.Ch1);
  ceCh2Color->SetSelected(scheme.Ch2);
  ceBkGnd->SetSelected(scheme.BkGnd);
  CeGridLines->SetSelected(scheme.GridLines);
  chkGrid->setChecked(scheme.Grid);
}

void TfmMain::SaveColors(const QString& sSection) {
  FIniFile->WriteInteger(sSection, QStringLiteral("ceCh1Color"), ceCh1Color->Selected());
  FIniFile->WriteInteger(sSection, QStringLiteral("ceCh2Color"), ceCh2Color->Selected());
  FIniFile->WriteInteger(sSection, QStringLiteral("ceBkGnd"), ceBkGnd->Selected());
  FIniFile->WriteInteger(sSection, QStringLiteral("CeGridLines"), CeGridLines->Selected());
  FIniFile->WriteBool(sSection, QStringLiteral("chkGrid"), chkGrid->isChecked());
}

void TfmMain::actProgramStandardExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::Program), PresetDefaults(TColorPreset::Program));
  InvalidateActivePaintBox();
}

void TfmMain::actRigolInvertedExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::RigolInverted), PresetDefaults(TColorPreset::RigolInverted));
  InvalidateActivePaintBox();
}

void TfmMain::actRigolStandardExecute() {
  LoadColorsDefault(PresetSection(TColorPreset::RigolStandard), PresetDefaults(TColorPreset::RigolStandard));
  InvalidateActivePaintBox();
}

void TfmMain::actLoaduserColorsExecute() {
  LoadColors(QStringLiteral("Colors_User"));
  InvalidateActivePaintBox();
}

void TfmMain::actSaveUserColorsExecute() {
  SaveColors(QStringLiteral("Colors_User"));
}

// ---------------------------------------------------------------------------------------------
// Repaint requests

void TfmMain::InvalidateActivePaintBox() {
  TFlickerFreePaintBox* box = ActivePaintBox();
  if (!box) return;
  TRefHolder* ref = ActiveRef();
  // The plot box takes its colour from the scroll box, which shows it wherever the plot leaves room.
  if (ref->Scrollbox) ref->Scrollbox->SetColor(ceBkGnd->Selected());
  if (ref->pbVoltage) ref->pbVoltage->Invalidate();
  box->Invalidate();
}

void TfmMain::ceCh1ColorChange() {
  InvalidateActivePaintBox();
}

void TfmMain::chkGridClick() {
  InvalidateActivePaintBox();
}

// ---------------------------------------------------------------------------------------------
// Wired for the work that follows: open and close (with the file view holder), the exports, zoom.
