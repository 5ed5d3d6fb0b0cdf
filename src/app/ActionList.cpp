/*
 * Fills the action members from one table, groups the two image formats, then builds the menu bar
 * out of the finished actions. That order is needed, because the group and the menus take the
 * pointers the table has just filled. A row that names a handler is connected to the window at
 * once. A row without one makes an action that does nothing by itself until another unit connects
 * to its triggered signal.
 */
#include "ActionList.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "Actions.h"
#include "Images.h"
#include "Main.h"

// Meant to run once for a window: a second call would make a second set of actions and menus and
// overwrite the pointers to the first. Row order matters for the items with a face. MakeActions
// reads the face member when it reaches the row, so actExportJPG must come before ExportJPG1; the
// other way round the face would still be null and the item would run nothing.
void TActionList::CreateActionList(TfmMain& Window) {
  using TR = TActionRow<TActionList, TfmMain>;
  // Wraps one combination in the list a look expects; rows with {} leave the list empty and get no
  // shortcut.
  const auto key = [](QKeyCombination k) { return QList<QKeySequence>{QKeySequence(k)}; };
  // The window's own commands get the keys Linux programs use for them.
  MakeActions<TActionList, TfmMain>(
      &Window, *this, Window,
      {TR{&TActionList::actFileOpenMultiple,
          {"actFileOpenMultiple", "&Open...", "", key(Qt::CTRL | Qt::Key_O), "File", imgOpen},
          &TfmMain::actFileOpenMultipleExecute},
       TR{&TActionList::actFileClose,
          {"actFileClose", "Close", "", key(Qt::CTRL | Qt::Key_W), "File"},
          &TfmMain::actFileCloseExecute},
       TR{
           &TActionList::actFileSaveAsCSV,
           {"actFileSaveAsCSV", "Export CSV", "", {}, "File", imgExportCSV},
       },
       TR{
           &TActionList::actExportJPG,
           {"actExportJPG", "Export JPG", "", {}, "File"},
       },
       TR{
           &TActionList::actExportAllCSV,
           {"actExportAllCSV", "Export All CSVs", "", {}, "File"},
       },
       TR{
           &TActionList::actExportAllJPG,
           {"actExportAllJPG", "Export All JPGs", "", {}, "File"},
       },
       // The exports and the colour presets are run by their units (ExportCommands.h, ColorPresets.h);
       // the exit by the platform's close (below).
       TR{&TActionList::FileExit,
          {"FileExit", "E&xit", "Exit|Quits the application", key(Qt::CTRL | Qt::Key_Q), "File"}},
       TR{
           &TActionList::actRigolStandard,
           {"actRigolStandard",
            "Rigol Standard Colors (Dark)",
            "Loads Rigol Standard Colors from INI [Colors_Rigol]",
            {},
            "View",
            imgColors},
       },
       TR{
           &TActionList::actRigolInverted,
           {"actRigolInverted",
            "Rigol Inverted Colors (Light)",
            "Loads Rigol Light Colors from INI [Colors_Light]",
            {},
            "View",
            imgLightColors},
       },
       TR{
           &TActionList::actProgramStandard,
           {"actProgramStandard",
            "Program Standard Colors",
            "Loads Default Colors from INI [Colors_Program]",
            {},
            "View",
            imgColors},
       },
       TR{
           &TActionList::actLoaduserColors,
           {"actLoaduserColors",
            "Load User Standard Colors",
            "Loads colors from INI [colors_user]",
            {},
            "View",
            imgColors},
       },
       TR{
           &TActionList::actSaveUserColors,
           {"actSaveUserColors",
            "Save Current Colors As User Colors",
            "Saves Settings to [Colors_User]",
            {},
            "View",
            imgColors},
       },
       TR{&TActionList::aAbout, {"aAbout", "About...", "", key(Qt::Key_F1), "Help"}, &TfmMain::aAboutExecute},
       TR{&TActionList::ExportJPG1, {"ExportJPG1", "Export Image"}, nullptr, &TActionList::actExportJPG},
       TR{&TActionList::ExportJPG2,
          {"ExportJPG2", "Export All Images"},
          nullptr,
          &TActionList::actExportAllJPG},
       TR{&TActionList::itmAsJPG, {.Name = "itmAsJPG", .Caption = "Image As JPG", .Checkable = true}},
       TR{&TActionList::itmAsPNG, {.Name = "itmAsPNG", .Caption = "Image As PNG", .Checkable = true}},
       TR{&TActionList::itmMessageLog,
          {.Name = "itmMessageLog", .Caption = "Message Log", .Checkable = true},
          &TfmMain::itmMessageLogClick}});
  // Leaving goes through QWidget::close, so the window's close event still runs and can refuse.
  QObject::connect(FileExit, &QAction::triggered, &Window, &QWidget::close);

  // Ticking one format unticks the other, and clicking the ticked one leaves it ticked.
  grpImageFormat = new QActionGroup(&Window);
  grpImageFormat->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  grpImageFormat->addAction(itmAsJPG);
  grpImageFormat->addAction(itmAsPNG);
  // An exclusive group ticks nothing by itself; without this line neither format would be chosen
  // at start.
  itmAsPNG->setChecked(true);

  QMenuBar* bar = Window.menuBar();
  bar->setObjectName(QStringLiteral("mnuMain"));
  // A null item is a separator.
  auto menu = [bar](const char* name, const QString& caption, std::initializer_list<QAction*> items) {
    // The bar owns the menu it makes here; the members only point to it.
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    for (QAction* a : items) {
      if (a)
        m->addAction(a);
      else
        m->addSeparator();
    }
    return m;
  };
  // Thirteen entries, four of them null, give nine items in five groups. The image exports appear
  // through ExportJPG1 and ExportJPG2, which trigger the actions behind them.
  File1 = menu("File1", QStringLiteral("&File"),
               {actFileOpenMultiple, actFileClose, nullptr, actFileSaveAsCSV, ExportJPG1, nullptr,
                actExportAllCSV, ExportJPG2, nullptr, itmAsJPG, itmAsPNG, nullptr, FileExit});
  // TColorPresets later inserts the channel colour items into this menu, so it must exist before
  // that object is made.
  View1 = menu("View1", QStringLiteral("View"),
               {actRigolStandard, actRigolInverted, actProgramStandard, actLoaduserColors, nullptr,
                actSaveUserColors, nullptr, itmMessageLog});
  About1 = menu("About1", QStringLiteral("Help"), {aAbout});
}
