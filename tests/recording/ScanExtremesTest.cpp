// The extremes scan of DS1000Z recordings, whose channels share lanes and are scanned together,
// against each sample's displayed level taken one by one.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "measure/CodeSummary.h"
#include "measure/Voltage.h"
#include "recording/OpenedRecording.h"
#include "recording/SampleLevel.h"
#include "support/TestFiles.h"
#include "testkit/Codes16Recording.h"
#include "testkit/Ds1000zWriter.h"

namespace {

// Every channel set, inverted and moved channels among them, each channel's codes in a band of its
// own with a lone extreme somewhere: the scan's extremes are those of the levels, sample by sample.
TEST(ScanExtremes, EveryDs1000zChannelSetGivesTheLevelsSampleBySample) {
  TTestDir dir;
  std::mt19937 random(5);
  for (unsigned set = 1; set < 16; ++set) {
    SCOPED_TRACE(set);
    const uint32_t depth = 997 + set;
    TDs1000zFields f;
    std::array<std::vector<uint8_t>, 4> codes;
    for (int i = 0; i < 4; ++i) {
      f.ch[i].enabled = (set >> i) & 1;
      f.ch[i].scaleVolts = 0.5f * float(i + 1);
      f.ch[i].posVolts = 0.25f * float(i) - 0.3f;
      f.ch[i].inverted = uint8_t((set + unsigned(i)) % 3 == 0);
      codes[i].resize(depth);
      for (uint8_t& c : codes[i]) c = uint8_t(40 + 40 * i + random() % 30);
      codes[i][random() % depth] = uint8_t(i % 2 ? 255 : 0);
    }
    const QString path = dir.Write(QStringLiteral("scan%1.wfm").arg(set), BuildDs1000z(f, codes, depth));
    const std::unique_ptr<TRecording> recording = OpenValidRecording(path);
    const TExtremes got = ScanExtremes(*recording, static_cast<int32_t>(recording->FirstSignalSample()));
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(recording->Recorded(i), bool((set >> (i - 1)) & 1));
      if (!recording->Recorded(i)) {
        EXPECT_FALSE(got[i].Scanned);
        continue;
      }
      double lo = 4294967295.0, hi = -4294967295.0;
      for (uint32_t j = recording->FirstSignalSample(); j < recording->SampleCount(); ++j) {
        const double level = SampleLevel(recording->SampleData(i, j), recording->Pos(i),
                                         recording->PosOrig(i), 1.0, recording->Inverted(i));
        lo = std::min(lo, level);
        hi = std::max(hi, level);
      }
      EXPECT_TRUE(got[i].Scanned);
      EXPECT_EQ(got[i].Min, lo);
      EXPECT_EQ(got[i].Max, hi);
    }
  }
}

// A recording of 16-bit codes (one and four channels interleaved, either byte order, codes beyond
// the 12 bits among them): the scan's extremes are a plain min/max of the levels sample by sample,
// its codes the smallest and largest written, its volts those of the samples; the voltage span of
// ranges (the pointer read-out's), with and without the summary, is the plain one of volts.
TEST(ScanExtremes, A16BitRecordingGivesThePlainMinMax) {
  for (const int channels : {1, 4})
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, big-endian " << bigEndian);
      TTestDir dir;
      TCodes16Setup setup;
      setup.Channels = channels;
      setup.Samples = 20'011;
      setup.BigEndian = bigEndian;
      std::mt19937 random(uint32_t(channels) * 2 + bigEndian);
      std::vector<std::vector<uint16_t>> codes{size_t(channels)};
      for (size_t i = 0; i < codes.size(); ++i) {
        for (uint32_t j = 0; j < setup.Samples; ++j)
          codes[i].push_back(uint16_t(300 + 700 * i + random() % 600));
        codes[i][random() % setup.Samples] = uint16_t(i % 2 ? 4095 + 300 * i : 1 + i);
      }
      const QString path = dir.Path("c.w16");
      WriteCodes16File(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
      const TCodes16Recording recording(path, setup);
      const TExtremes got = ScanExtremes(recording, 0);
      const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(recording);
      for (int i = 1; i <= channels; ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint16_t>& c = codes[size_t(i - 1)];
        double lo = 4294967295.0, hi = -4294967295.0;
        for (uint32_t j = 0; j < recording.SampleCount(); ++j) {
          const double level = SampleLevel(recording.SampleData(i, j), recording.Pos(i), recording.PosOrig(i),
                                           1.0, recording.Inverted(i));
          lo = std::min(lo, level);
          hi = std::max(hi, level);
        }
        ASSERT_TRUE(got[i].Scanned);
        EXPECT_EQ(got[i].Min, lo);
        EXPECT_EQ(got[i].Max, hi);
        EXPECT_EQ(got[i].CodeLo, *std::min_element(c.begin(), c.end()));
        EXPECT_EQ(got[i].CodeHi, *std::max_element(c.begin(), c.end()));
        const TVoltExtremes v = VoltExtremes(recording, i, got[i]);
        double vlo = 1e300, vhi = -1e300;
        for (uint32_t j = 0; j < recording.SampleCount(); ++j) {
          vlo = std::min(vlo, SampleVoltage(recording, i, j));
          vhi = std::max(vhi, SampleVoltage(recording, i, j));
        }
        EXPECT_EQ(v.Min, vlo);
        EXPECT_EQ(v.Max, vhi);
        for (int k = 0; k < 50; ++k) {
          const uint32_t a = random() % recording.SampleCount(),
                         b = a + 1 + random() % (recording.SampleCount() - a);
          double slo = 1e300, shi = -1e300;
          for (uint32_t j = a; j < b; ++j) {
            slo = std::min(slo, SampleVoltage(recording, i, j));
            shi = std::max(shi, SampleVoltage(recording, i, j));
          }
          for (const TCodeSummary* s : {static_cast<const TCodeSummary*>(nullptr), summary.get()}) {
            const TVoltageSpan span = VoltageSpan(recording, i, {a, b}, s);
            ASSERT_TRUE(span.Valid);
            EXPECT_EQ(span.Low, slo) << a << " .. " << b;
            EXPECT_EQ(span.High, shi) << a << " .. " << b;
          }
        }
      }
    }
}

}  // namespace
