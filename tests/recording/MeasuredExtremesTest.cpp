// The measured minimum and maximum of a whole recording are the levels the voltage strip labels:
// both leave out the header samples and read the signal from the channel's zero line.
#include <gtest/gtest.h>

#include <QFile>

#include "measure/Measurements.h"
#include "measure/Voltage.h"
#include "recording/OpenedRecording.h"
#include "support/TestFiles.h"
#include "wfm/RigolWFMFile.h"

namespace {

TEST(MeasuredExtremesTest, WholeRecordingMatchesTheStripsExtremes) {
  for (const char* name :
       {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm", "DS1102E-G.wfm"}) {
    SCOPED_TRACE(name);
    const QString path = SharedData(QString::fromLatin1(name));
    if (!QFile::exists(path)) GTEST_SKIP() << "no real recordings at " << path.toStdString();
    TRigolWFMFile recording;
    recording.Open(path);
    const TExtremes extremes = ScanExtremes(recording, 15);
    const std::vector<TMeasurements> all = MeasureRecording(recording, {0, recording.NoDatapoints()});
    ASSERT_EQ(all.size(), recording.NoRecordedChannels());
    for (const TMeasurements& m : all) {
      SCOPED_TRACE(m.Channel);
      const TRigolChNum ch(m.Channel);
      // The strip's label: probe factor x extreme less the zero level (none of these is inverted).
      const double att = recording.GetChAttenuation(ch), zero = att * recording.GetChPos(ch);
      const double tol = 1e-12 * att * recording.GetChScale(ch);
      EXPECT_NEAR(*m.Maximum, att * extremes[ch].Max - zero, tol);
      EXPECT_NEAR(*m.Minimum, att * extremes[ch].Min - zero, tol);
    }
  }
}

// A 10X recording whose first samples are header bytes of code 0: read as signal they would be the
// maximum (10 V); the measurement leaves them out, from the whole record and from any range.
TEST(MeasuredExtremesTest, HeaderBytesStayOutOfATenTimesProbeRecording) {
  const QString path = SharedData(QStringLiteral("DS1102E-G.wfm"));
  if (!QFile::exists(path)) GTEST_SKIP() << "no real recordings at " << path.toStdString();
  TRigolWFMFile recording;
  recording.Open(path);
  ASSERT_EQ(recording.GetChAttenuation(1), 10);
  const TMeasurements m = MeasureChannel(recording, 1, {0, recording.NoDatapoints()});
  EXPECT_NEAR(*m.Maximum, 3.6, 1e-9);
  EXPECT_NEAR(*m.Minimum, -0.24, 1e-9);
  EXPECT_NEAR(SampleVoltage(recording, 1, 0), 10.0, 1e-9);
  EXPECT_FALSE(MeasureChannel(recording, 1, {0, 15}).Maximum);  // nothing but header bytes
  EXPECT_EQ(MeasureChannel(recording, 1, {2, 40}).Range, (TSampleRange{15, 40}));
}

}  // namespace
