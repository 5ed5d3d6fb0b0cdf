#include "QtColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

struct TSystemRole {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

// The window system's colour of each system colour index, by the palette role that plays its part
// in Qt. Index 25 is not a system colour.
constexpr int kSystemColorCount = 31;
constexpr TSystemRole kSystemRoles[kSystemColorCount] = {
    {QPalette::Active, QPalette::Button},           // clScrollBar
    {QPalette::Active, QPalette::Dark},             // clBackground (the desktop)
    {QPalette::Active, QPalette::Highlight},        // clActiveCaption
    {QPalette::Active, QPalette::Mid},              // clInactiveCaption
    {QPalette::Active, QPalette::Window},           // clMenu
    {QPalette::Active, QPalette::Base},             // clWindow
    {QPalette::Active, QPalette::Shadow},           // clWindowFrame
    {QPalette::Active, QPalette::WindowText},       // clMenuText
    {QPalette::Active, QPalette::Text},             // clWindowText
    {QPalette::Active, QPalette::HighlightedText},  // clCaptionText
    {QPalette::Active, QPalette::Window},           // clActiveBorder
    {QPalette::Active, QPalette::Window},           // clInactiveBorder
    {QPalette::Active, QPalette::Dark},             // clAppWorkSpace
    {QPalette::Active, QPalette::Highlight},        // clHighlight
    {QPalette::Active, QPalette::HighlightedText},  // clHighlightText
    {QPalette::Active, QPalette::Button},           // clBtnFace
    {QPalette::Active, QPalette::Dark},             // clBtnShadow
    {QPalette::Disabled, QPalette::Text},           // clGrayText
    {QPalette::Active, QPalette::ButtonText},       // clBtnText
    {QPalette::Disabled, QPalette::WindowText},     // clInactiveCaptionText
    {QPalette::Active, QPalette::Light},            // clBtnHighlight
    {QPalette::Active, QPalette::Shadow},           // cl3DDkShadow
    {QPalette::Active, QPalette::Midlight},         // cl3DLight
    {QPalette::Active, QPalette::ToolTipText},      // clInfoText
    {QPalette::Active, QPalette::ToolTipBase},      // clInfoBk
    {QPalette::Active, QPalette::NoRole},           // (25: none)
    {QPalette::Active, QPalette::Link},             // clHotLight
    {QPalette::Active, QPalette::Highlight},        // clGradientActiveCaption
    {QPalette::Active, QPalette::Midlight},         // clGradientInactiveCaption
    {QPalette::Active, QPalette::Highlight},        // clMenuHighlight
    {QPalette::Active, QPalette::Window},           // clMenuBar
};

}  // namespace

QColor ColorToQColor(TColor c) {
  if (c >= 0) {
    // The top byte carries no colour; only blue, green and red count.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
  }
  // Any negative value names a system colour by its low byte, as the window system reads it; an
  // index it does not know gives black.
  const int index = c & 0xFF;
  if (index >= kSystemColorCount || kSystemRoles[index].Role == QPalette::NoRole) return QColor(0, 0, 0);
  const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
  QColor q = palette.color(kSystemRoles[index].Group, kSystemRoles[index].Role);
  q.setAlpha(255);
  return q.toRgb();
}
