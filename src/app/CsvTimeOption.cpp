/*
 * Offers one checkable menu item whose tick is the option itself; FChanged only records that the
 * user has clicked it, which decides whether Save may add the key.
 */
#include "CsvTimeOption.h"

#include <QAction>
#include <QMenu>

#include "Actions.h"
#include "platform/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Export");
const QString kKey = QStringLiteral("CsvTimeColumn");
}  // namespace

TCsvTimeOption::TCsvTimeOption(QWidget* Window, QMenu* File, QAction* Before) {
  // Only the user's clicks count as a change; the program's setChecked does not trigger.
  MakeActions<TCsvTimeOption>(Window, *this, *this,
                              {{&TCsvTimeOption::itmCsvTimeColumn,
                                {.Name = "itmCsvTimeColumn",
                                 .Caption = "CSV with Time Column",
                                 .Hint = "The CSV exports fill column A with the time of each sample",
                                 .Checkable = true},
                                &TCsvTimeOption::Changed}});
  // Both go directly before Before, so the order becomes item, separator, Before.
  File->insertAction(Before, itmCsvTimeColumn);
  File->insertSeparator(Before);
}

bool TCsvTimeOption::Checked() const {
  return itmCsvTimeColumn->isChecked();
}

void TCsvTimeOption::Load(const TMemIniFile& Ini) {
  itmCsvTimeColumn->setChecked(Ini.ReadBool(kSection, kKey, false));
}

void TCsvTimeOption::Save(TMemIniFile& Ini) const {
  // An untouched option with no key writes nothing; one ticked and unticked again writes false,
  // because the click still counts.
  if (FChanged || Ini.ValueExists(kSection, kKey))
    Ini.WriteBool(kSection, kKey, itmCsvTimeColumn->isChecked());
}
