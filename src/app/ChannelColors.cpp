/*
 * Keeps up to two picked colours, index 0 for channel 3 and index 1 for channel 4; an empty slot
 * means the channel follows the background. Picking or resetting changes the slots and emits
 * changed, and Apply then lays the filled slots over a scheme.
 */
#include "ChannelColors.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>

#include "Actions.h"
#include "canvas/QtColor.h"
#include "platform/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Colors");
const QString kKeys[2] = {QStringLiteral("ceCh3Color"), QStringLiteral("ceCh4Color")};
}  // namespace

TChannelColors::TChannelColors(QWidget* Window, QMenu* View, QAction* Before) {
  MakeActions<TChannelColors>(
      Window, *this, *this,
      {{&TChannelColors::itmCh3Color,
        {.Name = "itmCh3Color", .Caption = "Channel 3 Color...", .Hint = "The trace color of channel 3"},
        &TChannelColors::PickCh3},
       {&TChannelColors::itmCh4Color,
        {.Name = "itmCh4Color", .Caption = "Channel 4 Color...", .Hint = "The trace color of channel 4"},
        &TChannelColors::PickCh4},
       {&TChannelColors::itmDefaultCh34Colors,
        {.Name = "itmDefaultCh34Colors",
         .Caption = "Default Colors for Channels 3 and 4",
         .Hint = "Channels 3 and 4 take the colors that go with the background"},
        &TChannelColors::Reset}});
  View->insertSeparator(Before);
  View->insertActions(Before, {itmCh3Color, itmCh4Color, itmDefaultCh34Colors});
  PickColor = [Window](TColor Initial) -> std::optional<TColor> {
    const QColor q = QColorDialog::getColor(ColorToQColor(Initial), Window);
    // A cancelled dialog returns an invalid colour.
    if (!q.isValid()) return std::nullopt;
    return RGB(q.red(), q.green(), q.blue());
  };
}

void TChannelColors::Apply(TColorScheme& Scheme) const {
  // Analog counts from 0, so channel 3 is entry 2; an empty slot leaves the scheme's colour
  // standing.
  if (FPicked[0]) Scheme.Analog[2] = *FPicked[0];
  if (FPicked[1]) Scheme.Analog[3] = *FPicked[1];
}

void TChannelColors::Pick(int Index) {
  // The dialog starts from the earlier pick, else from the default for the current background,
  // taken as black while Background is unset.
  const TColorPair defaults = Channel34For(Background ? Background() : clBlack);
  const std::optional<TColor> chosen = PickColor(FPicked[Index].value_or(defaults[size_t(Index)]));
  if (!chosen) return;
  FPicked[Index] = *chosen;
  Q_EMIT changed();
}

void TChannelColors::Reset() {
  // With nothing picked there is nothing to forget, so no key is marked for deletion and no
  // repaint is asked for.
  if (!FPicked[0] && !FPicked[1]) return;
  FPicked[0] = FPicked[1] = std::nullopt;
  FForget = true;
  Q_EMIT changed();
}

void TChannelColors::Load(const TMemIniFile& Ini) {
  for (int i = 0; i < 2; ++i) {
    FPicked[i] = std::nullopt;
    if (Ini.ValueExists(kSection, kKeys[i])) FPicked[i] = Ini.ReadInteger(kSection, kKeys[i], 0);
  }
}

void TChannelColors::Save(TMemIniFile& Ini) const {
  for (int i = 0; i < 2; ++i) {
    // A pick wins over FForget: after a reset and a new pick for channel 3 alone, its key is
    // written and channel 4's is deleted. Without a pick or a reset the file is left as it is.
    if (FPicked[i])
      Ini.WriteInteger(kSection, kKeys[i], *FPicked[i]);
    else if (FForget)
      Ini.DeleteKey(kSection, kKeys[i]);
  }
}
