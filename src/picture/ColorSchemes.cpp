/*
 * Builds a colour scheme from an INI section, with built-in defaults for the keys it lacks. A
 * preset selects both the section and its four default colours. The first two channels, the
 * background and the grid are read first; the other channels and the logic colours are then
 * derived from whether the background is light or dark, and the file may finally override channels
 * 3 and 4.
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

static bool IsLight(TColor Background);

TColorPair Channel34For(TColor Background) {
  return IsLight(Background) ? kLightChannel34 : kProgramChannel34;
}

static bool IsLight(TColor Background) {
  // System colours (negative) count as light: the window's own background is.
  if (Background < 0) return true;
  const int r = Background & 0xFF, g = (Background >> 8) & 0xFF, b = (Background >> 16) & 0xFF;
  // The weights add up to 1000, which keeps the brightness in integers: grey 128 gives exactly
  // 128000 and is light, grey 127 is dark, and pure green (149685) is light while pure red (76245)
  // is dark.
  return 299 * r + 587 * g + 114 * b >= 128 * 1000;
}

TColorsBeyondFour Channels5UpFor(TColor Background) {
  return IsLight(Background) ? kLightChannels5Up : kProgramChannels5Up;
}

TLogicColors LogicColorsFor(TColor Background) {
  return IsLight(Background) ? kLightLogicColors : kProgramLogicColors;
}

TAnalogColors AnalogColors(TColor Ch1, TColor Ch2, TColor Background) {
  TAnalogColors a{};
  a[0] = Ch1;
  a[1] = Ch2;
  const TColorPair ch34 = Channel34For(Background);
  a[2] = ch34[0];
  a[3] = ch34[1];
  const TColorsBeyondFour up = Channels5UpFor(Background);
  std::copy(up.begin(), up.end(), a.begin() + 4);
  return a;
}

// Keeps the first two analog colours and overwrites all the others, including any channel 3 and 4
// colours read from a file.
void TColorScheme::FollowBackground() {
  Analog = AnalogColors(Analog[0], Analog[1], BkGnd);
  Logic = LogicColorsFor(BkGnd);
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
  s.Analog[0] = Ini.ReadInteger(Section, QStringLiteral("ceCh1Color"), Defaults[0]);
  s.Analog[1] = Ini.ReadInteger(Section, QStringLiteral("ceCh2Color"), Defaults[1]);
  s.BkGnd = Ini.ReadInteger(Section, QStringLiteral("ceBkGnd"), Defaults[2]);
  s.GridLines = Ini.ReadInteger(Section, QStringLiteral("CeGridLines"), Defaults[3]);
  s.Grid = Ini.ReadBool(Section, QStringLiteral("chkGrid"), true);
  // Needs BkGnd and the first two channels already read, and must precede the next two reads,
  // which take its results as their defaults.
  s.FollowBackground();
  s.Analog[2] = Ini.ReadInteger(Section, QStringLiteral("ceCh3Color"), s.Analog[2]);
  s.Analog[3] = Ini.ReadInteger(Section, QStringLiteral("ceCh4Color"), s.Analog[3]);
  return s;
}

TColorScheme ReadColorScheme(const TMemIniFile& Ini, TColorPreset Preset) {
  return ReadColorScheme(Ini, PresetSection(Preset), PresetDefaults(Preset));
}

// The width comes from the "Colors" section whichever preset is in use.
int ReadTraceLineWidth(const TMemIniFile& Ini) {
  return Ini.ReadInteger(QStringLiteral("Colors"), QStringLiteral("linewidth"), kDefaultTraceLineWidth);
}
