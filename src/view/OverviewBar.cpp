/*
 * Draws a small picture of the whole recording with the visible part framed, and turns mouse
 * positions on it into scroll positions. Mark scales from plot columns down to bar columns, and
 * CentredPosition scales back up. The mouse handlers only move the scroll box; the paint box's
 * viewChanged signal then brings the repaint, which reads the new position. Access to the holder
 * goes through Holder(), which gives null once the holder's life token has expired.
 */
#include "OverviewBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "RefHolder.h"
#include "canvas/QtColor.h"
#include "platform/Errors.h"

namespace {

constexpr char kObjectName[] = "kurvixOverviewBar";
// The mark is never narrower than this, so a deep zoom still shows where it is.
constexpr int32_t kMinMarkWidth = 3;

}  // namespace

TOverviewBar::TOverviewBar(TRefHolder& Holder, std::function<TPlotStyle()> Style)
    : QWidget(Holder.tab.data()), FHolder(&Holder), FAlive(Holder.Alive), FStyle(std::move(Style)) {
  // Of() finds the bar by this name among the page's direct children, so both must use the same
  // constant.
  setObjectName(QLatin1String(kObjectName));
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setStatusTip(QStringLiteral("The whole recording: click to show a place, drag to move the view"));
  // The mark follows zoom, scroll and the view's size.
  if (Holder.PaintBox)
    connect(Holder.PaintBox.data(), &TFlickerFreePaintBox::viewChanged, this, qOverload<>(&QWidget::update));
}

TOverviewBar* TOverviewBar::Of(const TRefHolder& Holder) {
  if (!Holder.tab) return nullptr;
  return Holder.tab->findChild<TOverviewBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

int32_t TOverviewBar::EnvelopeLeft() const {
  const TRefHolder* h = Holder();
  if (!h || !h->Scrollbox || !parentWidget()) return 0;
  // mapTo needs the page to be an ancestor of the scroll box; subtracting x() turns page columns
  // into bar columns.
  return h->Scrollbox->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
}

int32_t TOverviewBar::EnvelopeWidth() const {
  const TRefHolder* h = Holder();
  if (!h || !h->Scrollbox) return 0;
  // The envelope ends at the bar's right edge or after the scroll box's client width, whichever
  // comes first.
  return std::clamp<int32_t>(width() - EnvelopeLeft(), 0, h->Scrollbox->ClientWidth());
}

TOverviewBar::TMark TOverviewBar::Mark() const {
  const TRefHolder* h = Holder();
  const int32_t envelope = EnvelopeWidth();
  if (!h || !h->PaintBox || !h->Scrollbox || envelope <= 0 || h->PaintBox->Width() <= 0) return {};
  const long double plot = h->PaintBox->Width();
  const long double left = h->Scrollbox->HorzPosition();
  // A plot narrower than the view ends before the view does, and the mark then covers the whole
  // envelope.
  const long double right = std::min<long double>(plot, left + h->Scrollbox->ClientWidth());
  TMark m;
  // Rounding outwards keeps partly visible columns in the mark. With an envelope of 800, a plot of
  // 8000 and a view of 800 at position 2000, the mark is [200, 280).
  m.First = static_cast<int32_t>(std::floor(left * envelope / plot));
  m.Last = static_cast<int32_t>(std::ceil(right * envelope / plot));
  if (m.Last - m.First < kMinMarkWidth) {
    const int32_t centre = (m.First + m.Last) / 2;
    // A mark of [400, 401) becomes [399, 402). At either end of the envelope it is shifted inwards
    // instead of being cut, as long as the envelope has room for the least width.
    m.First = std::clamp<int32_t>(centre - kMinMarkWidth / 2, 0, std::max(0, envelope - kMinMarkWidth));
    m.Last = std::min(envelope, m.First + kMinMarkWidth);
  }
  return m;
}

int32_t TOverviewBar::CentredPosition(double X) const {
  const TRefHolder* h = Holder();
  const int32_t envelope = EnvelopeWidth();
  if (!h || !h->PaintBox || !h->Scrollbox || envelope <= 0) return 0;
  // The inverse of Mark's scaling: X 400 in an envelope of 800 over a plot of 8000 is place 4000,
  // and a view of 800 centred there starts at 3600.
  const long double place = static_cast<long double>(X) * h->PaintBox->Width() / envelope;
  const long double position = place - h->Scrollbox->ClientWidth() / 2.0L;
  // The scroll box keeps it within its range.
  return static_cast<int32_t>(std::clamp<long double>(std::round(position), 0.0L, 2147483647.0L));
}

void TOverviewBar::MoveTo(double X) {
  TRefHolder* h = Holder();
  if (h && h->Scrollbox) h->Scrollbox->SetHorzPosition(CentredPosition(X));
}

const QImage& TOverviewBar::Envelope(const TPlotStyle& Style, int32_t Width, int32_t Height) {
  // The key holds only size, colours and line width. Changed sample values do not show in it, so
  // Redraw() has to drop the picture, whose empty size then matches no drawable one.
  if (FEnvelope.size() == QSize(Width, Height) && FEnvelopeStyle.Colors == Style.Colors &&
      FEnvelopeStyle.LineWidth == Style.LineWidth)
    return FEnvelope;
  FEnvelope = QImage(Width, Height, QImage::Format_RGB32);
  FEnvelopeStyle = Style;
  FEnvelopeFailed = false;
  const TRefHolder* h = Holder();
  TCanvas canvas(FEnvelope, QPoint(0, 0), Style.Colors.BkGnd);
  try {
    if (h && h->Recording && Width > 0 && Height > 0)
      PaintPlot(canvas, *h->Recording, {Width, Height, Width}, Style, h->Summary());
  } catch (const Exception&) {
    // The plot reports a recording it cannot draw; the bar stays blank rather than say it twice.
    FEnvelope.fill(ColorToQColor(Style.Colors.BkGnd));
    // The blank picture is kept like any other, so a failed drawing is not tried again on each
    // paint, only after a change of size or style or after Redraw().
    FEnvelopeFailed = true;
  }
  return FEnvelope;
}

void TOverviewBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Over the strip's panel: its white.
  const int32_t left = EnvelopeLeft(), envelope = EnvelopeWidth();
  // The widget is marked opaque, so Qt erases nothing beforehand and this fill has to cover every
  // pixel, including those beside the envelope.
  p.fillRect(rect(), Qt::white);
  if (!Holder() || envelope <= 0) return;
  TPlotStyle style = FStyle ? FStyle() : TPlotStyle{};
  // Grid and line width are overridden before Envelope() compares styles, so a change of the
  // plot's own line width does not cause a new drawing.
  style.Colors.Grid = false;
  style.LineWidth = 1;
  // One pixel of the background above and below the traces, as the plot's own edges have.
  const int32_t inner = std::max(0, height() - 2);
  p.fillRect(left, 0, envelope, height(), ColorToQColor(style.Colors.BkGnd));
  p.drawImage(left, 1, Envelope(style, envelope, inner));
  // The rest of the recording dimmed, the part shown framed.
  const TMark m = Mark();
  // The shade is the background colour, partly transparent, so the traces outside the mark fade
  // but stay visible.
  QColor shade = ColorToQColor(style.Colors.BkGnd);
  shade.setAlpha(150);
  p.fillRect(left, 0, m.First, height(), shade);
  p.fillRect(left + m.Last, 0, envelope - m.Last, height(), shade);
  p.setPen(ColorToQColor(style.Colors.GridLines));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond the width and height given to drawRect; the
  // subtracted 1 keeps the frame inside the mark and the bar.
  p.drawRect(left + m.First, 0, std::max(1, m.Last - m.First - 1), height() - 1);
  // The line between the bar and the plot.
  p.setPen(QColor(Qt::gray));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TOverviewBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Holder()) {
    event->ignore();
    return;
  }
  const double x = event->position().x() - EnvelopeLeft();
  // Presses beside the envelope match no place in the recording and are left to the parent widget.
  if (x < 0 || x >= EnvelopeWidth()) {
    event->ignore();
    return;
  }
  const TMark m = Mark();
  // For a mark of [200, 280) the centre is 240. A press at 250 stores an offset of 10, and
  // dragging to 350 centres the view on 340, so the mark does not jump to the pointer.
  const double centre = (m.First + m.Last) / 2.0;
  // On the mark it is grabbed where it was taken; elsewhere the view jumps there first.
  FGrabOffset = x >= m.First && x < m.Last ? x - centre : 0;
  FDragging = true;
  if (FGrabOffset == 0) MoveTo(x);
  event->accept();
}

void TOverviewBar::mouseMoveEvent(QMouseEvent* event) {
  if (!FDragging) {
    event->ignore();
    return;
  }
  // The pointer may leave the envelope during a drag; CentredPosition limits the low end and the
  // scroll box the high end.
  MoveTo(event->position().x() - EnvelopeLeft() - FGrabOffset);
  event->accept();
}

void TOverviewBar::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button does not end the drag; only the left one does.
  if (!FDragging || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  FDragging = false;
  event->accept();
}
