/*
 * A combo box of colours in which the custom and default rows take their colour from fields, while
 * the named rows carry theirs as item data. Code selects through SetSelected, which falls back to
 * the custom row for a colour it can't find. A user's choice arrives in UserSelect, which may ask
 * for a custom colour and then emits changed. Both paths record the accepted row in FLastIndex,
 * which is where a cancelled choice returns.
 */
#include "ColorBox.h"
#include "canvas/QtColor.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <utility>

namespace {

struct TNamedColor {
  TColor Color;
  const char* Name;
};

// The list's order: standard, extended, system.
constexpr TNamedColor kNamedColors[] = {
    {clBlack, "Black"},
    {clMaroon, "Maroon"},
    {clGreen, "Green"},
    {clOlive, "Olive"},
    {clNavy, "Navy"},
    {clPurple, "Purple"},
    {clTeal, "Teal"},
    {clGray, "Gray"},
    {clSilver, "Silver"},
    {clRed, "Red"},
    {clLime, "Lime"},
    {clYellow, "Yellow"},
    {clBlue, "Blue"},
    {clFuchsia, "Fuchsia"},
    {clAqua, "Aqua"},
    {clWhite, "White"},
    {clMoneyGreen, "Money Green"},
    {clSkyBlue, "Sky Blue"},
    {clCream, "Cream"},
    {clMedGray, "Medium Gray"},
    {clScrollBar, "Scroll Bar"},
    {clBackground, "Background"},
    {clActiveCaption, "Active Caption"},
    {clInactiveCaption, "Inactive Caption"},
    {clMenu, "Menu"},
    {clWindow, "Window"},
    {clWindowFrame, "Window Frame"},
    {clMenuText, "Menu Text"},
    {clWindowText, "Window Text"},
    {clCaptionText, "Caption Text"},
    {clActiveBorder, "Active Border"},
    {clInactiveBorder, "Inactive Border"},
    {clAppWorkSpace, "Application Workspace"},
    {clHighlight, "Highlight"},
    {clHighlightText, "Highlight Text"},
    {clBtnFace, "Button Face"},
    {clBtnShadow, "Button Shadow"},
    {clGrayText, "Gray Text"},
    {clBtnText, "Button Text"},
    {clInactiveCaptionText, "Inactive Caption Text"},
    {clBtnHighlight, "Button Highlight"},
    {cl3DDkShadow, "3D Dark Shadow"},
    {cl3DLight, "3D Light"},
    {clInfoText, "Info Text"},
    {clInfoBk, "Info Background"},
    {clHotLight, "Hot Light"},
    {clGradientActiveCaption, "Gradient Active Caption"},
    {clGradientInactiveCaption, "Gradient Inactive Caption"},
    {clMenuHighlight, "Menu Highlight"},
    {clMenuBar, "Menu Bar"},
};

constexpr int kFirstNamed = 2;  // after the custom and the default entry

// One hook serves every colour box; being a local static, it is constructed on first use.
TColorBox::TPickColorHook& PickHook() {
  static TColorBox::TPickColorHook hook;
  return hook;
}

QIcon Swatch(TColor c) {
  QPixmap pm(16, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0, 0, 0));
  p.setBrush(ColorToQColor(c));
  // A one-pixel outline extends one pixel beyond the given size, so 15 by 11 exactly fills the 16
  // by 12 pixmap.
  p.drawRect(0, 0, 15, 11);
  return QIcon(pm);
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(16, 12));
  setMaxVisibleItems(20);
  addItem(QStringLiteral("Custom..."));
  addItem(QStringLiteral("Default"));
  for (const TNamedColor& n : kNamedColors) addItem(QString::fromLatin1(n.Name), QVariant(n.Color));
  // The icons are set by row index, so all rows must have been added by now.
  UpdateSwatches();
  SetSelected(clBlack);
  // Qt emits activated for user choices only, so the setCurrentIndex calls in this class don't
  // re-enter UserSelect. It also fires when the current row is chosen again, which lets
  // "Custom..." reopen the dialog.
  connect(this, &QComboBox::activated, this, &TColorBox::UserSelect);
}

TColorBox::TPickColorHook TColorBox::SetPickColorHook(TPickColorHook hook) {
  // The previous hook is handed back so the caller can restore it; an empty hook means the
  // standard dialog is used.
  return std::exchange(PickHook(), std::move(hook));
}

TColor TColorBox::Colors(int index) const {
  if (index == kCustomIndex) return FCustomColor;
  if (index == kDefaultIndex) return FDefaultColorColor;
  // A row without item data, or an index outside the list, yields 0.
  return static_cast<TColor>(itemData(index).toInt());
}

TColor TColorBox::Selected() const {
  const int i = currentIndex();
  return i < 0 ? clBlack : Colors(i);
}

void TColorBox::SetSelected(TColor c) {
  int found = -1;
  // Named rows are searched first and the earliest match wins, so a default colour equal to clRed
  // selects "Red" rather than "Default".
  for (int i = kFirstNamed; i < count() && found < 0; ++i)
    if (Colors(i) == c) found = i;
  if (found < 0 && c == FDefaultColorColor) found = kDefaultIndex;
  if (found < 0) {
    // The custom row holds a single colour, so this replaces whatever was there.
    SetCustomColor(c);
    found = kCustomIndex;
  }
  setCurrentIndex(found);
  FLastIndex = found;
}

void TColorBox::SetDefaultColorColor(TColor c) {
  FDefaultColorColor = c;
  setItemIcon(kDefaultIndex, Swatch(c));
}

void TColorBox::SetCustomColor(TColor c) {
  FCustomColor = c;
  setItemIcon(kCustomIndex, Swatch(c));
}

void TColorBox::UpdateSwatches() {
  setItemIcon(kCustomIndex, Swatch(FCustomColor));
  setItemIcon(kDefaultIndex, Swatch(FDefaultColorColor));
  for (int i = kFirstNamed; i < count(); ++i) setItemIcon(i, Swatch(Colors(i)));
}

std::optional<TColor> TColorBox::PickCustomColor(TColor initial) {
  if (PickHook()) return PickHook()(this, initial);
  const QColor q = QColorDialog::getColor(ColorToQColor(initial), this);
  // The dialog returns an invalid colour when the user cancels it.
  if (!q.isValid()) return std::nullopt;
  return RGB(q.red(), q.green(), q.blue());
}

void TColorBox::UserSelect(int index) {
  if (index == kCustomIndex) {
    // The combo already shows the custom row when this slot runs, so the colour to start from must
    // come from FLastIndex, not from Selected().
    const TColor before = FLastIndex >= 0 ? Colors(FLastIndex) : FCustomColor;
    const std::optional<TColor> chosen = PickCustomColor(before);
    if (!chosen) {
      // Cancelling restores the earlier row and leaves without emitting changed; the custom colour
      // stays as it was.
      setCurrentIndex(FLastIndex);
      return;
    }
    SetCustomColor(*chosen);
    // The dialog runs its own event loop, during which the current row could have been moved, so
    // the custom row is selected again.
    setCurrentIndex(kCustomIndex);
  }
  FLastIndex = index;
  Q_EMIT changed();
}

void TColorBox::showPopup() {
  // The names are longer than the box is wide.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
  // The minimum width has to be set before the popup is laid out and shown here.
  QComboBox::showPopup();
}

void TColorBox::changeEvent(QEvent* e) {
  // System colours follow the palette.
  if (e->type() == QEvent::PaletteChange) UpdateSwatches();
  QComboBox::changeEvent(e);
}
