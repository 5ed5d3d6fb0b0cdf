#pragma once
// The main window's action list and main menu: the commands, the menus and the items that are more
// than an action's face, under the names the window's form gives them. The window inherits them,
// so they are its members; it makes them once, before its controls.
class QAction;
class QActionGroup;
class QMenu;
class TfmMain;

struct TActionList {
  QAction* actFileOpenMultiple = nullptr;
  QAction* actFileClose = nullptr;
  QAction* actFileSaveAsCSV = nullptr;
  QAction* actExportJPG = nullptr;
  QAction* actExportAllCSV = nullptr;
  QAction* actExportAllJPG = nullptr;
  QAction* FileExit = nullptr;
  QAction* actRigolStandard = nullptr;
  QAction* actRigolInverted = nullptr;
  QAction* actProgramStandard = nullptr;
  QAction* actLoaduserColors = nullptr;
  QAction* actSaveUserColors = nullptr;
  QAction* aAbout = nullptr;

  QMenu* File1 = nullptr;
  QMenu* View1 = nullptr;
  QMenu* About1 = nullptr;
  QAction* ExportJPG1 = nullptr;  // actExportJPG as "Export Image"
  QAction* ExportJPG2 = nullptr;  // actExportAllJPG as "Export All Images"
  // Exclusive, "Image As PNG" ticked at start; not stored.
  QAction* itmAsJPG = nullptr;
  QAction* itmAsPNG = nullptr;
  QActionGroup* grpImageFormat = nullptr;
  // Its tick has flipped by the time its handler runs.
  QAction* itmMessageLog = nullptr;

  // Makes the actions of Window, each running the window's handler of its name, and its main menu.
  void CreateActionList(TfmMain& Window);
};
