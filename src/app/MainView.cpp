// Painting of the plot and the voltage strip, zoom by slider and wheel.
#include <QApplication>
#include <QCheckBox>
#include <QMetaObject>
#include <QSlider>
#include <QWheelEvent>
#include <cstdlib>
#include <exception>

#include "Main.h"
#include "export/ColorSchemes.h"
#include "widgets/Application.h"
#include "canvas/Canvas.h"
#include "widgets/ColorBox.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "view/RefHolder.h"
#include "picture/RecordingPictures.h"
#include "geometry/Zoom.h"

namespace {

// One notch of a wheel, in the units of QWheelEvent::angleDelta().
constexpr int kWheelNotch = 120;

// Set on a holder's page once an error of drawing its file has been shown.
constexpr char kPaintFailedProperty[] = "kurvixPaintErrorShown";

// Hands every wheel event of the application to the window before it reaches its target; other
// events pass untouched at the cost of one comparison.
class TWheelHook : public QObject {
 public:
  explicit TWheelHook(TfmMain* Owner) : FOwner(Owner) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TWheelHook() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    return FOwner->AppEventsMessage(watched, event);
  }

 private:
  TfmMain* FOwner;
};

}  // namespace

void TfmMain::InitView() {
  FStripPaint = [this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) { pbVoltagePaint(Sender, Canvas); };
  FPlotPaint = [this](TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
    FlickerFreePaintBox1Paint(Sender, Canvas);
  };
  FWheelHook = std::make_unique<TWheelHook>(this);
}

// ---------------------------------------------------------------------------------------------
// The active tab

TRefHolder& TfmMain::RefAt(int32_t Idx) const {
  if (Idx < 0 || static_cast<size_t>(Idx) >= FOpenedFiles.size()) throw EListError(Idx);
  return *FOpenedFiles[static_cast<size_t>(Idx)];
}

TRefHolder* TfmMain::ActiveRef() const {
  if (PageControl1->count() == 0) return nullptr;
  return &RefAt(PageControl1->currentIndex());
}

TFlickerFreePaintBox* TfmMain::ActivePaintBox() const {
  if (PageControl1->count() == 0) return nullptr;
  return ActiveRef()->PaintBox.data();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TfmMain::GuardedPaint(const TRefHolder* Ref, TFlickerFreePaintBox* Sender, TCanvas& Canvas,
                           const std::function<void()>& Paint) {
  const TRect clip = Canvas.ClipRect();
  try {
    Paint();
  } catch (...) {
    // A recording that cannot be drawn fails the same way on every repaint: one box per file, not
    // one per repaint, and the box keeps its plain colour instead of a half-drawn picture.
    Canvas.SetClipRect(clip);
    Canvas.Pen.Style = psClear;
    Canvas.Brush.Color = Sender ? Sender->Color() : clWhite;
    Canvas.FillRect(clip);
    QObject* mark = Ref && Ref->tab ? static_cast<QObject*>(Ref->tab.data()) : Sender;
    if (mark && mark->property(kPaintFailedProperty).toBool()) return;
    if (mark) mark->setProperty(kPaintFailedProperty, true);
    // Shown once the paint has ended: a modal box must not run inside a paint event.
    QMetaObject::invokeMethod(
        this, [error = std::current_exception()] { TApplication::ShowException(error); },
        Qt::QueuedConnection);
  }
}

void TfmMain::FlickerFreePaintBox1Paint(TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
  if (!FActiveFile) return;
  if (!ActivePaintBox()) return;
  if (!Sender) return;
  if (Sender->Tag() == 0) return;
  const TRefHolder* ref = nullptr;
  for (const auto& holder : FOpenedFiles)
    if (holder->RigolFile.get() == FActiveFile) ref = holder.get();
  GuardedPaint(ref, Sender, Canvas, [&] {
    WaveFilePaint(Sender, Canvas, *FActiveFile, ceCh1Color->Selected(), ceCh2Color->Selected(),
                  ceBkGnd->Selected(), CeGridLines->Selected(), chkGrid->isChecked());
  });
}

void TfmMain::WaveFilePaint(TFlickerFreePaintBox* SenderPaintBox, TCanvas& Canvas,
                            const TRigolWFMFile& RigolData, TColor Ch1Color, TColor Ch2Color,
                            TColor BkGndColor, TColor GridColor, bool DrawGrid) {
  PaintPlot(Canvas, RigolData, PlotGeometryOf(*SenderPaintBox),
            {{Ch1Color, Ch2Color, BkGndColor, GridColor, DrawGrid}, TraceLineWidth()});
}

TPlotStyle TfmMain::PlotStyle() const {
  return {{ceCh1Color->Selected(), ceCh2Color->Selected(), ceBkGnd->Selected(), CeGridLines->Selected(),
           chkGrid->isChecked()},
          TraceLineWidth()};
}

int TfmMain::TraceLineWidth() const {
  if (!FIniFile) return kDefaultTraceLineWidth;
  return ReadTraceLineWidth(*FIniFile);
}

void TfmMain::pbVoltagePaint(TFlickerFreePaintBox* Sender, TCanvas& Canvas) {
  const int32_t Idx = PageControl1->currentIndex();
  const TRefHolder* ref =
      Idx >= 0 && static_cast<size_t>(Idx) < FOpenedFiles.size() ? FOpenedFiles[size_t(Idx)].get() : nullptr;
  GuardedPaint(ref, Sender, Canvas,
               [&] { pbVoltagePaintRef(Idx, Canvas, ceCh1Color->Selected(), ceCh2Color->Selected()); });
}

void TfmMain::pbVoltagePaintRef(int32_t Idx, TCanvas& Canvas, TColor ch1Color, TColor ch2Color) {
  if (Idx < 0) return;
  const TRefHolder& oRef = RefAt(Idx);
  if (!oRef.pbVoltage || !oRef.RigolFile) return;
  PaintVoltageStrip(StripInput(*oRef.RigolFile, oRef.Extremes(), StripGeometryOf(oRef)), Canvas, ch1Color,
                    ch2Color);
}

// ---------------------------------------------------------------------------------------------
// Zoom

void TfmMain::slChange() {
  if (!FActiveFile) return;
  TRefHolder* ref = ActiveRef();
  TFlickerFreePaintBox* box = ActivePaintBox();
  if (!ref || !box || !ref->Scrollbox) return;
  const int32_t position = sl->value();
  // The larger of the zoomed width and one pixel more than the scroll box, range checked.
  box->SetWidth(ZoomedWidth(box->Tag(), position, ref->Scrollbox->Width()));
  ref->Scrollbox->SetHorzRange(box->Width());
  ref->SliderPos = position;
  InvalidateActivePaintBox();
}

bool TfmMain::AppEventsMessage(QObject* Target, QEvent* Event) {
  if (Event->type() != QEvent::Wheel) return false;
  // Qt hands the wheel to the widget under the pointer: only the program's paint boxes in this
  // window keep it.
  auto* box = qobject_cast<TFlickerFreePaintBox*>(Target);
  if (!box || box->window() != this) return false;
  // The voltage strip lies on a panel: the wheel over it is consumed and does nothing.
  if (!qobject_cast<TScrollBox*>(box->parentWidget())) return true;

  // Over the plot: a notch turned away from the user zooms out by a tenth, towards the user in.
  // A high-resolution wheel sends parts of a notch; they count once they make a whole one. An event
  // without a vertical angle (a touchpad's pixel scroll, a horizontal wheel) zooms nothing.
  const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
  if (delta == 0) return true;
  if ((FWheelRemainder < 0) != (delta < 0)) FWheelRemainder = 0;
  FWheelRemainder += delta;
  const int notches = FWheelRemainder / kWheelNotch;
  FWheelRemainder -= notches * kWheelNotch;
  // With Ctrl the same steps zoom around the pointer instead of the plot's left edge.
  if (static_cast<QWheelEvent*>(Event)->modifiers() & Qt::ControlModifier) {
    const QPointF at = static_cast<QWheelEvent*>(Event)->position();
    WheelZoomAround(notches, box->mapToParent(at.toPoint()).x());
    return true;
  }
  const int direction = WheelDirection(notches);
  for (int n = std::abs(notches); n > 0; --n) {
    // The slider clamps to its maximum and runs slChange only when its position changes.
    sl->setValue(WheelZoomPosition(sl->value(), direction));
  }
  return true;
}
