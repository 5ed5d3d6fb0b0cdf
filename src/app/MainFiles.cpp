// The open and close commands of the main window, and the tab switches.
//
// The list of open files and the pages of the tab widget always have the same length and order: the
// holder of the tab at index i is item i of FOpenedFiles. Both commands keep it so.
#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTabBar>
#include <QUrl>

#include "Main.h"
#include "RecentFiles.h"
#include "widgets/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/SysUtils.h"
#include "geometry/Extent.h"
#include "recording/LoadReport.h"
#include "view/RefHolder.h"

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

// The holder at Idx of the list of open files; the list's own error outside it (the pages and the
// list out of step).
TRefHolder& HolderAt(const std::vector<std::unique_ptr<TRefHolder>>& List, int Idx) {
  if (Idx < 0 || static_cast<size_t>(Idx) >= List.size()) throw EListError(Idx);
  return *List[static_cast<size_t>(Idx)];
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

void TfmMain::InitFiles() {
  // The tab widget tells of every new current page, whoever made it, and by then the page is
  // current; so both steps of the user's switch run at that moment, in their order.
  FTabInputHook = std::make_unique<TUserInputHook>(FTabInputDepth);
  PageControl1->installEventFilter(FTabInputHook.get());
  PageControl1->tabBar()->installEventFilter(FTabInputHook.get());
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
    if (FSelectingPage || FTabInputDepth == 0) return;
    bool AllowChange = true;
    PageControl1Changing(AllowChange);
    PageControl1Change();
  });
  setAcceptDrops(true);
}

// ---------------------------------------------------------------------------------------------
// Opening

void TfmMain::actFileOpenMultipleExecute() {
  // Where the last file opened lies, however it was opened and in whichever session; before any
  // was, where the dialog would start by itself.
  if (const QString folder = RecentFolder(RecentFiles()); !folder.isEmpty()) dlgOpen().InitialDir = folder;
  if (!dlgOpen().Execute(this)) return;
  OpenRigolFiles(dlgOpen().Files());
}

void TfmMain::OpenRigolFiles(const QStringList& Names) {
  const qsizetype count = Names.size();
  for (qsizetype I = 0; I < count; ++I) {
    const bool IsLast = I == count - 1;
    try {
      OpenRigolFile(RecoverLossyFileName(Names[I]), IsLast);
    } catch (const Exception& e) {
      ShowMessage(QStringLiteral("Exception Loading ") + Names[I] + QLatin1Char('\r') + e.Message());
    }
  }
}

void TfmMain::OpenRigolFile(const QString& sFileName, bool IsLast) {
  try {
    // 1.
    SetActiveFile(nullptr);
    // 2. The holder attaches its page as the last one; the first page of the widget becomes current
    // as it is added, which is no switch of the user's.
    std::unique_ptr<TRefHolder> created;
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      created =
          TRefHolder::create(PageControl1, sFileName, [this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
            if (FStripPaint) FStripPaint(Sender, Canvas);
          });
    }
    TRefHolder& oRef = *created;
    // 3.
    oRef.PaintBox->SetOnPaint([this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
      if (FPlotPaint) FPlotPaint(Sender, Canvas);
    });
    // 4. From here on the list owns the holder and its index is its page's.
    FOpenedFiles.push_back(std::move(created));
    NoteOpenedFile(oRef);
    // 5. No file is active: slChange changes no zoom.
    sl->setValue(oRef.SliderPos);
    // 6.
    SetActiveFile(oRef.RigolFile.get());
    // 7.
    WriteLoadReport(*oRef.RigolFile);
    // 8. The active file and the slider are already the new page's.
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      PageControl1->setCurrentWidget(oRef.tab);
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
    const int shown = PageControl1->currentIndex();
    if (shown >= 0 && static_cast<size_t>(shown) < FOpenedFiles.size() &&
        FActiveFile != FOpenedFiles[static_cast<size_t>(shown)]->RigolFile.get()) {
      SetActiveFile(nullptr);
      PageControl1Change();
    }
    throw;
  }
}

QStringList TfmMain::CommandLineFiles(const QStringList& Arguments) {
  QStringList names;
  for (qsizetype i = 1; i < Arguments.size(); ++i) names << AbsoluteFileName(Arguments[i]);
  return names;
}

// ---------------------------------------------------------------------------------------------
// Closing

void TfmMain::actFileCloseExecute() {
  // 1.
  const int IDX = PageControl1->currentIndex();
  // The command is enabled only while a tab is selected; without one there is nothing to close.
  if (IDX < 0) return;
  // 2.
  SetActiveFile(nullptr);
  // 3.
  if (PageControl1->count() > 1) {
    {
      QScopedValueRollback<bool> programSelects(FSelectingPage, true);
      PageControl1->setCurrentIndex(IDX == PageControl1->count() - 1 ? 0 : IDX + 1);
    }
    PageControl1Change();
  }
  // 4. The holder goes, and with it its reader, mapping and file.
  if (static_cast<size_t>(IDX) >= FOpenedFiles.size()) throw EListError(IDX);
  FOpenedFiles.erase(FOpenedFiles.begin() + IDX);
  // 5. The pages after it move down with the list items; the page selected in step 3 stays selected.
  {
    QScopedValueRollback<bool> programSelects(FSelectingPage, true);
    QWidget* page = PageControl1->widget(IDX);
    PageControl1->removeTab(IDX);
    delete page;
  }
  // 6.
  InvalidateActivePaintBox();
}

// ---------------------------------------------------------------------------------------------
// Tab switches

void TfmMain::PageControl1Changing(bool& AllowChange) {
  (void)AllowChange;  // a switch is never refused
  SetActiveFile(nullptr);
}

void TfmMain::PageControl1Change() {
  if (PageControl1->count() == 0) return;
  // 1. With no file active, slChange leaves the page's plot at the width it was last zoomed to.
  sl->setValue(HolderAt(FOpenedFiles, PageControl1->currentIndex()).SliderPos);
  // 2. Looked up again.
  SetActiveFile(HolderAt(FOpenedFiles, PageControl1->currentIndex()).RigolFile.get());
}

// ---------------------------------------------------------------------------------------------
// Drops

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfmMain::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent* event) {
  const QStringList names = DroppedFiles(event->mimeData());
  if (names.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop is over: the program the files come from waits for the drop's answer, and
  // must not wait behind a message box.
  QMetaObject::invokeMethod(
      this, [this, names] { OpenRigolFiles(names); }, Qt::QueuedConnection);
}
