#pragma once
// View's "Channel 3 Color..." and "Channel 4 Color...": the trace colours of the channels that only
// four-channel recordings have. Until the user picks one, each follows the background (colours that
// stand apart from channels 1 and 2 on every preset); a picked colour is kept in the settings'
// section "Colors" under "ceCh3Color" / "ceCh4Color", written only once picked, so a fresh start
// writes the settings it always wrote. "Default Colors for Channels 3 and 4" forgets the picks.
#include <QObject>
#include <functional>
#include <optional>

#include "picture/ColorSchemes.h"

class QAction;
class QMenu;
class QWidget;
class TMemIniFile;

class TChannelColors : public QObject {
  Q_OBJECT
 public:
  // The items go into View in a group of their own before Before.
  TChannelColors(QWidget* Window, QMenu* View, QAction* Before);

  QAction* itmCh3Color = nullptr;
  QAction* itmCh4Color = nullptr;
  QAction* itmDefaultCh34Colors = nullptr;

  // Channels 3 and 4 of Scheme: the picked colours, where picked.
  void Apply(TColorScheme& Scheme) const;

  void Load(const TMemIniFile& Ini);
  void Save(TMemIniFile& Ini) const;

  // Asks for a colour, starting from the one given; none when the user cancels. A colour dialog
  // unless replaced (tests).
  std::function<std::optional<TColor>(TColor Initial)> PickColor;
  // The background the picks start from when nothing was picked yet.
  std::function<TColor()> Background;

 Q_SIGNALS:
  void changed();

 private:
  void PickCh3() { Pick(0); }
  void PickCh4() { Pick(1); }
  void Pick(int Index);
  void Reset();
  std::optional<TColor> FPicked[2];
  bool FForget = false;  // the user asked for the defaults: the file's keys go at exit
};
