#include "MeasurePanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "measure/MeasureText.h"

TMeasurePanel::TMeasurePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlMeasurements"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  FSource = new QLabel(this);
  FSource->setWordWrap(true);
  layout->addWidget(FSource);
  FTable = new QTableWidget(this);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->setSelectionMode(QAbstractItemView::NoSelection);
  FTable->setFocusPolicy(Qt::NoFocus);
  FTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // A value and its unit stay on one line: each column as wide as its widest text, and the panel as
  // wide as the table then needs (FitWidth).
  FTable->setWordWrap(false);
  FTable->setTextElideMode(Qt::ElideNone);
  FTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(FTable, 1);
  setMinimumWidth(230);
  Clear();
}

void TMeasurePanel::Clear() {
  FSource->setText(QString());
  FTable->clear();
  FTable->setRowCount(0);
  FTable->setColumnCount(0);
  FitWidth();
}

void TMeasurePanel::ShowMeasurements(const QString& Source, const QString& Times,
                                     const std::vector<TMeasurements>& All) {
  FSource->setText(Times.isEmpty() ? Source : Source + QStringLiteral(": ") + Times);
  FTable->setColumnCount(int(All.size()));
  for (int c = 0; c < int(All.size()); ++c) {
    const std::vector<TMeasureLine> lines = MeasureLines(All[c]);
    FTable->setRowCount(int(lines.size()));
    FTable->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("CH%1").arg(All[c].Channel)));
    for (int r = 0; r < int(lines.size()); ++r) {
      if (c == 0) FTable->setVerticalHeaderItem(r, new QTableWidgetItem(lines[r].Caption));
      auto* item = new QTableWidgetItem(lines[r].Text);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      FTable->setItem(r, c, item);
    }
  }
  FitWidth();
}

void TMeasurePanel::FitWidth() {
  // Each column as wide as its widest text or caption, and never narrower than the widest value
  // the measurements write with four digits: the panel then keeps its width while the values
  // change with the view, and the view keeps its own.
  FTable->resizeColumnsToContents();
  const int cellMargin =
      2 * (FTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FTable) + 1);
  const int widestValue =
      FTable->fontMetrics().horizontalAdvance(QStringLiteral("\u2212888.8 MHz")) + cellMargin;
  int columns = 0;
  for (int c = 0; c < FTable->columnCount(); ++c) {
    FTable->setColumnWidth(c, std::max(FTable->columnWidth(c), widestValue));
    columns += FTable->columnWidth(c);
  }
  const int table = FTable->verticalHeader()->sizeHint().width() + columns + 2 * FTable->frameWidth();
  const QMargins m = layout()->contentsMargins();
  FTable->setMinimumWidth(table);
  setMinimumWidth(std::max(230, table + m.left() + m.right()));
}

QString TMeasurePanel::CellText(int Row, int Column) const {
  const QTableWidgetItem* item = FTable->item(Row, Column);
  return item ? item->text() : QString();
}

QString TMeasurePanel::RowCaption(int Row) const {
  const QTableWidgetItem* item = FTable->verticalHeaderItem(Row);
  return item ? item->text() : QString();
}

QString TMeasurePanel::ColumnCaption(int Column) const {
  const QTableWidgetItem* item = FTable->horizontalHeaderItem(Column);
  return item ? item->text() : QString();
}

QString TMeasurePanel::SourceText() const {
  return FSource->text();
}
