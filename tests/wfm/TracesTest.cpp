// Traces: the analog channels a recording holds, one to eight, then its logic lanes; a channel the
// recording does not have raises as the model's channel number always has.
#include <gtest/gtest.h>

#include "WfmTestHelpers.h"
#include "testkit/CodesRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/Ds1000zFile.h"

namespace {

// A codes recording with logic lanes beside its channels.
class TWithLanes : public TCodesRecording {
 public:
  using TCodesRecording::TCodesRecording;
  int LogicLanes() const override { return 3; }
};

TEST(Traces, TheRecordedAnalogChannelsInOrderThenTheLogicLanes) {
  TTestDir dir;
  TCodesSetup s;
  s.Channels = 8;
  s.Samples = 16;
  for (const size_t i : {0, 1, 4, 7}) s.Recorded[i] = true;
  const QString path = dir.Path(QStringLiteral("codes.bin"));
  WriteCodesFile(path, s, [](int ch, uint32_t j) { return uint8_t(ch * 16 + j); });
  const TCodesRecording plain(path, s);
  const TWithLanes lanes(path, s);
  const struct {
    const char* name;
    const TRecording& rec;
    std::vector<TTrace> traces;
  } cases[] = {
      {"analog only",
       plain,
       {{TTraceKind::Analog, 1, "CH1"},
        {TTraceKind::Analog, 2, "CH2"},
        {TTraceKind::Analog, 5, "CH5"},
        {TTraceKind::Analog, 8, "CH8"}}},
      {"with three lanes",
       lanes,
       {{TTraceKind::Analog, 1, "CH1"},
        {TTraceKind::Analog, 2, "CH2"},
        {TTraceKind::Analog, 5, "CH5"},
        {TTraceKind::Analog, 8, "CH8"},
        {TTraceKind::Logic, 0, "D0"},
        {TTraceKind::Logic, 1, "D1"},
        {TTraceKind::Logic, 2, "D2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TTrace> got = c.rec.Traces();
    ASSERT_EQ(got.size(), c.traces.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k], c.traces[k]) << k;
      EXPECT_EQ(got[k].Label, c.traces[k].Label) << k;
    }
    const std::vector<TChannel> analog = AnalogChannels(c.rec);
    EXPECT_EQ(std::vector<int>(analog.begin(), analog.end()), (std::vector<int>{1, 2, 5, 8}));
  }
  // A lane is no analog channel.
  ExpectRaises([&] { (void)lanes.Traces().back().Channel(); }, "Range check error");
}

// The model's channel runs to eight; a reader's channels to its family's count, past which the
// model's channel raises as before (DS1000E/D through its own channel number, as it always has).
TEST(Traces, AChannelBeyondTheRecordingsRaisesTheRangeError) {
  EXPECT_EQ(int(TChannel(kMaxChannels)), 8);
  ExpectRaises([] { (void)TChannel(kMaxChannels + 1); }, "Range check error");
  ExpectRaises([] { (void)TChannel(0); }, "Range check error");

  TTestDir dir;
  TDs1000zFields z;
  z.ch[0].enabled = true;
  TDs1000zFile zFile;
  zFile.Open(dir.Write(QStringLiteral("z.wfm"), BuildDs1000z(z, {}, 10)));
  TWfmFields e;
  e.noDatapoints = 10;
  const auto eFile = OpenBytes(dir, QStringLiteral("e.wfm"), BuildWfm(e, {}, {}));
  TCodesSetup s;
  s.Channels = 6;
  s.Samples = 4;
  s.Recorded[0] = true;
  const QString path = dir.Path(QStringLiteral("codes.bin"));
  WriteCodesFile(path, s, [](int, uint32_t) { return uint8_t(7); });
  const TCodesRecording codes(path, s);
  const struct {
    const char* name;
    const TRecording& rec;
  } cases[] = {{"DS1000Z", zFile}, {"DS1000E/D", *eFile}, {"six channels", codes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = c.rec.ChannelCount();
    EXPECT_NO_THROW((void)c.rec.Scale(count));
    for (int ch = count + 1; ch <= kMaxChannels; ++ch) {
      SCOPED_TRACE(ch);
      ExpectRaises([&] { (void)c.rec.Scale(ch); }, "Range check error");
      ExpectRaises([&] { (void)c.rec.CodeData(ch); }, "Range check error");
    }
  }
  ExpectRaises([&] { (void)zFile.Recorded(5); }, "Range check error");
  ExpectRaises([&] { (void)codes.Recorded(7); }, "Range check error");
}

}  // namespace
