#include "PlotOverlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "RefHolder.h"
#include "ScrollBox.h"
#include "picture/OverlayLook.h"
#include "picture/PlotSamples.h"
#include "picture/Readout.h"
#include "picture/TimeAxis.h"
#include "platform/Checked.h"
#include "platform/Errors.h"

namespace {

constexpr char kObjectName[] = "kurvixPlotOverlay";

}  // namespace

TPlotOverlay::TPlotOverlay(TRefHolder* Holder)
    : QWidget(Holder->Scrollbox.data()), FHolder(Holder), FAlive(Holder->Alive) {
  setObjectName(QLatin1String(kObjectName));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  if (FHolder->PaintBox) {
    FHolder->PaintBox->installEventFilter(this);
    FHolder->PaintBox->setMouseTracking(true);
    // Zoom, scroll and resizes come as the box's own signal, once the change is complete.
    connect(FHolder->PaintBox.data(), &TFlickerFreePaintBox::viewChanged, this, &TPlotOverlay::CheckView,
            Qt::QueuedConnection);
  }
  if (QScrollBar* bar = FHolder->Scrollbox->HorzScrollBar())
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      update();
      Q_EMIT viewChanged();
    });
  FollowPaintBox();
  raise();
  show();
}

TPlotOverlay* TPlotOverlay::Of(TRefHolder& Holder) {
  if (!Holder.Scrollbox) return nullptr;
  if (auto* o =
          Holder.Scrollbox->findChild<TPlotOverlay*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
    return o;
  return new TPlotOverlay(&Holder);
}

void TPlotOverlay::SetShowRuler(bool Value) {
  FShowRuler = Value;
  update();
}

void TPlotOverlay::SetShowCursors(bool Value) {
  FShowCursors = Value;
  if (Value && Holder() && !(FHolder->CursorA && FHolder->CursorB)) PlaceCursors();
  FDragging = -1;
  update();
}

bool TPlotOverlay::Drawable() const {
  if (!Holder()) return false;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  return pb && FHolder->Recording && pb->UnzoomedWidth() != 0 && pb->Width() > 0 &&
         FHolder->Recording->SampleCount() > 0;
}

TSampleRange TPlotOverlay::VisibleSamples() const {
  if (!Drawable()) return {};
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  const int32_t left = pb->Left();
  const int32_t visible = std::min<int32_t>(pb->width(), pb->Width() - left);
  return SamplesInColumns(pb->Width(), FHolder->Recording->SampleCount(), left, left + visible);
}

std::optional<double> TPlotOverlay::SampleAt(int32_t Column) const {
  if (!Drawable()) return std::nullopt;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  const int64_t logical = int64_t(pb->Left()) + Column - (pb->x() - x());
  return static_cast<double>(SampleAtX(logical, pb->Width(), FHolder->Recording->SampleCount()));
}

std::optional<int32_t> TPlotOverlay::ColumnOf(double Sample) const {
  if (!Drawable()) return std::nullopt;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  const int64_t logical = XOfSample(Sample, pb->Width(), FHolder->Recording->SampleCount());
  const int64_t column = logical - pb->Left() + (pb->x() - x());
  if (column < -1000000 || column > 1000000) return std::nullopt;  // far outside: not drawn
  return static_cast<int32_t>(column);
}

std::optional<int32_t> TPlotOverlay::PointerLogicalX() const {
  if (!FPointerX || !Drawable()) return std::nullopt;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  if (*FPointerX >= pb->width()) return std::nullopt;
  const int64_t x = int64_t(pb->Left()) + std::max(0, *FPointerX);
  // Past the record's end the view shows no sample.
  if (x >= pb->Width()) return std::nullopt;
  return static_cast<int32_t>(x);
}

int32_t TPlotOverlay::DrawnWidth() const {
  if (!Drawable()) return 0;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(pb->Width()) - pb->Left(), 0, width()));
}

bool TPlotOverlay::VisibleTimes(double& T0, double& T1) const {
  if (!Drawable()) return false;
  const auto a = SampleAt(0), b = SampleAt(width());
  if (!a || !b) return false;
  const TSampleClock clock(*FHolder->Recording);
  T0 = clock.TimeOf(*a);
  T1 = clock.TimeOf(*b);
  return T1 > T0;
}

void TPlotOverlay::PlaceCursors() {
  // Over the part that shows the record, not the room past its end.
  const int32_t w = DrawnWidth();
  const auto a = SampleAt(w / 3), b = SampleAt(w * 2 / 3);
  if (!a || !b) return;
  MoveCursor(0, *a);
  MoveCursor(1, *b);
}

void TPlotOverlay::MoveCursor(int Which, double Sample) {
  if (!Holder() || !FHolder->Recording) return;
  const double last = std::max(0.0, double(FHolder->Recording->SampleCount()) - 1);
  // On a sample: the read-outs and the range between the cursors then name exactly what is shown.
  const double s = std::clamp(static_cast<double>(RoundToNearestEven(Sample)), 0.0, last);
  (Which == 0 ? FHolder->CursorA : FHolder->CursorB) = s;
  update();
  Q_EMIT cursorsMoved();
}

int TPlotOverlay::NearestCursor(int32_t Column, int32_t MaxDistance) const {
  int best = -1;
  if (!Holder()) return best;
  int32_t bestDistance = MaxDistance + 1;
  // Where they are drawn: the cursor grabbed is the one under the pointer.
  const TCursorMarks marks = CursorMarks(QFontMetrics(font()));
  for (int k = 0; k < 2; ++k) {
    if (!marks[k]) continue;
    const int32_t d = std::abs(marks[k]->X - Column);
    if (d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

TPlotOverlay::TCursorMarks TPlotOverlay::CursorMarks(const QFontMetrics& Metrics) const {
  TCursorMarks marks;
  if (!Drawable() || !FHolder->CursorA || !FHolder->CursorB) return marks;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  // The plot puts the record's last samples at its width, a column past its end; its last column
  // shows them (PlotSamples.h), and so does a cursor there.
  const int64_t endColumn = int64_t(pb->Width()) - pb->Left() + (pb->x() - x());
  const double samples[2] = {*FHolder->CursorA, *FHolder->CursorB};
  for (int k = 0; k < 2; ++k) {
    std::optional<int32_t> x = ColumnOf(samples[k]);
    if (!x) continue;
    if (*x == endColumn) --*x;
    const QString name = k == 0 ? QStringLiteral("A") : QStringLiteral("B");
    marks[k] = TCursorMark{*x, QRect(0, 2, Metrics.horizontalAdvance(name) + 6, Metrics.height() + 2)};
  }
  const int w = width();
  // A flag right of its line (After) or left of it.
  const auto place = [](TCursorMark& m, bool After) {
    if (After)
      m.Flag.moveLeft(m.X + 2);
    else
      m.Flag.moveRight(m.X - 2);
  };
  const auto fitsAfter = [w](const TCursorMark& m) { return m.X + 2 + m.Flag.width() <= w; };
  for (std::optional<TCursorMark>& m : marks)
    if (m) place(*m, fitsAfter(*m));
  if (!marks[0] || !marks[1]) return marks;
  // Left and right as drawn: by column, then by sample, A first where both are equal.
  const int l = std::make_pair(marks[1]->X, samples[1]) < std::make_pair(marks[0]->X, samples[0]) ? 1 : 0;
  TCursorMark &left = *marks[l], &right = *marks[1 - l];
  if (right.X == left.X) {
    // One column for both (a view of many samples a column): the right one moves a column on, or
    // the left one back at the view's right edge, so both lines show.
    if (right.X + 1 < w)
      right.X += 1;
    else
      left.X -= 1;
    place(left, fitsAfter(left));
    place(right, fitsAfter(right));
  }
  if (left.Flag.intersects(right.Flag)) {
    // Their names side by side, each beside its own line where the view has room for that: the left
    // one's before its line and the right one's after; at an edge both on the side that has room.
    const bool roomBefore = left.X - 2 - left.Flag.width() >= 0;
    if (roomBefore && fitsAfter(right)) {
      place(left, false);
      place(right, true);
    } else if (fitsAfter(right)) {
      place(left, true);
      right.Flag.moveLeft(left.Flag.right() + 2);
    } else {
      place(right, false);
      left.Flag.moveRight(right.Flag.left() - 2);
    }
  }
  return marks;
}

void TPlotOverlay::FollowPaintBox() {
  if (!Holder()) return;
  if (const TFlickerFreePaintBox* pb = FHolder->PaintBox.data()) setGeometry(pb->geometry());
}

bool TPlotOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (!Holder() || watched != FHolder->PaintBox.data()) return false;
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
      FollowPaintBox();
      raise();
      return false;
    case QEvent::Leave:
    case QEvent::Hide:
      FPointerX.reset();
      Q_EMIT pointerLeft();
      return false;
    default:
      break;
  }
  const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                     event->type() == QEvent::MouseButtonRelease ||
                     event->type() == QEvent::MouseButtonDblClick;
  if (!mouse) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  const int32_t column =
      static_cast<int32_t>(std::floor(me->position().x())) + (FHolder->PaintBox->x() - x());
  try {
    if (event->type() == QEvent::MouseMove) {
      FPointerX = static_cast<int>(std::floor(me->position().x()));
      if (FDragging >= 0) {
        if (const auto s = SampleAt(column)) MoveCursor(FDragging, *s);
        me->accept();
        return true;
      }
      if (const std::optional<int32_t> x = PointerLogicalX())
        Q_EMIT pointerMoved(*x);
      else
        Q_EMIT pointerLeft();  // past the record's end
      return false;
    }
    if (!FShowCursors || !Drawable()) return false;
    if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton && FDragging >= 0) {
      FDragging = -1;
      me->accept();
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
      FDragging = NearestCursor(column, kGrabDistance);
      if (FDragging < 0) return false;  // not ours: the pan's
      me->accept();
      return true;
    }
    if ((event->type() == QEvent::MouseButtonPress && me->button() == Qt::RightButton) ||
        (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton)) {
      const int nearer = NearestCursor(column, INT32_MAX - 1);
      if (const auto s = SampleAt(column)) MoveCursor(nearer < 0 ? 0 : nearer, *s);
      me->accept();
      return true;
    }
  } catch (const Exception&) {
    // A recording whose time base cannot be worked out: the plot reports that itself.
    FDragging = -1;
  }
  return false;
}

void TPlotOverlay::SetBackground(TColor Value) {
  if (Value == FBackground) return;
  FBackground = Value;
  update();
}

void TPlotOverlay::SetTraceLineWidth(int Value) {
  if (Value == FTraceLineWidth) return;
  FTraceLineWidth = Value;
  update();
}

QStringList TPlotOverlay::ReadoutLines(const QFontMetrics& Metrics) const {
  // A view too narrow for a line breaks it, rather than cutting it off at the edge.
  return FitReadoutLines(CursorReadout(*FHolder->Recording, *FHolder->CursorA, *FHolder->CursorB), Metrics,
                         width() - 2 * kReadoutMargin - 2 * kReadoutPadding);
}

std::optional<TReadoutPlace> TPlotOverlay::ReadoutPlace() {
  if (!FShowCursors || !Drawable() || !FHolder->CursorA || !FHolder->CursorB) return std::nullopt;
  const TFlickerFreePaintBox* pb = FHolder->PaintBox.data();
  const QFontMetrics fm(font());
  const QStringList lines = ReadoutLines(fm);
  int textWidth = 0;
  for (const QString& l : lines) textWidth = std::max(textWidth, fm.horizontalAdvance(l));
  const QSize box(textWidth + 2 * kReadoutPadding, int(lines.size()) * fm.height() + 8);
  // Below the cursors' names at the top, above the ruler at the bottom.
  const int top = fm.height() + 8, bottom = (FShowRuler ? kRulerHeight : 0) + 4;
  const TPlotView plot{FHolder->Recording.get(), pb->Width(), PlotDrawingHeight(*pb),
                       pb->UnzoomedWidth(),      pb->Left(),  FTraceLineWidth,
                       FHolder->Summary()};
  // The same view, box and traces give the same place: a repaint of the cursors' names or of the
  // ruler alone does not draw the traces again.
  const TPlaceKey key{plot.Left, plot.Width, plot.Height, plot.UnzoomedWidth, plot.LineWidth, size(),
                      box,       top,        bottom};
  if (!FPlace || !(key == FPlaceKey)) {
    FPlace = PlaceReadout(plot, size(), box, kReadoutMargin, top, bottom,
                          FPlace ? FPlace->Corner : TCorner::BottomRight);
    FPlaceKey = key;
  }
  return FPlace;
}

void TPlotOverlay::CheckView() {
  if (!Holder()) return;
  const TSeen seen = FHolder->PaintBox ? TSeen{FHolder->PaintBox->Left(), FHolder->PaintBox->Width(),
                                               FHolder->PaintBox->width()}
                                       : TSeen{};
  if (seen == FSeen) return;
  FSeen = seen;
  update();
  Q_EMIT viewChanged();
}

void TPlotOverlay::paintEvent(QPaintEvent*) {
  if (!Holder()) return;
  if ((!FShowRuler && !FShowCursors) || !Drawable()) return;
  try {
    QPainter p(this);
    p.setFont(font());
    const int w = width(), h = height();
    const TOverlayColors colors = OverlayColors(FBackground);
    if (FShowRuler) {
      double t0 = 0, t1 = 0;
      if (VisibleTimes(t0, t1)) {
        const TRuler ruler = RulerTicks(t0, t1, w);
        const int top = h - kRulerHeight;
        p.fillRect(0, top, w, kRulerHeight, colors.RulerBand);
        p.setPen(colors.RulerTick);
        p.drawLine(0, top, w, top);
        for (const int32_t x : ruler.MinorX) p.drawLine(x, top, x, top + 3);
        const QFontMetrics fm(p.font());
        p.setPen(colors.RulerTick);
        for (const TRulerTick& tick : ruler.Ticks) p.drawLine(tick.X, top, tick.X, top + 7);
        p.setPen(colors.RulerText);
        for (const TRulerLabel& l :
             RulerLabels(ruler, w, [&fm](const QString& s) { return fm.horizontalAdvance(s); }))
          p.drawText(l.X, top + 4 + fm.ascent(), l.Text);
        if (ruler.ZeroX) {
          p.setPen(QPen(colors.Zero, 1, Qt::DotLine));
          p.drawLine(*ruler.ZeroX, 0, *ruler.ZeroX, top);
          p.setPen(Qt::NoPen);
          p.setBrush(colors.Zero);
          const QPoint tri[3] = {{*ruler.ZeroX - 5, top}, {*ruler.ZeroX + 5, top}, {*ruler.ZeroX, top + 7}};
          p.drawPolygon(tri, 3);
          p.setBrush(Qt::NoBrush);
        }
      }
    }
    if (FShowCursors && FHolder->CursorA && FHolder->CursorB) {
      const QFontMetrics fm(p.font());
      const TCursorMarks marks = CursorMarks(fm);
      for (int k = 0; k < 2; ++k) {
        if (!marks[k] || marks[k]->X < -1 || marks[k]->X > w) continue;
        const int32_t x = marks[k]->X;
        p.setPen(QPen(colors.Cursor[k], 1, Qt::DashLine));
        p.drawLine(x, 0, x, h);
        const QRect box = marks[k]->Flag;
        p.fillRect(box, colors.Cursor[k]);
        p.setPen(colors.CursorName[k]);
        p.drawText(box, Qt::AlignCenter, k == 0 ? QStringLiteral("A") : QStringLiteral("B"));
      }
      if (const std::optional<TReadoutPlace> place = ReadoutPlace()) {
        const QStringList lines = ReadoutLines(fm);
        const QRect box = place->Box;
        p.fillRect(box, place->TracePixels > 0 ? colors.ReadoutBoxOverTraces : colors.ReadoutBox);
        p.setPen(colors.ReadoutText);
        for (int i = 0; i < lines.size(); ++i)
          p.drawText(box.left() + kReadoutPadding, box.top() + 4 + i * fm.height() + fm.ascent(), lines[i]);
      }
    }
  } catch (const Exception&) {
    // Nothing is drawn for a recording whose times cannot be worked out; the plot reports it.
  }
}
