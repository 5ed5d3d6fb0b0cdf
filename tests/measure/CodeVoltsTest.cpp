// The voltage of a code from the channel's line (what 16-bit paths use) against the 256-entry table
// the 8-bit fast paths look codes up in, and a 16-bit line's volts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "measure/Voltage.h"
#include "support/TestFiles.h"
#include "wfm/Detect.h"

namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every family that is a line: its line's volts are its table's, bit for bit, code by code.
TEST(CodeVolts, LineVoltsAreTheTablesOfTheRealRecordings) {
  SKIP_WITHOUT_SHARED_DATA();
  const char* const files[] = {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm",
                               "DS1102E-G.wfm"};
  int channels = 0;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::unique_ptr<TRecording> recording = OpenRecording(SharedData(QString::fromLatin1(file)));
    for (int ch = 1; ch <= recording->ChannelCount(); ++ch) {
      if (!recording->Recorded(ch)) continue;
      SCOPED_TRACE(ch);
      ++channels;
      const TChannelVoltage table(*recording, ch);
      const TVoltsLine line = recording->VoltsLine(ch);
      const TChannelVoltage fromLine(line);
      for (uint32_t code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        ASSERT_EQ(Bits(CodeVolts(line, code)), Bits(table.CodeVoltages()[code]));
        ASSERT_EQ(Bits(fromLine.OfCode(code)), Bits(table.CodeVoltages()[code]));
        ASSERT_EQ(Bits(fromLine.CodeVoltages()[code]), Bits(table.CodeVoltages()[code]));
      }
    }
  }
  EXPECT_GE(channels, 8);
}

struct TLineCase {
  const char* name;
  TVoltsLine line;
  double voltsPerCode;  // (code - zero) * voltsPerCode, exact for these binary fractions
  double zero;
};

// 16-bit lines: offset-binary codes (a signed format's zero at 32768), the probe, the original
// scale, a position and the inversion each taken into the line's slope and zero.
TEST(CodeVolts, SixteenBitLineIsCodeLessZeroTimesVoltsPerCode) {
  const TLineCase cases[] = {
      {"plain", {{32768, 4096, 1, 2}, 2, 0, 1, false, false}, 2.0 / 4096, 32768},
      {"probe and position", {{32768, 4096, 1, 2}, 2, 0.5, 10, false, false}, 20.0 / 4096, 32768 + 1024},
      {"inverted", {{32768, 4096, 1, 2}, 2, 0.5, 10, true, false}, -20.0 / 4096, 32768 + 1024},
      {"codes grow downward", {{2048, 256, -1, 0.25}, 0.25, 0, 1, false, false}, -0.25 / 256, 2048},
      {"original scale twice the screen's", {{32768, 4096, 1, 1}, 2, 0, 1, false, false}, 2.0 / 4096, 32768},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TChannelVoltage volts(c.line);
    for (uint32_t code = 0; code <= 0xFFFF; code += 1) {
      const double expected = (double(code) - c.zero) * c.voltsPerCode;
      ASSERT_EQ(CodeVolts(c.line, code), expected) << code;
      ASSERT_EQ(volts.OfCode(code), expected) << code;
    }
  }
}

}  // namespace
