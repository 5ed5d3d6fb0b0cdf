#pragma once
// The colour box: a drop-down list of the 16 standard colours, the four extended ones and the
// system colours, with a default entry (showing DefaultColorColor) and a custom entry that opens the
// colour dialog. A colour set by the program that the list lacks becomes the custom entry, so any
// 24-bit colour can be shown.
#include <QComboBox>
#include <functional>
#include <optional>

#include "platform/Color.h"

class TColorBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TColorBox(QWidget* parent = nullptr);

  // The colour of the selected entry (the default entry gives DefaultColorColor).
  TColor Selected() const;
  // Selects the first named entry of that colour, else makes it the custom entry. Raises no
  // changed(): only the user's choices do.
  void SetSelected(TColor c);

  TColor DefaultColorColor() const { return FDefaultColorColor; }
  void SetDefaultColorColor(TColor c);

  // The colour and the name of each entry.
  TColor Colors(int index) const;
  QString ColorNames(int index) const { return itemText(index); }
  static constexpr int kCustomIndex = 0;
  static constexpr int kDefaultIndex = 1;

  // Stands in for the colour dialog: gets the colour to start from, returns the colour chosen or
  // nothing for Cancel. Returns the previous hook; an empty hook restores the real dialog.
  using TPickColorHook = std::function<std::optional<TColor>(QWidget* parent, TColor initial)>;
  static TPickColorHook SetPickColorHook(TPickColorHook hook);

  void showPopup() override;

 Q_SIGNALS:
  // The user chose a colour.
  void changed();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void UserSelect(int index);
  void SetCustomColor(TColor c);
  void UpdateSwatches();
  std::optional<TColor> PickCustomColor(TColor initial);

  TColor FDefaultColorColor = clBlack;
  TColor FCustomColor = clBlack;
  int FLastIndex = -1;
};
