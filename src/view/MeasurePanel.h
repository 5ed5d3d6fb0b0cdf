#pragma once
// TMeasurePanel: the measurements of the selected file, one column per recorded channel and one
// row per measurement, with the range they were taken over. It only shows what it is given. Each
// cell's text stays on one line, and the panel is as wide as its table then is.
#include <QWidget>
#include <vector>

#include "measure/Measurements.h"

class QLabel;
class QTableWidget;

class TMeasurePanel : public QWidget {
  Q_OBJECT

 public:
  explicit TMeasurePanel(QWidget* parent = nullptr);

  // Source names the range ("Visible part", "Between cursors"); Times its span in words.
  void ShowMeasurements(const QString& Source, const QString& Times, const std::vector<TMeasurements>& All);
  // No file: empty cells.
  void Clear();

  // The text of a cell: Row counts the measurement rows ("Min" = 0), Column the channels shown.
  QString CellText(int Row, int Column) const;
  QString RowCaption(int Row) const;
  QString ColumnCaption(int Column) const;
  QString SourceText() const;
  QTableWidget* Table() const { return FTable; }

 private:
  // The panel's least width: the whole table, its captions and widest values, never less than 230.
  void FitWidth();
  QLabel* FSource = nullptr;
  QTableWidget* FTable = nullptr;
};
