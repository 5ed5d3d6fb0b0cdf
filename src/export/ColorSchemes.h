#pragma once
// The colour sets of the plot and the voltage strip, for the window and the command line alike: the
// built-in presets and the reading of a set from the settings file.
//
// A set lives in a section of the settings file under the keys "ceCh1Color", "ceCh2Color",
// "ceBkGnd", "CeGridLines" and "chkGrid"; a key the section lacks takes the preset's built-in value.
// Channels 3 and 4 follow the background unless the section names them ("ceCh3Color",
// "ceCh4Color"; written only once the user picks them).
#include <QString>
#include <array>

#include "platform/Color.h"

class TMemIniFile;

// Channel 1, channel 2, background, grid lines.
using TColorQuad = std::array<TColor, 4>;

// The program's own colour set: the Program Standard preset.
constexpr TColorQuad kProgramColors = {clOlive, clTeal, clBlack, clSilver};
// Rigol Inverted (light) and Rigol Standard (dark).
constexpr TColorQuad kLightColors = {0xFF8B8B, 0x8A88F9, 0xFFFFFF, 0xBCBCBC};
constexpr TColorQuad kRigolColors = {0x007272, 0x727322, 0x000000, 0x444444};

// Channels 3 and 4 of each preset: colours that stand apart from the preset's channels 1 and 2 and
// from its background (the instruments' own: yellow, cyan, magenta and blue, whichever of them the
// preset leaves free).
using TColorPair = std::array<TColor, 2>;
constexpr TColorPair kProgramChannel34 = {clFuchsia, 0x00A5FF};  // magenta, orange
constexpr TColorPair kLightChannel34 = {0x008000, 0x800080};     // dark green, purple
// The pair for a background: the light one on a light background, the program's on a dark one.
TColorPair Channel34For(TColor Background);

struct TColorScheme {
  TColor Ch1 = kProgramColors[0];
  TColor Ch2 = kProgramColors[1];
  TColor BkGnd = kProgramColors[2];
  TColor GridLines = kProgramColors[3];
  bool Grid = true;
  // Channels 3 and 4 of the families that record four.
  TColor Ch3 = kProgramChannel34[0];
  TColor Ch4 = kProgramChannel34[1];
  // The trace colour of channel 1 to 4.
  TColor Trace(int Channel) const {
    switch (Channel) {
      case 1:
        return Ch1;
      case 2:
        return Ch2;
      case 3:
        return Ch3;
      default:
        return Ch4;
    }
  }
  friend bool operator==(const TColorScheme&, const TColorScheme&) = default;
};

// Where each set is kept and what it holds when the settings file does not say.
enum class TColorPreset {
  Current,        // the set the window starts with and saves at exit: [Colors]
  User,           // the user's saved set: [Colors_User]
  Program,        // Program Standard: [colors_program]
  RigolInverted,  // Rigol Inverted (light): [colors_light]
  RigolStandard,  // Rigol Standard (dark): [colors_Rigol]
};
QString PresetSection(TColorPreset Preset);
const TColorQuad& PresetDefaults(TColorPreset Preset);

// The set kept in Section, each missing key taken from Defaults (the grid switch from true).
TColorScheme ReadColorScheme(const TMemIniFile& Ini, const QString& Section, const TColorQuad& Defaults);
TColorScheme ReadColorScheme(const TMemIniFile& Ini, TColorPreset Preset);

// The trace pen's width: "linewidth" of section "Colors", 3 when the file does not say.
int ReadTraceLineWidth(const TMemIniFile& Ini);
constexpr int kDefaultTraceLineWidth = 3;
