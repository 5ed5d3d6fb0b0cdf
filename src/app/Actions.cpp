/*
 * Turns a row's look into a QAction owned by the window, splitting the hint between tool tip and
 * status line. An item with a face passes its click on to the face, so handlers connected to the
 * face serve both.
 */
#include "Actions.h"

#include <QAction>
#include <QWidget>

#include "Images.h"

// "Exit|Quits the application" has its bar at index 4, so this gives "Exit" and GetLongHint gives
// the rest.
QString GetShortHint(const QString& Hint) {
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.left(bar);
}

QString GetLongHint(const QString& Hint) {
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.mid(bar + 1);
}

QAction* MakeAction(QWidget* Window, const TActionLook& Look, QAction* Face) {
  auto* a = new QAction(QString::fromUtf8(Look.Caption), Window);
  a->setObjectName(QString::fromLatin1(Look.Name));
  const QString hint = QString::fromUtf8(Look.Hint);
  if (Look.Category) {
    a->setProperty("category", QString::fromLatin1(Look.Category));
    a->setProperty("hint", hint);
    if (!hint.isEmpty()) a->setToolTip(GetShortHint(hint));
  }
  if (!hint.isEmpty()) a->setStatusTip(GetLongHint(hint));
  if (Look.Picture >= 0) {
    a->setIcon(MainIcon(Look.Picture));
    a->setProperty("imageIndex", Look.Picture);
  }
  if (!Look.Keys.isEmpty()) a->setShortcuts(Look.Keys);
  a->setCheckable(Look.Checkable);
  if (Face) {
    a->setIcon(Face->icon());
    a->setStatusTip(Face->statusTip());
    a->setEnabled(Face->isEnabled());
    // Only the enabled state is followed; the picture and status tip are copied once, above.
    QObject::connect(Face, &QAction::changed, a, [a, Face] { a->setEnabled(Face->isEnabled()); });
    QObject::connect(a, &QAction::triggered, Face, [Face] { Face->trigger(); });
  }
  Window->addAction(a);
  return a;
}
