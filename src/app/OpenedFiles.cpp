#include "OpenedFiles.h"

#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTabBar>
#include <QUrl>

#include "geometry/Extent.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "recording/LoadReport.h"
#include "view/RefHolder.h"
#include "widgets/Dialogs.h"

namespace {

// The local files among dropped URLs, in the order given. Folders are left out: the open dialog
// would not let them be chosen either.
QStringList DroppedFiles(const QMimeData* Data) {
  QStringList names;
  if (!Data || !Data->hasUrls()) return names;
  for (const QUrl& url : Data->urls()) {
    if (!url.isLocalFile()) continue;
    // The URL's path carries the name's bytes percent-encoded; toLocalFile() would read them as
    // UTF-8 and lose the others.
    const QString name = AbsoluteFileName(
        DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    struct stat st {};
    if (::stat(EncodeFileName(name).constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    names << name;
  }
  return names;
}

// The input by which the user can select a tab. Touches reach the tab bar as mouse events.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Shortcut:  // a tab's mnemonic
      return true;
    default:
      return false;
  }
}

// Delivers the user's input to the widgets it watches itself, counting in Depth while it does. The
// watched widgets get each event exactly as without the hook: it is the last of their filters to
// run (the one installed first), and it hands the event to the widget as the application would.
class TUserInputHook : public QObject {
 public:
  explicit TUserInputHook(int& Depth) : FDepth(Depth) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    QScopedValueRollback<int> delivering(FDepth, FDepth + 1);
    watched->event(event);
    return true;
  }

 private:
  int& FDepth;
};

}  // namespace

void TPageControl::tabInserted(int index) {
  QTabWidget::tabInserted(index);
  Q_EMIT pagesChanged();
}

void TPageControl::tabRemoved(int index) {
  QTabWidget::tabRemoved(index);
  Q_EMIT pagesChanged();
}

QStringList WindowFiles(const QStringList& Named) {
  QStringList names;
  for (const QString& name : Named) names << AbsoluteFileName(name);
  return names;
}

TOpenedFiles::TOpenedFiles(QWidget* Window, TPageControl* Pages, QSlider* Zoom)
    : FWindow(Window), FPages(Pages), FZoom(Zoom), FDialog(std::make_unique<TOpenDialog>()) {
  FDialog->Filter = QStringLiteral("Rigol WFM Files|*.WFM");
  FDialog->DefaultExt = QStringLiteral("WFM");
  // The tab widget tells of every new current page, whoever made it, and by then the page is
  // current; so both steps of the user's switch run at that moment, in their order.
  FTabInputHook = std::make_unique<TUserInputHook>(FTabInputDepth);
  Pages->installEventFilter(FTabInputHook.get());
  Pages->tabBar()->installEventFilter(FTabInputHook.get());
  connect(Pages, &QTabWidget::currentChanged, this, [this](int) {
    if (FSelectingPage || FTabInputDepth == 0) return;
    Changing();
    Change();
  });
  Window->setAcceptDrops(true);
  Window->installEventFilter(this);
}

TOpenedFiles::~TOpenedFiles() = default;

void TOpenedFiles::Clear() {
  FItems.clear();
}

TRefHolder& TOpenedFiles::At(int32_t Idx) const {
  if (Idx < 0 || static_cast<size_t>(Idx) >= FItems.size()) throw EListError(Idx);
  return *FItems[static_cast<size_t>(Idx)];
}

TRefHolder* TOpenedFiles::ActiveRef() const {
  if (FPages->count() == 0) return nullptr;
  return &At(FPages->currentIndex());
}

const TCodeSummary* TOpenedFiles::SummaryOf(const TRecording* Recording) const {
  for (const auto& holder : FItems)
    if (Recording && holder->Recording.get() == Recording) return holder->Summary();
  return nullptr;
}

TFlickerFreePaintBox* TOpenedFiles::ActivePaintBox() const {
  if (FPages->count() == 0) return nullptr;
  return ActiveRef()->PaintBox.data();
}

// ---------------------------------------------------------------------------------------------
// Opening

void TOpenedFiles::OpenChosen(const QString& StartFolder) {
  if (!StartFolder.isEmpty()) FDialog->InitialDir = StartFolder;
  if (!FDialog->Execute(FWindow)) return;
  OpenFiles(FDialog->Files());
}

void TOpenedFiles::OpenFiles(const QStringList& Names) {
  const qsizetype count = Names.size();
  for (qsizetype I = 0; I < count; ++I) {
    const bool IsLast = I == count - 1;
    try {
      OpenFile(RecoverLossyFileName(Names[I]), IsLast);
    } catch (const Exception& e) {
      ShowMessage(QStringLiteral("Exception Loading ") + Names[I] + QLatin1Char('\r') + e.Message());
    }
  }
}

void TOpenedFiles::OpenFile(const QString& FileName, bool IsLast) {
  try {
    // 1.
    SetActiveFile(nullptr);
    // 2. The holder attaches its page as the last one; the first page of the widget becomes current
    // as it is added, which is no switch of the user's.
    std::unique_ptr<TRefHolder> created;
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      created = TRefHolder::create(FPages, FileName, [this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
        if (FStripPaint) FStripPaint(Sender, Canvas);
      });
    }
    TRefHolder& oRef = *created;
    // 3.
    oRef.PaintBox->SetOnPaint([this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
      if (FPlotPaint) FPlotPaint(Sender, Canvas);
    });
    // 4. From here on the list owns the holder and its index is its page's.
    FItems.push_back(std::move(created));
    const QString path = AbsoluteFileName(oRef.FileName);
    if (const int idx = FPages->indexOf(oRef.tab); idx >= 0) FPages->setTabToolTip(idx, PrintableText(path));
    Q_EMIT opened(path);
    oRef.StartSummary();
    if (TSummaryTask* task = oRef.SummaryTask()) {
      const TRecording* file = oRef.Recording.get();
      connect(task, &TSummaryTask::progress, this,
              [this, file](double f) { Q_EMIT summaryProgress(file, f); });
      connect(task, &TSummaryTask::ready, this, [this, file] { Q_EMIT summaryReady(file); });
    }
    // 5. No file is active: slChange changes no zoom.
    FZoom->setValue(oRef.SliderPos);
    // 6.
    SetActiveFile(oRef.Recording.get());
    // 7.
    WriteLoadReport(*oRef.Recording);
    // 8. The active file and the slider are already the new page's.
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      FPages->setCurrentWidget(oRef.tab);
    }
    // 9.
    SetHorzExtent(oRef);
    // 10.
    if (IsLast) oRef.PaintBox->Invalidate();
  } catch (...) {
    // What was done stays. But a failure before the new page was selected would leave the page that
    // is shown without its file: blank (no file active) or drawing the failed one, with the slider
    // zooming nothing or the wrong page. The file active is the shown page's again, as after a
    // switch to it.
    const int shown = FPages->currentIndex();
    if (shown >= 0 && static_cast<size_t>(shown) < FItems.size() &&
        FActiveFile != FItems[static_cast<size_t>(shown)]->Recording.get()) {
      SetActiveFile(nullptr);
      Change();
    }
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Closing

void TOpenedFiles::CloseSelected() {
  // 1.
  const int IDX = FPages->currentIndex();
  // The command is enabled only while a tab is selected; without one there is nothing to close.
  if (IDX < 0) return;
  // 2.
  SetActiveFile(nullptr);
  // 3.
  if (FPages->count() > 1) {
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      FPages->setCurrentIndex(IDX == FPages->count() - 1 ? 0 : IDX + 1);
    }
    Change();
  }
  // 4. The holder goes, and with it its reader, mapping and file.
  if (static_cast<size_t>(IDX) >= FItems.size()) throw EListError(IDX);
  FItems.erase(FItems.begin() + IDX);
  // 5. The pages after it move down with the list items; the page selected in step 3 stays selected.
  {
    QScopedValueRollback<bool> programSelects(FSelectingPage, true);
    QWidget* page = FPages->widget(IDX);
    FPages->removeTab(IDX);
    delete page;
  }
  // 6.
  Q_EMIT closed();
}

// ---------------------------------------------------------------------------------------------
// Tab switches

void TOpenedFiles::Changing() {
  // A switch is never refused.
  SetActiveFile(nullptr);
}

void TOpenedFiles::Change() {
  if (FPages->count() == 0) return;
  // 1. With no file active, slChange leaves the page's plot at the width it was last zoomed to.
  FZoom->setValue(At(FPages->currentIndex()).SliderPos);
  // 2. Looked up again.
  SetActiveFile(At(FPages->currentIndex()).Recording.get());
}

void TOpenedFiles::SelectAsUser(int Index) {
  if (Index < 0 || Index >= FPages->count() || Index == FPages->currentIndex()) return;
  // As the user's input does: the tab widget's report of the new page then runs both steps of the
  // switch.
  QScopedValueRollback<int> userInput(FTabInputDepth, FTabInputDepth + 1);
  FPages->setCurrentIndex(Index);
}

// ---------------------------------------------------------------------------------------------
// Drops

bool TOpenedFiles::eventFilter(QObject* Watched, QEvent* Event) {
  // The drags and drops of anything but files go on to the window.
  if (Watched != FWindow) return false;
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(Event);
      if (DroppedFiles(drag->mimeData()).isEmpty()) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(Event);
      const QStringList names = DroppedFiles(drop->mimeData());
      if (names.isEmpty()) return false;
      drop->acceptProposedAction();
      // Opened once the drop is over: the program the files come from waits for the drop's answer,
      // and must not wait behind a message box.
      QMetaObject::invokeMethod(
          this, [this, names] { OpenFiles(names); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return false;
  }
}
