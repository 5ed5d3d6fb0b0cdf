#include "Actions.h"

#include <QAction>
#include <QWidget>

#include "Images.h"

QString GetShortHint(const QString& Hint) {
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.left(bar);
}

QString GetLongHint(const QString& Hint) {
  const qsizetype bar = Hint.indexOf(QLatin1Char('|'));
  return bar < 0 ? Hint : Hint.mid(bar + 1);
}

QAction* MakeAction(QWidget* Window, const TActionSpec& Spec, QAction* Face) {
  auto* a = new QAction(QString::fromUtf8(Spec.Caption), Window);
  a->setObjectName(QString::fromLatin1(Spec.Name));
  const QString hint = QString::fromUtf8(Spec.Hint);
  if (Spec.Category) {
    a->setProperty("category", QString::fromLatin1(Spec.Category));
    a->setProperty("hint", hint);
    if (!hint.isEmpty()) a->setToolTip(GetShortHint(hint));
  }
  if (!hint.isEmpty()) a->setStatusTip(GetLongHint(hint));
  if (Spec.Picture >= 0) {
    a->setIcon(MainIcon(Spec.Picture));
    a->setProperty("imageIndex", Spec.Picture);
  }
  if (!Spec.Keys.isEmpty()) a->setShortcuts(Spec.Keys);
  a->setCheckable(Spec.Checkable);
  if (Face) {
    a->setIcon(Face->icon());
    a->setStatusTip(Face->statusTip());
    a->setEnabled(Face->isEnabled());
    QObject::connect(Face, &QAction::changed, a, [a, Face] { a->setEnabled(Face->isEnabled()); });
    QObject::connect(a, &QAction::triggered, Face, [Face] { Face->trigger(); });
  }
  Window->addAction(a);
  return a;
}
