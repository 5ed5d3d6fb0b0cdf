#pragma once
// The window's actions, all made one way: each unit lists its actions in one table of rows, and
// MakeActions makes them into the unit's members and connects each to its handler.
//
// Every action belongs to the window and is added to it, so its keys work anywhere in it. An action
// of the window's action list (one with a category) carries its hint as the platform does:
// "short|long", the short part as tool tip and the long one for the status line (the whole text
// when there is no bar); the other actions give the status line their hint whole.
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <initializer_list>

class QWidget;

struct TActionLook {
  const char* Name = "";
  const char* Caption = "";
  const char* Hint = "";
  QList<QKeySequence> Keys = {};
  const char* Category = nullptr;  // in the action list, under this category
  int Picture = -1;                // of the main images (Images.h); -1: none
  bool Checkable = false;
};

// The parts of a hint: "short|long"; without a bar both are the whole text.
QString GetShortHint(const QString& Hint);
QString GetLongHint(const QString& Hint);

// An action of Window as Look says. With a Face, the action is Face's item under a caption of its
// own: Face's picture and status tip, enabled with it, and running it.
QAction* MakeAction(QWidget* Window, const TActionLook& Look, QAction* Face = nullptr);

// One row of a table: the action made into Unit's Member, connected to Receiver's Runs when given;
// with a Face made earlier in the same table, it is that action's item (see MakeAction).
template <class TUnit, class TReceiver = TUnit>
struct TActionRow {
  QAction* TUnit::*Member;
  TActionLook Look;
  void (TReceiver::*Runs)() = nullptr;
  QAction* TUnit::*Face = nullptr;
};

// Makes the rows in their order.
template <class TUnit, class TReceiver = TUnit>
void MakeActions(QWidget* Window, TUnit& Unit, TReceiver& Receiver,
                 std::initializer_list<TActionRow<TUnit, TReceiver>> Rows) {
  for (const TActionRow<TUnit, TReceiver>& r : Rows) {
    QAction* a = MakeAction(Window, r.Look, r.Face ? Unit.*r.Face : nullptr);
    Unit.*r.Member = a;
    if (r.Runs) QObject::connect(a, &QAction::triggered, &Receiver, r.Runs);
  }
}
