#include "Navigation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <cstdlib>

#include "Actions.h"
#include "OpenedFiles.h"
#include "geometry/Zoom.h"
#include "platform/Format.h"
#include "view/Navigate.h"
#include "view/RefHolder.h"

namespace {

// One notch of a wheel, in the units of QWheelEvent::angleDelta().
constexpr int kWheelNotch = 120;

// Hands the key presses that reach the tab widget (from the plot's scroll box, which takes the
// focus on a click, and from anything else on a page) or its tab bar to the navigation before the
// tab bar's own handling, which would take the arrows and ends to switch tabs.
class TNavigateKeys : public QObject {
 public:
  explicit TNavigateKeys(TNavigation* Owner) : FOwner(Owner) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!FOwner->NavigateKey(key->key(), key->modifiers())) return false;
    key->accept();
    return true;
  }

 private:
  TNavigation* FOwner;
};

// Hands every wheel event of the application to the navigation before it reaches its target; other
// events pass untouched at the cost of one comparison. It takes itself off the application when
// destroyed.
class TWheelHook : public QObject {
 public:
  explicit TWheelHook(TNavigation* Owner) : FOwner(Owner) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TWheelHook() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    return FOwner->WheelMessage(watched, event);
  }

 private:
  TNavigation* FOwner;
};

}  // namespace

TNavigation::TNavigation(QWidget* Window, TOpenedFiles& Files, TPageControl* Pages, QSlider* Zoom,
                         QMenu* View)
    : FWindow(Window), FFiles(Files), FPages(Pages), FZoom(Zoom) {
  FWheelHook = std::make_unique<TWheelHook>(this);
  MakeActions<TNavigation>(
      Window, *this, *this,
      {{&TNavigation::actZoomIn,
        {.Name = "actZoomIn",
         .Caption = "Zoom In",
         .Hint = "Zooms in by a tenth around the centre",
         .Keys = {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
        &TNavigation::ZoomIn},
       {&TNavigation::actZoomOut,
        {.Name = "actZoomOut",
         .Caption = "Zoom Out",
         .Hint = "Zooms out by a tenth around the centre",
         .Keys = {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        &TNavigation::ZoomOut},
       {&TNavigation::actZoomToFit,
        {.Name = "actZoomToFit",
         .Caption = "Zoom to Fit",
         .Hint = "Shows the whole recording in the view",
         .Keys = {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        &TNavigation::ZoomToFit},
       {&TNavigation::actActualSize,
        {.Name = "actActualSize",
         .Caption = "Actual Size",
         .Hint = "Returns to zoom 100",
         .Keys = {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        &TNavigation::ActualSize},
       {&TNavigation::actNextTab,
        {.Name = "actNextTab",
         .Caption = "Next Tab",
         .Hint = "Shows the next file",
         .Keys = {QKeySequence(Qt::CTRL | Qt::Key_Tab)}},
        &TNavigation::NextTab},
       {&TNavigation::actPreviousTab,
        {.Name = "actPreviousTab",
         .Caption = "Previous Tab",
         .Hint = "Shows the previous file",
         .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}},
        &TNavigation::PreviousTab}});

  View->addSeparator();
  for (QAction* a : {actZoomIn, actZoomOut, actZoomToFit, actActualSize}) View->addAction(a);
  View->addSeparator();
  View->addAction(actNextTab);
  View->addAction(actPreviousTab);

  lblZoom = new QLabel(Zoom->parentWidget());
  lblZoom->setObjectName(QStringLiteral("lblZoom"));
  lblZoom->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblZoom->setGeometry(Zoom->geometry().right() + 5, 10, 60, 22);
  auto showZoom = [this](int position) { lblZoom->setText(Format(QStringLiteral("%d%%"), {position})); };
  showZoom(Zoom->value());
  connect(Zoom, &QSlider::valueChanged, this, showZoom);

  // Installed after the tab switch hook of the list of open files, so it sees the keys first.
  FKeys = std::make_unique<TNavigateKeys>(this);
  Pages->installEventFilter(FKeys.get());
  Pages->tabBar()->installEventFilter(FKeys.get());
}

TNavigation::~TNavigation() = default;

// ---------------------------------------------------------------------------------------------
// The slider and the wheel

bool TNavigation::ApplyZoom() {
  if (!FFiles.ActiveFile()) return false;
  TRefHolder* ref = FFiles.ActiveRef();
  TFlickerFreePaintBox* box = FFiles.ActivePaintBox();
  if (!ref || !box || !ref->Scrollbox) return false;
  const int32_t position = FZoom->value();
  // The larger of the zoomed width and one pixel more than the scroll box, range checked.
  box->SetWidth(ZoomedWidth(box->Tag(), position, ref->Scrollbox->Width()));
  ref->Scrollbox->SetHorzRange(box->Width());
  ref->SliderPos = position;
  return true;
}

bool TNavigation::WheelMessage(QObject* Target, QEvent* Event) {
  if (Event->type() != QEvent::Wheel) return false;
  // Qt hands the wheel to the widget under the pointer: only the program's paint boxes in this
  // window keep it.
  auto* box = qobject_cast<TFlickerFreePaintBox*>(Target);
  if (!box || box->window() != FWindow) return false;
  // The voltage strip lies on a panel: the wheel over it is consumed and does nothing.
  if (!qobject_cast<TScrollBox*>(box->parentWidget())) return true;

  // Over the plot: a notch turned away from the user zooms out by a tenth, towards the user in.
  // A high-resolution wheel sends parts of a notch; they count once they make a whole one. An event
  // without a vertical angle (a touchpad's pixel scroll, a horizontal wheel) zooms nothing.
  auto* wheel = static_cast<QWheelEvent*>(Event);
  const int delta = wheel->angleDelta().y();
  if (delta == 0) return true;
  if ((FWheelRemainder < 0) != (delta < 0)) FWheelRemainder = 0;
  FWheelRemainder += delta;
  const int notches = FWheelRemainder / kWheelNotch;
  FWheelRemainder -= notches * kWheelNotch;
  // With Ctrl the same steps zoom around the pointer instead of the plot's left edge.
  if (wheel->modifiers() & Qt::ControlModifier) {
    WheelZoomAround(notches, box->mapToParent(wheel->position().toPoint()).x());
    return true;
  }
  const int direction = WheelDirection(notches);
  for (int n = std::abs(notches); n > 0; --n) {
    // The slider clamps to its maximum and applies the zoom only when its position changes.
    FZoom->setValue(WheelZoomPosition(FZoom->value(), direction));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Zoom around a point

void TNavigation::ZoomAround(int32_t Position, int32_t PointerX) {
  TRefHolder* ref = FFiles.ActiveFile() ? FFiles.ActiveRef() : nullptr;
  TFlickerFreePaintBox* box = ref ? ref->PaintBox.data() : nullptr;
  TScrollBox* scroll = ref ? ref->Scrollbox.data() : nullptr;
  if (!box || !scroll) {
    FZoom->setValue(Position);  // as the slider would: it moves, and nothing else does
    return;
  }
  const int32_t oldWidth = box->Width(), oldPosition = scroll->HorzPosition();
  FZoom->setValue(Position);
  const int32_t newWidth = box->Width();
  if (newWidth == oldWidth) return;
  scroll->SetHorzPosition(
      ScrollToKeepColumn(oldWidth, newWidth, oldPosition, PointerX, scroll->ClientWidth()));
}

void TNavigation::WheelZoomAround(int Notches, int32_t PointerX) {
  if (PointerX < 0) {
    const TRefHolder* ref = FFiles.ActiveRef();
    PointerX = ref && ref->Scrollbox ? ref->Scrollbox->ClientWidth() / 2 : 0;
  }
  const int direction = WheelDirection(Notches);
  for (int n = std::abs(Notches); n > 0; --n)
    ZoomAround(WheelZoomPosition(FZoom->value(), direction), PointerX);
}

void TNavigation::ZoomToFit() {
  TRefHolder* ref = FFiles.ActiveFile() ? FFiles.ActiveRef() : nullptr;
  if (!ref || !ref->PaintBox || !ref->Scrollbox || ref->PaintBox->Tag() == 0) return;
  FZoom->setValue(FitZoomPosition(ref->PaintBox->Tag(), ref->Scrollbox->ClientWidth()));
  ref->Scrollbox->SetHorzPosition(0);
}

void TNavigation::ActualSize() {
  const TRefHolder* ref = FFiles.ActiveRef();
  ZoomAround(100, ref && ref->Scrollbox ? ref->Scrollbox->ClientWidth() / 2 : 0);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TNavigation::NavigateKey(int Key, Qt::KeyboardModifiers Modifiers) {
  TRefHolder* ref = FFiles.ActiveRef();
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

void TNavigation::NextTab() {
  if (const int n = FPages->count(); n > 1) FFiles.SelectAsUser((FPages->currentIndex() + 1) % n);
}

void TNavigation::PreviousTab() {
  if (const int n = FPages->count(); n > 1) FFiles.SelectAsUser((FPages->currentIndex() + n - 1) % n);
}
