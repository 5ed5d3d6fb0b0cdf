// The File menu's "CSV with Time Column": off by default; kept in the settings file's [Export]
// section once the user has changed it, so a fresh start writes the settings it always wrote.
#include <QAction>
#include <QMenu>

#include "Main.h"
#include "platform/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Export");
const QString kKey = QStringLiteral("CsvTimeColumn");
}  // namespace

bool TfmMain::CsvTimeColumn() const {
  return itmCsvTimeColumn && itmCsvTimeColumn->isChecked();
}

void TfmMain::InitCsvTime() {
  itmCsvTimeColumn = new QAction(QStringLiteral("CSV with Time Column"), this);
  itmCsvTimeColumn->setObjectName(QStringLiteral("itmCsvTimeColumn"));
  itmCsvTimeColumn->setCheckable(true);
  itmCsvTimeColumn->setStatusTip(
      QStringLiteral("The CSV exports fill column A with the time of each sample"));
  // Only the user's clicks count as a change; the program's setChecked does not trigger.
  connect(itmCsvTimeColumn, &QAction::triggered, this, [this] { FCsvTimeChanged = true; });
  // Its own group just above Exit.
  File1->insertAction(FileExit, itmCsvTimeColumn);
  File1->insertSeparator(FileExit);
}

void TfmMain::LoadCsvTime() {
  itmCsvTimeColumn->setChecked(FIniFile->ReadBool(kSection, kKey, false));
}

void TfmMain::SaveCsvTime() {
  if (FCsvTimeChanged || FIniFile->ValueExists(kSection, kKey))
    FIniFile->WriteBool(kSection, kKey, itmCsvTimeColumn->isChecked());
}
