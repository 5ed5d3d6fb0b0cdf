#pragma once
// The colour sets of the plot and the voltage strip, for the window and the command line alike: the
// built-in presets and the reading of a set from the settings file.
//
// A set lives in a section of the settings file under the keys "ceCh1Color", "ceCh2Color",
// "ceBkGnd", "CeGridLines" and "chkGrid"; a key the section lacks takes the preset's built-in value.
// Channels 3 and 4 follow the background unless the section names them ("ceCh3Color",
// "ceCh4Color"; written only once the user picks them). Channels 5 and up and the logic lanes have
// no keys: they take the colours below that go with the background.
#include <QString>
#include <algorithm>
#include <array>

#include "platform/Color.h"
#include "wfm/Recording.h"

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

// Channels 5 to kMaxChannels, after the four above, in the same two kinds: red, lime, cyan and yellow
// on a dark background; dark red, teal, brown and navy on a light one.
using TColorsBeyondFour = std::array<TColor, kMaxChannels - 4>;
constexpr TColorsBeyondFour kProgramChannels5Up = {clRed, clLime, clAqua, clYellow};
constexpr TColorsBeyondFour kLightChannels5Up = {0x0000A0, clTeal, 0x004080, clNavy};
TColorsBeyondFour Channels5UpFor(TColor Background);

// The logic lanes' colours, lane k taking entry k modulo their count.
using TLogicColors = std::array<TColor, 8>;
constexpr TLogicColors kProgramLogicColors = {clLime,   clYellow, clAqua,   clFuchsia,
                                              0x00A5FF, clRed,    0xFF8080, clWhite};
constexpr TLogicColors kLightLogicColors = {0x008000, 0x0080A0, clTeal, clPurple,
                                            0x0050C0, 0x0000A0, clNavy, clBlack};
TLogicColors LogicColorsFor(TColor Background);

// The analog colours of channels 1 to kMaxChannels: 1 and 2 given, 3 and up those that go with the
// background.
using TAnalogColors = std::array<TColor, kMaxChannels>;
TAnalogColors AnalogColors(TColor Ch1, TColor Ch2, TColor Background);

struct TColorScheme {
  TColorScheme() = default;
  // Channels 1 and 2, the background, the grid lines and the grid switch, as the tool bar has them;
  // the other channels and the lanes take the colours that go with the background. (A constructor
  // rather than a list of fields: a brace list of the five would otherwise fill the channels' list.)
  TColorScheme(TColor Ch1, TColor Ch2, TColor Background, TColor GridLinesColor, bool DrawGrid)
      : Analog(AnalogColors(Ch1, Ch2, Background)),
        BkGnd(Background),
        GridLines(GridLinesColor),
        Grid(DrawGrid),
        Logic(LogicColorsFor(Background)) {}

  // The traces of analog channels 1 to kMaxChannels, in order (ceCh1Color .. ceCh4Color, then the
  // channels that have no key).
  TAnalogColors Analog = AnalogColors(kProgramColors[0], kProgramColors[1], kProgramColors[2]);
  TColor BkGnd = kProgramColors[2];
  TColor GridLines = kProgramColors[3];
  bool Grid = true;
  // The logic lanes' traces.
  TLogicColors Logic = kProgramLogicColors;
  // The trace colour of an analog channel (one beyond the list takes the list's last).
  TColor Trace(int Channel) const { return Analog[size_t(std::clamp(Channel, 1, kMaxChannels) - 1)]; }
  TColor Trace(const TTrace& Trace) const {
    return Trace.IsAnalog() ? this->Trace(Trace.Number) : Logic[size_t(Trace.Number) % Logic.size()];
  }
  // Gives the channels and lanes that have no key of their own the colours of Background.
  void FollowBackground();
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
