#pragma once
// View › DS1000Z Calibration: which of the unit calibrations kept in the settings' section
// "DS1000ZCalibration" (kurvix --calibrate) gives the volts of every DS1000Z recording, the open ones
// and those opened later; "None (family rule)" at first. The choice is kept in that section under
// "Selected" once the user has changed it, so a fresh start writes the settings it always wrote.
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;
class TMeasureViews;
class TMemIniFile;
class TOpenedFiles;

class TCalibrationMenu : public QObject {
  Q_OBJECT

 public:
  // The submenu goes at the end of View, with an item per calibration Ini holds now; the choice Ini
  // keeps is applied. Views measure again after a change.
  TCalibrationMenu(QWidget* Window, TOpenedFiles& Files, QMenu* View, TMeasureViews& Views,
                   std::function<TMemIniFile*()> Ini);
  // Every recording opened later takes the family rule again.
  ~TCalibrationMenu() override;

  QMenu* mnuCalibration = nullptr;
  QAction* itmNone = nullptr;
  QActionGroup* grpCalibration = nullptr;

  // The calibration in use; empty for none.
  QString Selected() const { return FSelected; }
  // The item of Name ("" for none), none when the menu has none of that name.
  QAction* ItemOf(const QString& Name) const;

 Q_SIGNALS:
  // The open DS1000Z recordings took another calibration: their plots want a repaint.
  void changed();

 private:
  void Chosen(QAction* Item);
  // Sets Name ("" none) for the recordings opened from now on and gives it to the open DS1000Z
  // ones; false (with a line in the log, nothing changed) when Ini's values cannot be one.
  bool Use(const QString& Name);

  TOpenedFiles& FFiles;
  TMeasureViews& FViews;
  std::function<TMemIniFile*()> FIni;
  QString FSelected;
};
