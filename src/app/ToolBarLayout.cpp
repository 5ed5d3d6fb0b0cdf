/*
 * Computes the places of the bar's children from their recorded form places and the bar's present
 * width, never from the places set last, so narrowing and widening again loses nothing. The
 * constructor records the places, sets the minimum width and installs the filter; after that each
 * resize of the bar runs Apply. FWidgets and FPlaces run in parallel, sorted by left edge.
 */
#include "ToolBarLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <numeric>

std::vector<QRect> LayOutToolBar(const std::vector<TToolPlace>& Controls, int Available, int Margin) {
  int right = 0, spare = 0;
  for (const TToolPlace& c : Controls) {
    right = std::max(right, c.Form.right() + 1);
    spare += std::max(0, c.Form.width() - c.MinWidth);
  }
  // With controls ending at 944 and a margin of 4, a bar of 900 lacks 48 and one of 1000 lacks
  // nothing; no more than spare is taken.
  const int missing = std::clamp(right + Margin - Available, 0, spare);
  std::vector<QRect> places;
  places.reserve(Controls.size());
  // Each control gives its share of the missing room, rounded so that the shares add up exactly.
  int given = 0, spareSoFar = 0, moved = 0;
  for (const TToolPlace& c : Controls) {
    const int canGive = std::max(0, c.Form.width() - c.MinWidth);
    spareSoFar += canGive;
    // The running total is rounded, not the single share: 10 missing over three controls that can
    // give 40 each makes totals of 3, 6 and 10, so shares of 3, 3 and 4.
    const int share = spare > 0 ? int(int64_t(missing) * spareSoFar / spare) - given : 0;
    given += share;
    QRect r = c.Form;
    r.moveLeft(c.Form.left() - moved);
    r.setWidth(c.Form.width() - share);
    moved += share;
    places.push_back(r);
  }
  return places;
}

int ToolBarMinimumWidth(const std::vector<TToolPlace>& Controls, int Margin) {
  int right = 0, spare = 0;
  for (const TToolPlace& c : Controls) {
    right = std::max(right, c.Form.right() + 1);
    spare += std::max(0, c.Form.width() - c.MinWidth);
  }
  return right + Margin - spare;
}

TToolBarLayout::TToolBarLayout(QWidget* Bar, const std::vector<std::pair<QWidget*, int>>& Shrinkable,
                               int Margin)
    : QObject(Bar), FBar(Bar), FMargin(Margin) {
  std::vector<QWidget*> children;
  for (QWidget* w : Bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->isWindow()) children.push_back(w);
  // LayOutToolBar moves a control by what those before it gave, so they must run from left to
  // right.
  std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  for (QWidget* w : children) {
    TToolPlace p{w->geometry(), w->width()};
    for (const auto& [s, minWidth] : Shrinkable)
      if (s == w) p.MinWidth = std::min(minWidth, w->width());
    FWidgets.emplace_back(w);
    FPlaces.push_back(p);
  }
  Bar->setMinimumWidth(ToolBarMinimumWidth(FPlaces, FMargin));
  Bar->installEventFilter(this);
  Apply();
}

void TToolBarLayout::Apply() {
  if (!FBar) return;
  const std::vector<QRect> places = LayOutToolBar(FPlaces, FBar->width(), FMargin);
  for (size_t i = 0; i < places.size(); ++i)
    if (FWidgets[i] && FWidgets[i]->geometry() != places[i]) FWidgets[i]->setGeometry(places[i]);
}

bool TToolBarLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBar && event->type() == QEvent::Resize) Apply();
  // False lets the bar handle the event itself as well.
  return false;
}
