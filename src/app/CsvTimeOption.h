#pragma once
// The File menu's "CSV with Time Column": whether the CSV exports fill column A with the time of
// each sample. Off by default; kept in the settings' section "Export" once the user has changed it
// (or the file already holds it), so a fresh start writes the settings it always wrote.
#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TMemIniFile;

class TCsvTimeOption : public QObject {
 public:
  // The item goes into File in a group of its own before Before.
  TCsvTimeOption(QWidget* Window, QMenu* File, QAction* Before);

  QAction* itmCsvTimeColumn = nullptr;

  bool Checked() const;
  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

 private:
  void Changed() { FChanged = true; }
  bool FChanged = false;
};
