/*
 * Lets the user choose the calibration that turns DS1000Z samples into volts. The constructor
 * builds one checkable item per stored name and applies the kept choice; later clicks reach
 * Chosen, which calls Use and then stores the name, measures again and emits changed. Use sets the
 * calibration shared by later recordings and updates the open ones. FSelected changes only after
 * Use has succeeded, so it names what is in force.
 */
#include "CalibrationMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "MeasureViews.h"
#include "OpenedFiles.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"
#include "view/OverviewBar.h"
#include "view/RefHolder.h"
#include "wfm/Ds1000zCalibration.h"

namespace {
const QString kSection = QString::fromLatin1(kCalibrationSection);
// Not a calibration's key: those end in ".ch1" .. ".ch4".
const QString kKey = QStringLiteral("Selected");
}  // namespace

TCalibrationMenu::TCalibrationMenu(QWidget* Window, TOpenedFiles& Files, QMenu* View, TMeasureViews& Views,
                                   std::function<TMemIniFile*()> Ini)
    : QObject(Window), FFiles(Files), FViews(Views), FIni(std::move(Ini)) {
  mnuCalibration = new QMenu(QStringLiteral("DS1000Z Calibration"), Window);
  mnuCalibration->setObjectName(QStringLiteral("mnuCalibration"));
  mnuCalibration->menuAction()->setStatusTip(
      QStringLiteral("The volts of DS1000Z recordings by a unit's own calibration (kurvix --calibrate)"));
  grpCalibration = new QActionGroup(this);
  grpCalibration->setExclusive(true);
  auto add = [&](const QString& Caption, const QString& Name, const QString& Tip) {
    // A single ampersand in a menu caption marks a mnemonic, so "A&B" is passed as "A&&B" to show
    // as written. The item's data keeps the name unescaped for lookups.
    QAction* a = mnuCalibration->addAction(QString(Caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    a->setCheckable(true);
    a->setData(Name);
    a->setStatusTip(Tip);
    grpCalibration->addAction(a);
    return a;
  };
  itmNone = add(QStringLiteral("None (family rule)"), QString(),
                QStringLiteral("DS1000Z volts by the family rule, within about two 1/25-division steps"));
  itmNone->setObjectName(QStringLiteral("itmCalibrationNone"));
  // Without a settings object the menu holds just the "None" item.
  const TMemIniFile* ini = FIni();
  const QStringList names = ini ? Ds1000zCalibrationNames(*ini) : QStringList();
  if (!names.isEmpty()) mnuCalibration->addSeparator();
  for (const QString& name : names)
    add(name, name, QStringLiteral("DS1000Z volts by the calibration ") + name);
  View->addSeparator();
  View->addMenu(mnuCalibration);

  // The choice kept, when it still names a calibration that can be used; else none.
  const QString kept = ini ? ini->ReadString(kSection, kKey, QString()) : QString();
  QAction* keptItem = kept.isEmpty() ? nullptr : ItemOf(kept);
  if (!kept.isEmpty() && !keptItem)
    LogMsg(QStringLiteral("DS1000Z calibration not used: no calibration ") + kept +
           QStringLiteral(" in the settings file."));
  // The match ignores case, so the item's own spelling is used from here on, not the kept one. If
  // the kept choice is missing or unusable, the empty name is applied, which reads no settings and
  // cannot be refused.
  if (keptItem && Use(keptItem->data().toString()))
    FSelected = keptItem->data().toString();
  else
    Use(QString());
  // FSelected is either empty, which finds itmNone, or taken from an item, so ItemOf finds one.
  ItemOf(FSelected)->setChecked(true);
  // Only the user's choices: the program's setChecked does not trigger.
  connect(grpCalibration, &QActionGroup::triggered, this, &TCalibrationMenu::Chosen);
}

TCalibrationMenu::~TCalibrationMenu() {
  // The calibration is held outside this object and would otherwise outlast it.
  SetDs1000zUnitCalibration(QString(), {});
}

QAction* TCalibrationMenu::ItemOf(const QString& Name) const {
  for (QAction* a : grpCalibration->actions())
    if (a->data().toString().compare(Name, Qt::CaseInsensitive) == 0) return a;
  return nullptr;
}

void TCalibrationMenu::Chosen(QAction* Item) {
  const QString name = Item->data().toString();
  // Clicking the item already ticked still triggers the group; nothing needs measuring again then.
  if (name == FSelected) return;
  if (!Use(name)) {
    // The group has already moved the tick to the clicked item, so a refused choice must give it
    // back.
    ItemOf(FSelected)->setChecked(true);
    return;
  }
  FSelected = name;
  if (TMemIniFile* ini = FIni()) ini->WriteString(kSection, kKey, name);
  FViews.Remeasure();
  Q_EMIT changed();
}

// The values are read in full before anything is set, so a failure returns with the former
// calibration untouched. An empty name skips the reading and passes a default calibration on.
bool TCalibrationMenu::Use(const QString& Name) {
  TDs1000zCalibration c;
  if (!Name.isEmpty()) {
    try {
      const TMemIniFile* ini = FIni();
      if (!ini) return false;
      c = ReadDs1000zCalibration(*ini, Name);
    } catch (const Exception& e) {
      LogMsg(QStringLiteral("DS1000Z calibration not used: ") + e.Message());
      return false;
    }
  }
  SetDs1000zUnitCalibration(Name, c);
  bool any = false;
  for (const std::unique_ptr<TRefHolder>& ref : FFiles) {
    // Recordings of other families are left alone.
    auto* file = dynamic_cast<TDs1000zFile*>(ref->Recording.get());
    if (!file) continue;
    if (!any)
      LogMsg(QStringLiteral("DS1000Z volts: ") +
             (Name.isEmpty() ? QStringLiteral("family rule") : QStringLiteral("calibration ") + Name));
    any = true;
    ApplyDs1000zUnitCalibration(*file);
    // The strip's levels and the log's extremes in the new volts.
    try {
      // Caught for each recording, so one that fails is logged and still repainted, and the rest
      // get their turn.
      ref->FindMinMax(static_cast<int32_t>(file->FirstSignalSample()));
    } catch (const Exception& e) {
      LogMsg(e.Message());
    }
    if (ref->PaintBox) ref->PaintBox->Invalidate();
    if (ref->pbVoltage) ref->pbVoltage->Invalidate();
    if (TOverviewBar* bar = TOverviewBar::Of(*ref)) bar->Redraw();
  }
  return true;
}
