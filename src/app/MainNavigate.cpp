// Moving around the recordings: zoom around a point of the view (Ctrl + wheel, the zoom keys,
// Actual Size), Zoom to Fit, the scroll keys, the tab keys, the recent files and the zoom label.
// The slider and the plain wheel keep their own rules (MainView.cpp); everything here ends in
// setting the slider, so slChange stays the one place that applies a zoom.
#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTabBar>
#include <algorithm>

#include "Main.h"
#include "RecentFiles.h"
#include "widgets/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "view/Navigate.h"
#include "view/RefHolder.h"
#include "geometry/Zoom.h"

namespace {

// Hands the key presses that reach the tab widget (from the plot's scroll box, which takes the
// focus on a click, and from anything else on a page) or its tab bar to the window's navigation
// before the tab bar's own handling, which would take the arrows and ends to switch tabs.
class TNavigateKeys : public QObject {
 public:
  explicit TNavigateKeys(TfmMain* Owner) : FOwner(Owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!FOwner->NavigateKey(key->key(), key->modifiers())) return false;
    key->accept();
    return true;
  }

 private:
  TfmMain* FOwner;
};

}  // namespace

void TfmMain::InitNavigate() {
  auto make = [this](const char* name, const QString& caption, const QString& hint,
                     const QList<QKeySequence>& keys) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setStatusTip(hint);
    a->setShortcuts(keys);
    addAction(a);
    return a;
  };
  actZoomIn =
      make("actZoomIn", QStringLiteral("Zoom In"), QStringLiteral("Zooms in by a tenth around the centre"),
           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  actZoomOut =
      make("actZoomOut", QStringLiteral("Zoom Out"), QStringLiteral("Zooms out by a tenth around the centre"),
           {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  actZoomToFit =
      make("actZoomToFit", QStringLiteral("Zoom to Fit"),
           QStringLiteral("Shows the whole recording in the view"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
  actActualSize = make("actActualSize", QStringLiteral("Actual Size"), QStringLiteral("Returns to zoom 100"),
                       {QKeySequence(Qt::CTRL | Qt::Key_0)});
  actNextTab = make("actNextTab", QStringLiteral("Next Tab"), QStringLiteral("Shows the next file"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Tab)});
  actPreviousTab =
      make("actPreviousTab", QStringLiteral("Previous Tab"), QStringLiteral("Shows the previous file"),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
  // The window's own commands get the keys Linux programs use for them.
  actFileClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  FileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  aAbout->setShortcut(QKeySequence(Qt::Key_F1));

  connect(actZoomIn, &QAction::triggered, this, [this] { WheelZoomAround(-1, -1); });
  connect(actZoomOut, &QAction::triggered, this, [this] { WheelZoomAround(1, -1); });
  connect(actZoomToFit, &QAction::triggered, this, &TfmMain::actZoomToFitExecute);
  connect(actActualSize, &QAction::triggered, this, &TfmMain::actActualSizeExecute);
  connect(actNextTab, &QAction::triggered, this, [this] {
    if (const int n = PageControl1->count(); n > 1) SelectTabAsUser((PageControl1->currentIndex() + 1) % n);
  });
  connect(actPreviousTab, &QAction::triggered, this, [this] {
    if (const int n = PageControl1->count(); n > 1)
      SelectTabAsUser((PageControl1->currentIndex() + n - 1) % n);
  });

  itmOpenRecent = new QMenu(QStringLiteral("Open &Recent"), this);
  itmOpenRecent->setObjectName(QStringLiteral("itmOpenRecent"));
  File1->insertMenu(actFileClose, itmOpenRecent);
  connect(itmOpenRecent, &QMenu::aboutToShow, this, &TfmMain::FillRecentMenu);

  View1->addSeparator();
  for (QAction* a : {actZoomIn, actZoomOut, actZoomToFit, actActualSize}) View1->addAction(a);
  View1->addSeparator();
  View1->addAction(actNextTab);
  View1->addAction(actPreviousTab);

  lblZoom = new QLabel(pnlTop);
  lblZoom->setObjectName(QStringLiteral("lblZoom"));
  lblZoom->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblZoom->setGeometry(sl->geometry().right() + 5, 10, 60, 22);
  auto showZoom = [this](int position) { lblZoom->setText(Format(QStringLiteral("%d%%"), {position})); };
  showZoom(sl->value());
  connect(sl, &QSlider::valueChanged, this, showZoom);

  // Installed after the tab switch hook, so it sees the keys first.
  FNavigateKeys = std::make_unique<TNavigateKeys>(this);
  PageControl1->installEventFilter(FNavigateKeys.get());
  PageControl1->tabBar()->installEventFilter(FNavigateKeys.get());
}

// ---------------------------------------------------------------------------------------------
// Zoom around a point

void TfmMain::ZoomAround(int32_t Position, int32_t PointerX) {
  TRefHolder* ref = FActiveFile ? ActiveRef() : nullptr;
  TFlickerFreePaintBox* box = ref ? ref->PaintBox.data() : nullptr;
  TScrollBox* scroll = ref ? ref->Scrollbox.data() : nullptr;
  if (!box || !scroll) {
    sl->setValue(Position);  // as the slider would: it moves, and nothing else does
    return;
  }
  const int32_t oldWidth = box->Width(), oldPosition = scroll->HorzPosition();
  sl->setValue(Position);
  const int32_t newWidth = box->Width();
  if (newWidth == oldWidth) return;
  scroll->SetHorzPosition(
      ScrollToKeepColumn(oldWidth, newWidth, oldPosition, PointerX, scroll->ClientWidth()));
}

void TfmMain::WheelZoomAround(int Notches, int32_t PointerX) {
  if (PointerX < 0) {
    const TRefHolder* ref = ActiveRef();
    PointerX = ref && ref->Scrollbox ? ref->Scrollbox->ClientWidth() / 2 : 0;
  }
  const int direction = WheelDirection(Notches);
  for (int n = std::abs(Notches); n > 0; --n) ZoomAround(WheelZoomPosition(sl->value(), direction), PointerX);
}

void TfmMain::actZoomToFitExecute() {
  TRefHolder* ref = FActiveFile ? ActiveRef() : nullptr;
  if (!ref || !ref->PaintBox || !ref->Scrollbox || ref->PaintBox->Tag() == 0) return;
  sl->setValue(FitZoomPosition(ref->PaintBox->Tag(), ref->Scrollbox->ClientWidth()));
  ref->Scrollbox->SetHorzPosition(0);
}

void TfmMain::actActualSizeExecute() {
  const TRefHolder* ref = ActiveRef();
  ZoomAround(100, ref && ref->Scrollbox ? ref->Scrollbox->ClientWidth() / 2 : 0);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TfmMain::NavigateKey(int Key, Qt::KeyboardModifiers Modifiers) {
  TRefHolder* ref = ActiveRef();
  if (!ref || !ref->Scrollbox) return false;
  // Shift is part of typing "+" on many layouts; the other modifiers make other commands.
  if (Modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  TScrollBox& scroll = *ref->Scrollbox;
  auto scrollBy = [&](TScrollKey k) {
    scroll.SetHorzPosition(
        ScrollKeyPosition(k, scroll.HorzPosition(), scroll.ClientWidth(), scroll.HorzRange()));
  };
  switch (Key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      WheelZoomAround(-1, -1);
      return true;
    case Qt::Key_Minus:
      WheelZoomAround(1, -1);
      return true;
    default:
      break;
  }
  if (Modifiers & Qt::ShiftModifier) return false;
  switch (Key) {
    case Qt::Key_Left:
      scrollBy(TScrollKey::LineLeft);
      return true;
    case Qt::Key_Right:
      scrollBy(TScrollKey::LineRight);
      return true;
    case Qt::Key_PageUp:
      scrollBy(TScrollKey::PageLeft);
      return true;
    case Qt::Key_PageDown:
      scrollBy(TScrollKey::PageRight);
      return true;
    case Qt::Key_Home:
      scrollBy(TScrollKey::Home);
      return true;
    case Qt::Key_End:
      scrollBy(TScrollKey::End);
      return true;
    default:
      return false;
  }
}

void TfmMain::SelectTabAsUser(int Index) {
  if (Index < 0 || Index >= PageControl1->count() || Index == PageControl1->currentIndex()) return;
  // As the user's input does: the tab widget's report of the new page then runs both steps of the
  // switch (InitFiles).
  QScopedValueRollback<int> userInput(FTabInputDepth, FTabInputDepth + 1);
  PageControl1->setCurrentIndex(Index);
}

// ---------------------------------------------------------------------------------------------
// Recent files

QStringList TfmMain::RecentFiles() {
  if (!FRecentLoaded && FIniFile) {
    FRecentFiles = ReadRecentFiles(*FIniFile);
    FRecentLoaded = true;
  }
  return FRecentFiles;
}

void TfmMain::NoteOpenedFile(const TRefHolder& oRef) {
  const QString path = AbsoluteFileName(oRef.FileName);
  if (const int idx = PageControl1->indexOf(oRef.tab); idx >= 0)
    PageControl1->setTabToolTip(idx, PrintableText(path));
  // A name the settings file cannot hold as one line of its own (a line break, bytes that are not
  // text) would come back as another name, or as settings of its own: such a file is not listed.
  if (FIniFile && !FIniFile->CanStoreValue(path)) return;
  FRecentFiles = WithRecentFile(RecentFiles(), path);
  FRecentChanged = true;
}

void TfmMain::OpenRecentFile(const QString& Path) {
  if (!IsRegularFile(Path)) {
    FRecentFiles = RecentFiles();
    FRecentFiles.removeAll(Path);
    FRecentChanged = true;
    ShowMessage(QStringLiteral("The file ") + Path +
                QStringLiteral(" no longer exists. It has been removed from the recent files."));
    return;
  }
  OpenRigolFiles({Path});
}

void TfmMain::SaveRecentFiles() {
  if (FRecentChanged && FIniFile) WriteRecentFiles(*FIniFile, FRecentFiles);
}

void TfmMain::ClearRecentFiles() {
  FRecentFiles = RecentFiles();
  if (FRecentFiles.isEmpty()) return;
  FRecentFiles.clear();
  FRecentChanged = true;
}

void TfmMain::FillRecentMenu() {
  itmOpenRecent->clear();
  const QStringList list = RecentFiles();
  if (list.isEmpty()) itmOpenRecent->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
  for (int i = 0; i < list.size(); ++i) {
    const QString path = list[i];
    QAction* a = itmOpenRecent->addAction(RecentFileCaption(i, path));
    a->setStatusTip(path);
    if (!IsRegularFile(path)) {
      // A file that is gone stays choosable, so that choosing it takes it off the list; it is shown
      // in italics and says so.
      QFont italic = a->font();
      italic.setItalic(true);
      a->setFont(italic);
      a->setStatusTip(MissingRecentFileHint(path));
    }
    connect(a, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  itmOpenRecent->addSeparator();
  itmClearRecent = itmOpenRecent->addAction(QStringLiteral("Clear Recent Files"));
  itmClearRecent->setObjectName(QStringLiteral("itmClearRecent"));
  itmClearRecent->setStatusTip(QStringLiteral("Empties the list of recent files"));
  itmClearRecent->setEnabled(!list.isEmpty());
  connect(itmClearRecent, &QAction::triggered, this, &TfmMain::ClearRecentFiles);
}
