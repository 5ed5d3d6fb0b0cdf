// Each family's volts line against the 256-entry tables its reader always gave: over the real
// recordings, every code of every recorded channel, bit for bit where the family is a line, and within
// half a grid step where its rule rounds (DS1000Z).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "WfmTestHelpers.h"
#include "wfm/Detect.h"
#include "wfm/Ds1000zFile.h"
#include "wfm/RigolWFMFile.h"

namespace {

const char* const kDs1000edFiles[] = {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm",
                                      "DS1102E-G.wfm"};
const char* const kDs1000zFiles[] = {
    "DS1000Z/DS1054Z-A.wfm", "DS1000Z/DS1054Z-B.wfm", "DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm",
    "DS1000Z/DS1054Z-ch1SquareCH2Uart.wfm", "DS1000Z/DS1054Z-ch1SquareCH4Uart.wfm"};

// A double's bits, so that a failure shows which entry differs and -0 is told from 0.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(VoltsLine, Ds1000edLineGivesTheReadersTablesBitForBit) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* file : kDs1000edFiles) {
    SCOPED_TRACE(file);
    TRigolWFMFile f;
    f.Open(SharedData(QString::fromLatin1(file)));
    for (int ch = 1; ch <= 2; ++ch) {
      if (!f.Recorded(ch)) continue;
      SCOPED_TRACE(ch);
      const double scale = f.GetChScale(ch);
      const TVoltsLine line = f.VoltsLine(ch);
      EXPECT_EQ(line.Codes, wfm::CodeLineAt(scale));
      EXPECT_EQ(line.Probe, f.GetChAttenuation(ch));
      EXPECT_EQ(line.Position, f.GetChPosOrig(ch));
      EXPECT_EQ(line.ScaleOrig, f.GetChScaleOrig(ch));
      EXPECT_EQ(line.Inverted, bool(f.GetIsChInverted(ch)));
      EXPECT_TRUE(line.CsvFromScreenCentre);
      const TCodeTable data = f.CodeData(ch);
      const TCodeTableX csv = f.CsvVolts(ch);
      for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // The reader's formula written out: (125 - code) / 250 * 10 * scale in extended precision.
        const double expected = ExtendedVolts(code, scale);
        ASSERT_EQ(Bits(LineData(line.Codes, uint32_t(code))), Bits(expected));
        ASSERT_EQ(Bits(data[size_t(code)]), Bits(expected));
        ASSERT_EQ(csv[size_t(code)], static_cast<long double>(expected) * f.GetChAttenuation(ch));
      }
      // A single sample reads the same numbers.
      const TCodeLayout at = f.CodeLayout(ch);
      for (uint32_t j = 0; j < 64; ++j)
        ASSERT_EQ(Bits(f.SampleData(ch, j)), Bits(data[f.GetAsByte(at.Offset + j)]));
    }
  }
}

// At any scale field a file can hold, not only the real recordings': (125 - code) / 25 would be the
// same line, but rounded once where the reader rounds twice it differs at about one code in a thousand.
TEST(VoltsLine, Ds1000edLineIsTheReadersFormulaAtAnyScaleField) {
  std::mt19937_64 random(30);
  for (int k = 0; k < 4000; ++k) {
    const uint32_t field = static_cast<uint32_t>(random());
    const double scale = static_cast<double>(static_cast<long double>(field) * 1e-6L);
    const TCodeLine line = wfm::CodeLineAt(scale);
    for (int code = 0; code < 256; ++code)
      ASSERT_EQ(Bits(LineData(line, uint32_t(code))), Bits(ExtendedVolts(code, scale)))
          << field << " " << code;
  }
}

// DS1000Z's step rule is the line rounded to the 1/25-division grid: the table (the family's per-code
// exception) is the rule's steps bit for bit, each within half a step of the line, under the family
// rule and under a unit's own.
TEST(VoltsLine, Ds1000zTableIsItsLineRoundedToTheGrid) {
  SKIP_WITHOUT_SHARED_DATA();
  const ds1000z::TStepRule rules[] = {ds1000z::TStepRule{}, ds1000z::TStepRule{1.1000277, -127.5539}};
  for (const char* file : kDs1000zFiles) {
    SCOPED_TRACE(file);
    TDs1000zFile f;
    f.Open(SharedData(QString::fromLatin1(file)));
    for (const ds1000z::TStepRule& rule : rules) {
      SCOPED_TRACE(rule.Gain);
      for (int ch = 1; ch <= 4; ++ch) {
        if (!f.Recorded(ch)) continue;
        SCOPED_TRACE(ch);
        f.SetCalibration(ch, rule, QStringLiteral("unit"));
        const TVoltsLine line = f.VoltsLine(ch);
        EXPECT_EQ(line.Probe, f.ProbeFactor(ch));
        EXPECT_EQ(line.Position, f.PosOrig(ch));
        EXPECT_FALSE(line.CsvFromScreenCentre);
        ASSERT_NE(f.CodeCorrection(ch), nullptr);
        const TCodeTable data = f.CodeData(ch);
        const double step = f.Scale(ch) / ds1000z::kStepsPerDivision;
        for (int code = 0; code < 256; ++code) {
          SCOPED_TRACE(code);
          const double expected = ds1000z::StepOfCode(rule, code) * f.Scale(ch) / ds1000z::kStepsPerDivision;
          ASSERT_EQ(Bits(data[size_t(code)]), Bits(expected));
          ASSERT_LE(std::fabs(LineData(line.Codes, uint32_t(code)) - expected), step * (0.5 + 1e-9));
        }
        const TCodeLayout at = f.CodeLayout(ch);
        for (uint32_t j = 0; j < 64; ++j)
          ASSERT_EQ(Bits(f.SampleData(ch, j)), Bits(data[f.GetAsByte(at.Offset + j * at.Stride)]));
      }
    }
  }
}

// Through the model alone, as everything above the readers sees it: a family that is a line gives
// tables that are its line's, and the exception's tables only where the family has one.
TEST(VoltsLine, ModelTablesAreTheLinesOrTheFamilysException) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* const* files : {std::begin(kDs1000edFiles), std::begin(kDs1000zFiles)})
    for (int k = 0; k < 5; ++k) {
      const char* file = files[k];
      SCOPED_TRACE(file);
      const std::unique_ptr<TRecording> recording = OpenRecording(SharedData(QString::fromLatin1(file)));
      for (int ch = 1; ch <= recording->ChannelCount(); ++ch) {
        if (!recording->Recorded(ch)) continue;
        SCOPED_TRACE(ch);
        const TCodeCorrection* exception = recording->CodeCorrection(ch);
        EXPECT_EQ(exception != nullptr, recording->Family() == QStringLiteral("DS1000Z"));
        const TCodeTable data = recording->CodeData(ch);
        const TCodeTableX csv = recording->CsvVolts(ch);
        const TVoltsLine line = recording->VoltsLine(ch);
        for (uint32_t code = 0; code < 256; ++code) {
          if (exception) {
            ASSERT_EQ(Bits(data[code]), Bits(exception->Data[code]));
            ASSERT_EQ(csv[code], exception->CsvVolts[code]);
          } else {
            ASSERT_EQ(Bits(data[code]), Bits(LineData(line.Codes, code)));
            ASSERT_EQ(csv[code], LineCsvVolts(line, code));
          }
        }
      }
    }
}

// The line holds for codes of any width: a 16-bit channel's data is (code - zero) / codes per span *
// divisions per span * scale at every code, exactly where the numbers are binary fractions.
TEST(VoltsLine, SixteenBitCodeLineIsExactEverywhere) {
  const TCodeLine line{32768, 4096, -2, 0.5};  // 2048 codes a division, higher codes lower
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const double expected = (double(code) - 32768.0) / 4096.0 * -2.0 * 0.5;
    ASSERT_EQ(LineData(line, code), expected) << code;
  }
  EXPECT_EQ(LineData(line, 0), 8.0);
  EXPECT_EQ(LineData(line, 0xFFFF), -32767.0 / 4096.0);
  // The CSV's volts from the zero line, the probe applied, not inverted.
  TVoltsLine volts;
  volts.Codes = line;
  volts.Probe = 10;
  volts.Position = 0.25;
  EXPECT_EQ(LineCsvVolts(volts, 0), (8.0L - 0.25L) * 10.0L);
  volts.CsvFromScreenCentre = true;
  EXPECT_EQ(LineCsvVolts(volts, 0), 80.0L);
}

}  // namespace
