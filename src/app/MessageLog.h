#pragma once
// The message log panel (the form's pnlBottom): the caption "Message Log" and the list the log's
// lines go to, one line each, the newest selected and scrolled into view.
#include <QWidget>

class QLabel;
class QListWidget;

class TMessageLog : public QWidget {
 public:
  TMessageLog();

  QLabel* lblMessageLog = nullptr;
  QListWidget* lbLog = nullptr;

  void Append(const QString& Line);
};
