// The five recordings saved by real oscilloscopes: what the reader makes of each, as one table.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <array>
#include <optional>
#include <vector>

#include "WfmTestHelpers.h"
#include "wfm/RigolWFMFile.h"

namespace {

struct TChannelExpect {
  double scale;  // V/div without the probe factor
  double pos;    // V
  int probe;
  std::array<int, 8> firstCodes;
};

struct TRecordingCase {
  const char* file;
  uint32_t bytes;
  uint32_t samples;
  uint32_t recordedChannels;
  int activeChannel;
  double timeScale;
  double delay;
  double sampleRate;
  TChannelExpect ch1;
  std::optional<TChannelExpect> ch2;  // only when channel 2 was recorded
};

const TRecordingCase kRecordings[] = {
    {"DS1000E-A.wfm",
     16660,
     8192,
     2,
     1,
     0.002,
     0,
     100000,
     {2, 0, 1, {0, 80, 195, 71, 148, 148, 148, 148}},
     TChannelExpect{1, 0, 1, {90, 90, 90, 90, 129, 129, 129, 129}}},
    {"DS1102D-A.wfm",
     2324,
     1024,
     2,
     2,
     0.0005,
     0.000432,
     100000,
     {1, -3, 1, {0, 80, 195, 71, 196, 196, 196, 196}},
     TChannelExpect{2, -4.64, 1, {80, 80, 80, 80, 146, 146, 146, 146}}},
    {"DS1102E-B.wfm",
     16660,
     16384,
     1,
     1,
     1e-06,
     0,
     1e+08,
     {2, 0, 1, {32, 188, 190, 76, 142, 141, 141, 142}},
     std::nullopt},
    {"DS1102E-D.wfm",
     16660,
     8192,
     2,
     2,
     0.0001,
     0,
     2.5e+06,
     {2, 2.4, 1, {128, 150, 24, 74, 41, 41, 41, 41}},
     TChannelExpect{5, -15.8, 1, {110, 110, 110, 110, 204, 204, 204, 204}}},
    {"DS1102E-G.wfm",
     16660,
     16384,
     1,
     1,
     0.2,
     0,
     6826.67,
     {0.2, 0, 10, {0, 0, 0, 0, 86, 86, 87, 87}},
     std::nullopt},
};

void CheckChannel(const TRigolWFMFile& r, int ch, const TChannelExpect& e) {
  SCOPED_TRACE(testing::Message() << "channel " << ch);
  EXPECT_TRUE(r.GetIsChWritten(ch));
  EXPECT_DOUBLE_EQ(r.GetChScale(ch), e.scale);
  EXPECT_DOUBLE_EQ(r.GetChPos(ch), e.pos);
  EXPECT_EQ(r.GetChAttenuation(ch), e.probe);
  // The original set-up equals the displayed one in all five.
  EXPECT_EQ(r.GetChScaleOrig(ch), r.GetChScale(ch));
  EXPECT_EQ(r.GetChPosOrig(ch), r.GetChPos(ch));
  EXPECT_FALSE(r.GetIsChInverted(ch));
  // Channel 2 follows channel 1's samples in a two-channel file.
  const uint32_t start = (ch == 2 && r.NoRecordedChannels() == 2) ? 272 + r.NoDatapoints() : 272;
  for (uint32_t i = 0; i < e.firstCodes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i);
    EXPECT_EQ(r.GetAsByte(start + i), e.firstCodes[i]);
    EXPECT_EQ(r.GetChannelData(ch, i), ExtendedVolts(e.firstCodes[i], e.scale));
  }
  // The last sample of the channel is readable, and it ends exactly where the file says.
  EXPECT_NO_THROW((void)r.GetChannelData(ch, r.NoDatapoints() - 1));
}

TEST(RealRecordingsTest, ReaderValues) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const TRecordingCase& c : kRecordings) {
    SCOPED_TRACE(c.file);
    const QString path = SharedData(QString::fromLatin1(c.file));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TRigolWFMFile r;
    r.Open(path);
    EXPECT_EQ(r.FileName(), path);
    EXPECT_EQ(r.Size(), c.bytes);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.NoDatapoints(), c.samples);
    EXPECT_EQ(r.NoRecordedChannels(), c.recordedChannels);
    EXPECT_EQ(int(r.ActiveChannel()), c.activeChannel);
    EXPECT_DOUBLE_EQ(r.TimeScale(), c.timeScale);
    EXPECT_DOUBLE_EQ(r.TimeDelay(), c.delay);
    // None of the five was changed on the display after the acquisition.
    EXPECT_DOUBLE_EQ(r.TimeScaleOrig(), c.timeScale);
    EXPECT_DOUBLE_EQ(r.TimeDelayOrig(), c.delay);
    EXPECT_NEAR(r.SamplingFrequency(), c.sampleRate, c.sampleRate * 1e-6);
    EXPECT_EQ(static_cast<double>(static_cast<float>(r.SamplingFrequency())), r.SamplingFrequency());
    EXPECT_EQ(r.TriggerMode(), tmEdge);
    EXPECT_EQ(r.TriggerSource(), tsCh1);
    // 272 header bytes, the samples of each recorded channel and a 4-byte tail.
    EXPECT_EQ(r.Size(), 272 + c.samples * c.recordedChannels + 4);
    CheckChannel(r, 1, c.ch1);
    if (c.ch2) {
      CheckChannel(r, 2, *c.ch2);
    } else {
      EXPECT_FALSE(r.GetIsChWritten(2));
      // Without channel 2 its samples would be read where channel 1's lie.
      EXPECT_EQ(r.GetChannelData(2, 5), ExtendedVolts(c.ch1.firstCodes[5], r.GetChScale(2)));
    }
  }
}

}  // namespace
