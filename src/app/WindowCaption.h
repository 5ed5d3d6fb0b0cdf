#pragma once
// The window's caption: "Kurvix V" and the version, and while a recording's tab is selected " — "
// and that recording's file name ("Kurvix V2.01.00 — scope.wfm"), so that the task bar and the
// window list tell the windows apart. It follows the selection and the pages added and removed.
#include <QObject>
#include <QString>

class QWidget;
class TPageControl;

class TWindowCaption : public QObject {
 public:
  // Base is the caption while no recording is open; the window shows the caption from now on.
  TWindowCaption(QWidget* Window, TPageControl* Pages, const QString& Base);

  // Base, and " — " and the name when there is one; the name as a log line shows it (no control
  // characters).
  static QString CaptionOf(const QString& Base, const QString& FileName);
  // The name of the selected tab's recording, empty while no tab is selected.
  QString SelectedName() const;
  void Update();

 private:
  QWidget* FWindow;
  TPageControl* FPages;
  QString FBase;
};
