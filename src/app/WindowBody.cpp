/*
 * Builds the widgets from the outside in and hands back plain pointers; the Qt parents own the
 * widgets, so the caller deletes nothing. The splitter goes into the column first, then takes the
 * page panel and the log, and only then is its handle fetched and the starting heights set.
 */
#include "WindowBody.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "EmptyPageHint.h"
#include "MessageLog.h"
#include "OpenedFiles.h"
#include "canvas/Fonts.h"
#include "geometry/PageGeometry.h"

TWindowBody CreateWindowBody(QMainWindow& Window, QVBoxLayout& Column) {
  TWindowBody body;
  auto* splMain = new QSplitter(Qt::Vertical, Column.parentWidget());
  splMain->setObjectName(QStringLiteral("splMain"));
  splMain->setHandleWidth(5);
  splMain->setChildrenCollapsible(false);
  Column.addWidget(splMain, 1);

  // Made without a parent; adding it to the splitter below gives it one.
  body.Panel1 = new QWidget;
  body.Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* pageLayout = new QHBoxLayout(body.Panel1);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  body.PageControl1 = new TPageControl(body.Panel1);
  body.PageControl1->setObjectName(QStringLiteral("PageControl1"));
  body.PageControl1->setFont(SansSerif(kPageFontPixelSize));
  pageLayout->addWidget(body.PageControl1, 1);
  // The actions are made before the body, under their names.
  new TEmptyPageHint(body.PageControl1, Window.findChild<QAction*>(QStringLiteral("actFileOpenMultiple"),
                                                                   Qt::FindDirectChildrenOnly));

  body.MessageLog = new TMessageLog;
  splMain->addWidget(body.Panel1);
  splMain->addWidget(body.MessageLog);
  // Extra height goes to the page area, while the log keeps its own.
  splMain->setStretchFactor(0, 1);
  splMain->setStretchFactor(1, 0);
  // Handle 1 lies between the two widgets and exists only once both are added; handle 0 is the
  // hidden one before the first.
  body.splBottom = splMain->handle(1);
  body.splBottom->setObjectName(QStringLiteral("splBottom"));
  body.splBottom->setCursor(Qt::SizeVerCursor);
  // Status bar 19 + log 177 + bar 5 + tool bar 41 leave the page area 674 of the 916.
  splMain->setSizes({674, 177});

  body.StatusBar = new QStatusBar(&Window);
  body.StatusBar->setObjectName(QStringLiteral("StatusBar"));
  body.StatusBar->setFixedHeight(19);
  Window.setStatusBar(body.StatusBar);
  return body;
}
