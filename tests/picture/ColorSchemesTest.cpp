// The colour sets as lists per trace kind: the four analog colours the presets have always had, then
// colours of their own for channels 5 to 8 and for the logic lanes, each set chosen by the background.
#include <gtest/gtest.h>

#include <set>

#include "picture/ColorSchemes.h"
#include "platform/IniFile.h"

namespace {

TEST(ColorSchemes, EveryAnalogChannelAndLaneHasAColourThatStandsApart) {
  const TMemIniFile none{QString(), QString()};
  for (const TColorPreset preset : {TColorPreset::Current, TColorPreset::User, TColorPreset::Program,
                                    TColorPreset::RigolInverted, TColorPreset::RigolStandard}) {
    SCOPED_TRACE(PresetSection(preset).toStdString());
    const TColorScheme c = ReadColorScheme(none, preset);
    const TColorQuad& defaults = PresetDefaults(preset);
    // The first four as they always were.
    EXPECT_EQ(c.Analog[0], defaults[0]);
    EXPECT_EQ(c.Analog[1], defaults[1]);
    EXPECT_EQ(c.Analog[2], Channel34For(c.BkGnd)[0]);
    EXPECT_EQ(c.Analog[3], Channel34For(c.BkGnd)[1]);
    const std::set<TColor> analog(c.Analog.begin(), c.Analog.end());
    EXPECT_EQ(analog.size(), size_t(kMaxChannels)) << "each channel its own colour";
    const std::set<TColor> logic(c.Logic.begin(), c.Logic.end());
    EXPECT_EQ(logic.size(), c.Logic.size());
    for (const TColor t : c.Analog) {
      EXPECT_NE(t, c.BkGnd);
      EXPECT_NE(t, c.GridLines);
    }
    for (const TColor t : c.Logic) EXPECT_NE(t, c.BkGnd);
    for (int ch = 1; ch <= kMaxChannels; ++ch) {
      EXPECT_EQ(c.Trace(ch), c.Analog[size_t(ch - 1)]);
      EXPECT_EQ(c.Trace(TTrace{TTraceKind::Analog, ch, {}}), c.Analog[size_t(ch - 1)]);
    }
    for (int lane = 0; lane < 16; ++lane)
      EXPECT_EQ(c.Trace(TTrace{TTraceKind::Logic, lane, {}}), c.Logic[size_t(lane) % c.Logic.size()]);
  }
}

// The settings keep the keys they always had: channels 1 to 4 read from them, the rest have none.
TEST(ColorSchemes, TheFourKeysAreReadAndChannelsBeyondFollowTheBackground) {
  const TMemIniFile ini(QString(),
                        QStringLiteral("[Colors]\nceCh1Color=255\nceCh2Color=65280\nceBkGnd=16777215\n"
                                       "ceCh4Color=1193046\nceCh5Color=42\n"));
  const TColorScheme c = ReadColorScheme(ini, TColorPreset::Current);
  EXPECT_EQ(c.Analog[0], 255);
  EXPECT_EQ(c.Analog[1], 65280);
  EXPECT_EQ(c.Analog[2], kLightChannel34[0]);
  EXPECT_EQ(c.Analog[3], 1193046);
  // A white background takes the light colours beyond four; no key is read for them.
  for (size_t k = 4; k < size_t(kMaxChannels); ++k) EXPECT_EQ(c.Analog[k], kLightChannels5Up[k - 4]);
  EXPECT_EQ(c.Logic, kLightLogicColors);
  const TColorScheme dark = ReadColorScheme(TMemIniFile(QString(), QString()), TColorPreset::Program);
  for (size_t k = 4; k < size_t(kMaxChannels); ++k) EXPECT_EQ(dark.Analog[k], kProgramChannels5Up[k - 4]);
  EXPECT_EQ(dark.Logic, kProgramLogicColors);
}

}  // namespace
