/*
 * Rebuilds the window title whenever the selection or the pages change, keeping no copy of the
 * name: Update reads the current tab's text, undoes its escaping and joins it to the base.
 */
#include "WindowCaption.h"

#include <QWidget>

#include "OpenedFiles.h"
#include "platform/FileNames.h"

TWindowCaption::TWindowCaption(QWidget* Window, TPageControl* Pages, const QString& Base)
    : QObject(Window), FWindow(Window), FPages(Pages), FBase(Base) {
  connect(Pages, &QTabWidget::currentChanged, this, &TWindowCaption::Update);
  connect(Pages, &TPageControl::pagesChanged, this, &TWindowCaption::Update);
  Update();
}

QString TWindowCaption::CaptionOf(const QString& Base, const QString& FileName) {
  if (FileName.isEmpty()) return Base;
  return Base + QStringLiteral(" \u2014 ") + PrintableText(FileName);
}

QString TWindowCaption::SelectedName() const {
  const int index = FPages->currentIndex();
  // With no tab the index is -1, and the empty name leaves the base alone as caption.
  if (index < 0) return QString();
  // The tab shows the file's name with each "&" doubled, as a tab caption must.
  return FPages->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void TWindowCaption::Update() {
  FWindow->setWindowTitle(CaptionOf(FBase, SelectedName()));
}
