/*
 * Ties each preset to a settings section and built-in colours, and reads a colour set with those
 * as fallbacks. The preset form of ReadColorScheme looks up both and hands them to the section
 * form, which must read the background before channels 3 and 4, whose fallbacks depend on it.
 */
#include "ColorSchemes.h"

#include "platform/IniFile.h"

QString PresetSection(TColorPreset Preset) {
  switch (Preset) {
    case TColorPreset::Current:
      return QStringLiteral("Colors");
    case TColorPreset::User:
      return QStringLiteral("Colors_User");
    case TColorPreset::Program:
      return QStringLiteral("colors_program");
    case TColorPreset::RigolInverted:
      return QStringLiteral("colors_light");
    case TColorPreset::RigolStandard:
      return QStringLiteral("colors_Rigol");
  }
  return QStringLiteral("Colors");
}

TColorPair Channel34For(TColor Background) {
  // System colours (negative) count as light: the window's own background is.
  if (Background < 0) return kLightChannel34;
  // Red is the low byte: 0x00A5FF splits into red 255, green 165, blue 0.
  const int r = Background & 0xFF, g = (Background >> 8) & 0xFF, b = (Background >> 16) & 0xFF;
  // The weights add up to 1000, so the limit is a brightness of 128 in whole numbers. White gives
  // 255000 and takes the light pair, black gives 0 and takes the program's.
  return 299 * r + 587 * g + 114 * b >= 128 * 1000 ? kLightChannel34 : kProgramChannel34;
}

const TColorQuad& PresetDefaults(TColorPreset Preset) {
  switch (Preset) {
    case TColorPreset::RigolInverted:
      return kLightColors;
    case TColorPreset::RigolStandard:
      return kRigolColors;
    default:
      return kProgramColors;
  }
}

TColorScheme ReadColorScheme(const TMemIniFile& Ini, const QString& Section, const TColorQuad& Defaults) {
  TColorScheme s;
  s.Ch1 = Ini.ReadInteger(Section, QStringLiteral("ceCh1Color"), Defaults[0]);
  s.Ch2 = Ini.ReadInteger(Section, QStringLiteral("ceCh2Color"), Defaults[1]);
  s.BkGnd = Ini.ReadInteger(Section, QStringLiteral("ceBkGnd"), Defaults[2]);
  s.GridLines = Ini.ReadInteger(Section, QStringLiteral("CeGridLines"), Defaults[3]);
  s.Grid = Ini.ReadBool(Section, QStringLiteral("chkGrid"), true);
  // Judged by the background just read, so a section that names only a white one still gets the
  // light pair.
  const TColorPair ch34 = Channel34For(s.BkGnd);
  s.Ch3 = Ini.ReadInteger(Section, QStringLiteral("ceCh3Color"), ch34[0]);
  s.Ch4 = Ini.ReadInteger(Section, QStringLiteral("ceCh4Color"), ch34[1]);
  return s;
}

TColorScheme ReadColorScheme(const TMemIniFile& Ini, TColorPreset Preset) {
  return ReadColorScheme(Ini, PresetSection(Preset), PresetDefaults(Preset));
}

int ReadTraceLineWidth(const TMemIniFile& Ini) {
  return Ini.ReadInteger(QStringLiteral("Colors"), QStringLiteral("linewidth"), kDefaultTraceLineWidth);
}
