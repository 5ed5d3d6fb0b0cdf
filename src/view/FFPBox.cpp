#include "FFPBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ScrollBox.h"

TFlickerFreePaintBox::TFlickerFreePaintBox(QWidget* parent) : QWidget(parent) {
  // Every pixel of an exposed part comes from the off-screen picture: nothing is erased first.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

TScrollBox* TFlickerFreePaintBox::ScrollHost() const {
  return qobject_cast<TScrollBox*>(parentWidget());
}

int32_t TFlickerFreePaintBox::Width() const {
  return ScrollHost() ? FWidth : width();
}

void TFlickerFreePaintBox::SetWidth(int32_t AWidth) {
  AWidth = std::max<int32_t>(AWidth, 0);
  const bool changed = AWidth != Width();
  FWidth = AWidth;
  if (TScrollBox* host = ScrollHost()) {
    host->LayoutContents();
  } else {
    resize(std::min<int32_t>(AWidth, QWIDGETSIZE_MAX), height());
  }
  // The picture spreads over the whole logical width, so all of it changes with the width.
  if (changed) {
    update();
    Q_EMIT viewChanged();
  }
}

void TFlickerFreePaintBox::SetFillsView(bool AFillsView) {
  if (AFillsView == FFillsView) return;
  FFillsView = AFillsView;
  if (TScrollBox* host = ScrollHost()) host->LayoutContents();
  update();
}

void TFlickerFreePaintBox::SetLeft(int32_t ALeft) {
  if (ALeft == FLeft) return;
  FLeft = ALeft;
  update();
  Q_EMIT viewChanged();
}

TColor TFlickerFreePaintBox::Color() const {
  if (!FParentColor) return FColor;
  if (TScrollBox* host = ScrollHost()) return host->Color();
  if (QWidget* p = parentWidget()) {
    const QColor c = p->palette().color(p->backgroundRole());
    return RGB(c.red(), c.green(), c.blue());
  }
  return FColor;
}

void TFlickerFreePaintBox::SetColor(TColor AColor) {
  FParentColor = false;
  if (AColor == FColor) return;
  FColor = AColor;
  update();
}

void TFlickerFreePaintBox::SetParentColor(bool AParentColor) {
  if (AParentColor == FParentColor) return;
  FParentColor = AParentColor;
  update();
}

bool TFlickerFreePaintBox::PaintTo(QImage& img, QPoint logicalOrigin) {
  if (!FOnFFPaint) return false;
  const TColor color = Color();
  // Cleared to the box's colour where the paint covers nothing.
  TCanvas canvas(img, logicalOrigin, color);
  canvas.Pen = TPen{};  // solid, black, 1 px
  canvas.Brush.Color = color;
  canvas.Font = font();
  FOnFFPaint(this, canvas);
  return true;
}

void TFlickerFreePaintBox::paintEvent(QPaintEvent* event) {
  if (!FOnFFPaint) return;
  const QRect exposed = event->rect();
  QImage img(exposed.size(), QImage::Format_RGB32);
  // A handler's error leaves here before anything reaches the screen.
  if (!PaintTo(img, QPoint(FLeft + exposed.x(), exposed.y()))) return;
  QPainter painter(this);
  painter.drawImage(exposed.topLeft(), img);
}

void TFlickerFreePaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!ScrollHost()) FWidth = width();
  Q_EMIT viewChanged();
}
