// The extremes scan of DS1000Z recordings, whose channels share lanes and are scanned together,
// against each sample's displayed level taken one by one.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "recording/Recording.h"
#include "recording/SampleLevel.h"
#include "support/TestFiles.h"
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
    const std::unique_ptr<TRecording> rf = OpenValidRecording(path);
    const TExtremes got = ScanExtremes(*rf, static_cast<int32_t>(rf->FirstSignalSample()));
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(rf->Recorded(i), bool((set >> (i - 1)) & 1));
      if (!rf->Recorded(i)) {
        EXPECT_FALSE(got[i].Scanned);
        continue;
      }
      double lo = 4294967295.0, hi = -4294967295.0;
      for (uint32_t j = rf->FirstSignalSample(); j < rf->SampleCount(); ++j) {
        const double level =
            SampleLevel(rf->SampleData(i, j), rf->Pos(i), rf->PosOrig(i), 1.0, rf->Inverted(i));
        lo = std::min(lo, level);
        hi = std::max(hi, level);
      }
      EXPECT_TRUE(got[i].Scanned);
      EXPECT_EQ(got[i].Min, lo);
      EXPECT_EQ(got[i].Max, hi);
    }
  }
}

}  // namespace
