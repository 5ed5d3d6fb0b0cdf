/*
 * Lays a label over the page control while it has no pages. Follow sets size, visibility and
 * stacking together, and runs at construction, when the pages change and when the control is
 * resized.
 */
#include "EmptyPageHint.h"

#include <QAction>
#include <QEvent>

#include "OpenedFiles.h"

TEmptyPageHint::TEmptyPageHint(TPageControl* Pages, const QAction* Open) : QLabel(Pages), FPages(Pages) {
  setObjectName(QStringLiteral("lblEmptyHint"));
  setText(HintText(Open));
  setAlignment(Qt::AlignCenter);
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  // Clicks and drops pass through to the page control underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setForegroundRole(QPalette::PlaceholderText);
  connect(Pages, &TPageControl::pagesChanged, this, &TEmptyPageHint::Follow);
  Pages->installEventFilter(this);
  Follow();
}

QString TEmptyPageHint::HintText(const QAction* Open) {
  const QString key = Open ? Open->shortcut().toString(QKeySequence::NativeText) : QString();
  return key.isEmpty() ? QStringLiteral("Open a recording or drop one here")
                       : QStringLiteral("Open a recording (%1) or drop one here").arg(key);
}

void TEmptyPageHint::Follow() {
  setGeometry(FPages->rect());
  setVisible(FPages->count() == 0);
  raise();
}

bool TEmptyPageHint::eventFilter(QObject* Watched, QEvent* Event) {
  // Only watches: the event goes on to the base class, so the control still handles its resize.
  if (Watched == FPages && Event->type() == QEvent::Resize) Follow();
  return QLabel::eventFilter(Watched, Event);
}
