/*
 * Holds colours as signed 32-bit integers whose top byte tells two kinds apart. A plain colour
 * keeps blue, green and red in its low 24 bits, red lowest; a system colour has FF on top and an
 * index below. The constants of both kinds are built at compile time, and the channel readers give
 * a meaningful result only for values that IsSystemColor rejects.
 */
#pragma once
// TColor: a signed 32-bit $00BBGGRR value; $FF0000nn are the system colours, resolved when drawn.
#include <cstdint>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;

constexpr TColor SystemColor(int index) {
  // The OR runs on unsigned values because 0xFF000000 does not fit int32_t; index 15 gives
  // 0xFF00000F, which is negative as a TColor.
  return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index));
}
constexpr bool IsSystemColor(TColor c) {
  return (static_cast<uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                 clActiveCaption = SystemColor(2), clInactiveCaption = SystemColor(3),
                 clMenu = SystemColor(4), clWindow = SystemColor(5), clWindowFrame = SystemColor(6),
                 clMenuText = SystemColor(7), clWindowText = SystemColor(8), clCaptionText = SystemColor(9),
                 clActiveBorder = SystemColor(10), clInactiveBorder = SystemColor(11),
                 clAppWorkSpace = SystemColor(12), clHighlight = SystemColor(13),
                 clHighlightText = SystemColor(14), clBtnFace = SystemColor(15),
                 clBtnShadow = SystemColor(16), clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                 clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22), clInfoText = SystemColor(23),
                 clInfoBk = SystemColor(24), clHotLight = SystemColor(26),
                 clGradientActiveCaption = SystemColor(27), clGradientInactiveCaption = SystemColor(28),
                 clMenuHighlight = SystemColor(29), clMenuBar = SystemColor(30);

// The 8-bit channels of a plain (non-system) colour.
constexpr int GetRValue(TColor c) {
  return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
  // Shifting a negative value brings in copies of the sign bit; the mask removes them.
  return (c >> 16) & 0xFF;
}
constexpr TColor RGB(int r, int g, int b) {
  // Each channel must lie in 0..255, or its extra bits spill into the neighbours; RGB(255, 128, 0)
  // gives 0x0080FF.
  return (b << 16) | (g << 8) | r;
}
