#include "ScrollBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "FFPBox.h"
#include "canvas/QtColor.h"

TScrollBox::TScrollBox(QWidget* parent) : QWidget(parent) {
  // The client area is filled in paintEvent and covered by the paint box where it lies: no erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::ClickFocus);
  FBar = new QScrollBar(Qt::Horizontal, this);
  FBar->setFocusPolicy(Qt::NoFocus);
  FBar->setSingleStep(8);
  FBar->installEventFilter(this);
  FBar->hide();
  connect(FBar, &QScrollBar::valueChanged, this, [this](int value) {
    if (!FSyncing) SetHorzPosition(value);
  });
}

void TScrollBox::SetColor(TColor AColor) {
  if (FColor == AColor) return;
  FColor = AColor;
  update();
  for (TFlickerFreePaintBox* box : findChildren<TFlickerFreePaintBox*>(Qt::FindDirectChildrenOnly))
    if (box->ParentColor()) box->update();
}

void TScrollBox::SetHorzRange(int32_t ARange) {
  ARange = std::max<int32_t>(ARange, 0);
  if (ARange == FHorzRange) return;
  FHorzRange = ARange;
  ClampPosition();
  LayoutContents();
}

void TScrollBox::SetHorzPosition(int32_t APosition) {
  const int32_t clamped = std::clamp<int32_t>(APosition, 0, HorzMaxPosition());
  if (clamped == FHorzPosition) {
    SyncScrollBar();
    return;
  }
  FHorzPosition = clamped;
  LayoutContents();
}

int32_t TScrollBox::HorzMaxPosition() const {
  return static_cast<int32_t>(std::max<int64_t>(0, int64_t(FHorzRange) - ClientWidth()));
}

bool TScrollBox::HorzScrollBarVisible() const {
  return FHorzRange > ClientWidth();
}

int32_t TScrollBox::ClientHeight() const {
  const int bar = HorzScrollBarVisible() ? FBar->sizeHint().height() : 0;
  return std::max(0, height() - bar);
}

void TScrollBox::ClampPosition() {
  FHorzPosition = std::clamp<int32_t>(FHorzPosition, 0, HorzMaxPosition());
}

void TScrollBox::SyncScrollBar() {
  FSyncing = true;
  FBar->setRange(0, HorzMaxPosition());
  FBar->setPageStep(std::max(1, ClientWidth()));
  FBar->setValue(FHorzPosition);
  FSyncing = false;
  const int ch = ClientHeight();
  FBar->setGeometry(0, ch, width(), height() - ch);
  FBar->setVisible(HorzScrollBarVisible());
}

void TScrollBox::LayoutContents() {
  SyncScrollBar();
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  for (TFlickerFreePaintBox* box : findChildren<TFlickerFreePaintBox*>(Qt::FindDirectChildrenOnly)) {
    // Docked left in the content: logical columns [0, w) of the box lie at content columns [0, w);
    // the client area shows content columns [position, position + cw).
    // A box that fills the view covers the client area also where its columns end.
    const int64_t visible =
        box->FillsView() ? cw : std::clamp<int64_t>(int64_t(box->Width()) - FHorzPosition, 0, cw);
    box->SetLeft(FHorzPosition);
    box->setGeometry(0, 0, static_cast<int>(visible), ch);
  }
}

void TScrollBox::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), ColorToQColor(FColor));
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ClampPosition();
  LayoutContents();
}

void TScrollBox::wheelEvent(QWheelEvent* event) {
  event->ignore();
}

void TScrollBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || FDragging) {
    event->ignore();
    return;
  }
  FDragging = true;
  FDragStartX = static_cast<int32_t>(event->position().x());
  FDragStartPosition = FHorzPosition;
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void TScrollBox::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) {
    event->ignore();
    return;
  }
  // Moving the pointer right shows what lies further left; SetHorzPosition keeps it in range.
  const int64_t moved = static_cast<int64_t>(event->position().x()) - FDragStartX;
  SetHorzPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t(FDragStartPosition) - moved,
                                                           std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max())));
  event->accept();
}

void TScrollBox::mouseReleaseEvent(QMouseEvent* event) {
  if (!FDragging || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  FDragging = false;
  unsetCursor();
  event->accept();
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBar && event->type() == QEvent::Wheel) {
    // Not handled here: the event goes on to the parents, as over any other part of the box.
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
