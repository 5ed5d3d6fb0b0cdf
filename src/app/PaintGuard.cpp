#include "PaintGuard.h"

#include <QMetaObject>
#include <exception>

#include "canvas/Canvas.h"
#include "view/RefHolder.h"
#include "widgets/Application.h"

namespace {

// Set on a holder's page once an error of drawing its file has been shown.
constexpr char kPaintFailedProperty[] = "kurvixPaintErrorShown";

}  // namespace

void GuardedPaint(QObject* Context, const TRefHolder* Ref, TFlickerFreePaintBox* Sender, TCanvas& Canvas,
                  const std::function<void()>& Paint) {
  const TRect clip = Canvas.ClipRect();
  try {
    Paint();
  } catch (...) {
    Canvas.SetClipRect(clip);
    Canvas.Pen.Style = psClear;
    Canvas.Brush.Color = Sender ? Sender->Color() : clWhite;
    Canvas.FillRect(clip);
    QObject* mark = Ref && Ref->tab ? static_cast<QObject*>(Ref->tab.data()) : Sender;
    if (mark && mark->property(kPaintFailedProperty).toBool()) return;
    if (mark) mark->setProperty(kPaintFailedProperty, true);
    // Shown once the paint has ended: a modal box must not run inside a paint event.
    QMetaObject::invokeMethod(
        Context, [error = std::current_exception()] { TApplication::ShowException(error); },
        Qt::QueuedConnection);
  }
}
