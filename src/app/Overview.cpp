/*
 * Brings the pages of the open files in line with one checkable menu item: Update walks the holder
 * list and adds or deletes a bar where a page differs from the item. Load, a click and a newly
 * opened file all end in Update, so it has to bear running again over pages that are already
 * right. The bars are not remembered here but looked up from their holder each time.
 */
#include "Overview.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>

#include "Actions.h"
#include "OpenedFiles.h"
#include "platform/IniFile.h"
#include "view/OverviewBar.h"
#include "view/RefHolder.h"

namespace {
const QString kSection = QStringLiteral("Overview");
const QString kKey = QStringLiteral("Show");
}  // namespace

TOverview::TOverview(QWidget* Window, TOpenedFiles& Files, QMenu* View, std::function<TPlotStyle()> Style)
    : FFiles(Files), FStyle(std::move(Style)) {
  MakeActions<TOverview>(Window, *this, *this,
                         {{&TOverview::itmOverview,
                           {.Name = "itmOverview",
                            .Caption = "Overview",
                            .Hint = "A bar above the plot with the whole recording and the part shown",
                            .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
                            .Checkable = true},
                           &TOverview::itmOverviewClick}});
  View->addAction(itmOverview);
  // A page opened while the bars are shown gets one as soon as its holder is in the list.
  connect(&Files, &TOpenedFiles::opened, this, &TOverview::Update);
}

void TOverview::Load(const TMemIniFile& Ini) {
  itmOverview->setChecked(Ini.ReadBool(kSection, kKey, false));
  Update();
}

void TOverview::Save(TMemIniFile& Ini) const {
  // Loading leaves FChanged false, so a value that was merely read is not written back.
  if (FChanged) Ini.WriteBool(kSection, kKey, itmOverview->isChecked());
}

void TOverview::itmOverviewClick() {
  FChanged = true;
  Update();
}

void TOverview::Update() {
  const bool shown = itmOverview->isChecked();
  for (const std::unique_ptr<TRefHolder>& ref : FFiles) {
    TOverviewBar* bar = TOverviewBar::Of(*ref);
    if (!shown) {
      delete bar;
      continue;
    }
    auto* column = ref->tab ? qobject_cast<QBoxLayout*>(ref->tab->layout()) : nullptr;
    // A page that has its bar keeps it, so a second run adds none; a holder without a page, or
    // whose page has no box layout, is passed over.
    if (bar || !column) continue;
    // The top row of the page, above the strip and the plot.
    column->insertWidget(0, new TOverviewBar(*ref, FStyle));
  }
}

void TOverview::Repaint() {
  for (const std::unique_ptr<TRefHolder>& ref : FFiles)
    if (TOverviewBar* bar = TOverviewBar::Of(*ref)) bar->update();
}
