/*
 * Builds a captioned list that fills the panel and gains one row per appended line; nothing here
 * trims old rows.
 */
#include "MessageLog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "canvas/Fonts.h"

TMessageLog::TMessageLog() {
  setObjectName(QStringLiteral("pnlBottom"));
  auto* layout = new QVBoxLayout(this);
  // The top 20 pixels stay free for the caption, which is placed by hand outside the layout.
  layout->setContentsMargins(0, 20, 0, 0);
  lblMessageLog = new QLabel(QStringLiteral("Message Log"), this);
  lblMessageLog->setObjectName(QStringLiteral("lblMessageLog"));
  QFont bold = SansSerif(11);
  bold.setBold(true);
  lblMessageLog->setFont(bold);
  lblMessageLog->move(8, 3);
  // After setFont, so the bold text fits.
  lblMessageLog->adjustSize();
  lbLog = new QListWidget(this);
  lbLog->setObjectName(QStringLiteral("lbLog"));
  lbLog->setSelectionMode(QAbstractItemView::SingleSelection);
  lbLog->setSortingEnabled(false);
  lbLog->setUniformItemSizes(true);
  layout->addWidget(lbLog);
}

void TMessageLog::Append(const QString& Line) {
  lbLog->addItem(Line);
  // Rows count from 0: the first line selects row 0.
  lbLog->setCurrentRow(lbLog->count() - 1);
  lbLog->scrollToBottom();
}
