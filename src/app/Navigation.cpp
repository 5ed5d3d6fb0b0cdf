#include "Navigation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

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

// Tells the navigation of every new width of the plots' scroll boxes it watches.
class TResizeHook : public QObject {
 public:
  explicit TResizeHook(std::function<void(TScrollBox*)> Resized) : FResized(std::move(Resized)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) FResized(static_cast<TScrollBox*>(watched));
    return false;
  }

 private:
  std::function<void(TScrollBox*)> FResized;
};

// The percentage beside the slider for a zoom it cannot show: three significant digits, and the
// whole percent with one decimal from 100 up ("0.0938%", "9.47%", "40.3%", "1234.5%").
QString ZoomText(double Percent) {
  const int wholeDigits = Percent >= 1 ? int(std::floor(std::log10(Percent))) + 1 : 0;
  return FloatToStrG(Percent, std::max(3, wholeDigits + 1)) + QLatin1Char('%');
}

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
  ShowZoom();
  connect(Zoom, &QSlider::valueChanged, this, &TNavigation::ShowZoom);
  // After the list of open files has made the new tab's zoom the slider's, by a switch or a close.
  connect(Pages, &QTabWidget::currentChanged, this, &TNavigation::ShowZoom);
  connect(&Files, &TOpenedFiles::closed, this, &TNavigation::ShowZoom);
  FResizeHook = std::make_unique<TResizeHook>([this](TScrollBox* scroll) { FollowViewWidth(scroll); });
  connect(&Files, &TOpenedFiles::opened, this, [this] {
    if (!FFiles.empty() && FFiles.back()->Scrollbox)
      FFiles.back()->Scrollbox->installEventFilter(FResizeHook.get());
  });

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
  // The slider moved by itself (the user, or a program setting it) goes to one of its positions; the
  // navigation's own zooms hand theirs.
  const TZoomState zoom = FApplying ? FPending : TZoomState{TZoomKind::Slider, FZoom->value()};
  // At a position of the slider: the larger of the zoomed width and one pixel more than the scroll
  // box, range checked.
  box->SetWidth(ZoomStateWidth(zoom, box->UnzoomedWidth(), ref->Scrollbox->Width()));
  ref->Scrollbox->SetHorzRange(box->Width());
  SetZoomOf(*ref, zoom);
  ShowZoom();
  return true;
}

TRefHolder* TNavigation::ActiveHolder() const {
  // Neither while no file is active (a switch or an opening under way) nor before the list holds it.
  if (!FFiles.ActiveFile() || FPages->currentIndex() < 0 || size_t(FPages->currentIndex()) >= FFiles.size())
    return nullptr;
  return FFiles.ActiveRef();
}

TZoomState TNavigation::Zoom() const {
  const TRefHolder* ref = ActiveHolder();
  if (ref && ref->ZoomKind != TZoomKind::Slider) return ZoomOf(*ref);
  return {TZoomKind::Slider, FZoom->value()};
}

void TNavigation::SetZoom(const TZoomState& Zoom) {
  TZoomState zoom = Zoom;
  // As the slider would take the position: kept within its range.
  zoom.Position = std::clamp(zoom.Position, FZoom->minimum(), FZoom->maximum());
  QScopedValueRollback<bool> applying(FApplying, true);
  QScopedValueRollback<TZoomState> pending(FPending, zoom);
  if (FZoom->value() != zoom.Position) {
    FZoom->setValue(zoom.Position);
    return;
  }
  // The slider stays where it rests, so its change does not repaint: the strip maps its levels over
  // the plot's height, which the scroll bar's coming or going changes.
  if (!ApplyZoom()) return;
  if (TRefHolder* ref = ActiveHolder(); ref && ref->pbVoltage) ref->pbVoltage->Invalidate();
}

void TNavigation::ShowZoom() {
  const TRefHolder* ref = ActiveHolder();
  if (ref && ref->ZoomKind != TZoomKind::Slider && ref->PaintBox)
    lblZoom->setText(ZoomText(ShownZoomPercent(ref->PaintBox->Width(), ref->PaintBox->UnzoomedWidth())));
  else
    lblZoom->setText(Format(QStringLiteral("%d%%"), {FZoom->value()}));
}

void TNavigation::FollowViewWidth(TScrollBox* Scroll) {
  TRefHolder* ref = nullptr;
  for (const auto& holder : FFiles)
    if (holder->Scrollbox == Scroll) ref = holder.get();
  if (!ref || !ref->PaintBox || ref->ZoomKind == TZoomKind::Slider) return;
  const int32_t tag = ref->PaintBox->UnzoomedWidth(), width = Scroll->ClientWidth();
  TZoomState zoom = ZoomOf(*ref);
  // Fit stays fit; a zoom below the slider that the wider view would show narrower than it, too.
  if (zoom.Kind == TZoomKind::Fit || zoom.Percent <= ShownZoomPercent(width, tag)) zoom = FitZoom(tag, width);
  if (ref == ActiveHolder()) {
    SetZoom(zoom);
    return;
  }
  ref->PaintBox->SetWidth(ZoomStateWidth(zoom, tag, width));
  Scroll->SetHorzRange(ref->PaintBox->Width());
  SetZoomOf(*ref, zoom);
}

bool TNavigation::WheelMessage(QObject* Target, QEvent* Event) {
  if (Event->type() != QEvent::Wheel) return false;
  // Qt hands the wheel to the widget under the pointer: only the program's paint boxes in this
  // window keep it.
  auto* wheel = static_cast<QWheelEvent*>(Event);
  // Over a plot's scroll bar, a sideways turn scrolls; any other goes on.
  if (auto* bar = qobject_cast<QScrollBar*>(Target)) {
    auto* scroll = qobject_cast<TScrollBox*>(bar->parentWidget());
    return scroll && scroll->window() == FWindow && WheelScroll(*scroll, *wheel);
  }
  auto* box = qobject_cast<TFlickerFreePaintBox*>(Target);
  if (!box || box->window() != FWindow) return false;
  // The voltage strip lies on a panel: the wheel over it is consumed and does nothing.
  auto* scroll = qobject_cast<TScrollBox*>(box->parentWidget());
  if (!scroll) return true;
  if (WheelScroll(*scroll, *wheel)) return true;

  // Over the plot: a notch turned away from the user zooms out by a tenth, towards the user in.
  // A high-resolution wheel sends parts of a notch; they count once they make a whole one. An event
  // without a vertical angle (a touchpad's vertical pixel scroll) zooms nothing.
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

bool TNavigation::WheelScroll(TScrollBox& Scroll, const QWheelEvent& Wheel) {
  const QPoint angle = Wheel.angleDelta(), pixel = Wheel.pixelDelta();
  const bool sideways = std::abs(angle.x()) > std::abs(angle.y()) ||
                        (angle.isNull() && std::abs(pixel.x()) > std::abs(pixel.y()));
  const Qt::KeyboardModifiers keys = Wheel.modifiers();
  const bool shifted = (keys & Qt::ShiftModifier) && !(keys & Qt::ControlModifier);
  if (!sideways && !shifted) return false;
  const int pixels = sideways ? pixel.x() : pixel.y();
  const int turn = sideways ? angle.x() : angle.y();
  // A touchpad tells the pixels its fingers moved: the plot follows them. A wheel tells its turn.
  const int64_t step =
      pixels != 0 ? -int64_t(pixels) : WheelScrollPixels(turn, Scroll.ClientWidth(), FScrollRemainder);
  Scroll.SetHorzPosition(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t(Scroll.HorzPosition()) + step, 0, INT32_MAX)));
  return true;
}

void TNavigation::ZoomAround(int32_t Position, int32_t PointerX) {
  ZoomAround(TZoomState{TZoomKind::Slider, Position}, PointerX);
}

void TNavigation::ZoomAround(const TZoomState& Zoom, int32_t PointerX) {
  TRefHolder* ref = FFiles.ActiveFile() ? FFiles.ActiveRef() : nullptr;
  TFlickerFreePaintBox* box = ref ? ref->PaintBox.data() : nullptr;
  TScrollBox* scroll = ref ? ref->Scrollbox.data() : nullptr;
  if (!box || !scroll) {
    FZoom->setValue(Zoom.Position);  // as the slider would: it moves, and nothing else does
    return;
  }
  const int32_t oldWidth = box->Width(), oldPosition = scroll->HorzPosition();
  SetZoom(Zoom);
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
  for (int n = std::abs(Notches); n > 0; --n) {
    const TRefHolder* ref = ActiveHolder();
    const bool known = ref && ref->PaintBox && ref->Scrollbox;
    ZoomAround(ZoomStep(Zoom(), direction, known ? ref->PaintBox->UnzoomedWidth() : 0,
                        known ? ref->Scrollbox->ClientWidth() : 0),
               PointerX);
  }
}

void TNavigation::ZoomToFit() {
  TRefHolder* ref = FFiles.ActiveFile() ? FFiles.ActiveRef() : nullptr;
  if (!ref || !ref->PaintBox || !ref->Scrollbox || ref->PaintBox->UnzoomedWidth() == 0) return;
  SetZoom(FitZoom(ref->PaintBox->UnzoomedWidth(), ref->Scrollbox->ClientWidth()));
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
