/*
 * Checks the text report written for an opened oscilloscope recording, line by line and in order.
 * Most tests describe a recording as a set of header fields, which the fixture turns into a file,
 * opens and reports while a log sink collects the lines. Expected lines are found by index, so
 * their positions matter: a written channel adds a details line after its "info" line, which makes
 * 17 lines for one channel and 18 for two. Failing reports are judged by the exception and by the
 * lines logged before it. The last test runs the same report over real recordings from the shared
 * data.
 */
#include "recording/LoadReport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <vector>

#include "platform/Errors.h"
#include "platform/Logger.h"
#include "support/TestFiles.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

class LoadReportTest : public testing::Test {
 protected:
  // The sink captures this fixture, so the previous one is kept and put back in TearDown;
  // otherwise later log calls would reach a destroyed object. The decimal separator is fixed
  // because the expected lines are compared as text.
  void SetUp() override {
    FOldSink = SetLogSink([this](const QString& s) { FLog << s; });
    SetDecimalSeparator(QLatin1Char('.'));
  }
  void TearDown() override { SetLogSink(FOldSink); }

  // Writes the recording (the header alone unless bytes are given: the report reads no sample),
  // opens it and reports it; returns the path.
  QString Report(const TWfmFields& f, const QByteArray& bytes = {}) {
    // A new number for each call, since one test may report several times and the previous
    // recording object still exists while the next file is written.
    FPath = FDir.Write(QStringLiteral("rec%1.wfm").arg(++FCount),
                       bytes.isEmpty() ? BuildWfm(f, std::vector<uint8_t>{}) : bytes);
    // Cleared before opening, so that FLog holds the lines of the latest report alone and stays
    // readable after a failure.
    FLog.clear();
    FFile = std::make_unique<TRigolWFMFile>();
    FFile->Open(FPath);
    WriteLoadReport(*FFile);
    return FPath;
  }
  // Expects the report to fail with `message` after exactly `lines` lines.
  template <class E>
  void ExpectFailure(const TWfmFields& f, const QString& message, int lines, const QByteArray& bytes = {}) {
    // Only E and types derived from it are caught here; an exception of another type leaves the
    // helper and fails the test. The line count is checked after the try block, so it is compared
    // even when no error came.
    try {
      Report(f, bytes);
      ADD_FAILURE() << "no error";
    } catch (const E& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_EQ(FLog.size(), lines) << FLog.join(QLatin1Char('\n')).toStdString();
  }

  // One channel: 0.5 V/div with a different original scale and position, probe 10, flag byte 0x80.
  static TWfmFields OneChannel() {
    TWfmFields f;
    f.noDatapoints = 8192;
    // The position counts 25 to a division: 50 / 25 x 0.5 V gives the reported ChPos = 1. The
    // original position is scaled by the current 0.5 V too, not by the original 0.25 V: -25 / 25 x
    // 0.5 = -0.5.
    f.ch1 = TWfmChannelFields{.written = 1,
                              .inverted = 0x80,
                              .scaleMicroVolts = 500000,
                              .pos = 50,
                              .attenuation = ra_10,
                              .scaleOrigMicroVolts = 250000,
                              .posOrig = -25};
    // Times are in picoseconds and reported in seconds: 1000000000 becomes 0.001 and the delay
    // 250000000 becomes 0.00025.
    f.timeScalePicoseconds = 1000000000;
    f.timeDelayPicoseconds = 250000000;
    f.samplingFrequency = 1e6f;
    f.triggerMode = 2;
    f.triggerSource = 1;
    return f;
  }

  // Declared before FFile and so destroyed after it: the recording object goes before the folder
  // that holds its file.
  TTestDir FDir;
  int FCount = 0;
  QString FPath;
  std::unique_ptr<TRigolWFMFile> FFile;
  QStringList FLog;
  TLogSink FOldSink;
};

TEST_F(LoadReportTest, OneChannel) {
  const QString path = Report(OneChannel());
  // The original size is 12 time divisions, 12 x 0.001 = 0.012 s, while the adjusted size is
  // samples over rate, 8192 / 1000000 = 0.008192 s. The flag byte 0x80 appears in two ways: the
  // "is written" line shows 0, the details line the whole byte, 128.
  const QStringList want = {
      "The file is valid.",
      "Ch 1 is written (Inverted=0)",
      "Ch 2 is not written",
      "NoDatapoints = 8192",
      "Timescale 0.001",
      "Timedelay 0.00025",
      "SamplingFreq 1000000",
      "Active channel 1",
      "Ch 1 info",
      "ChScale=0.5, ChScaleOrig=0.25 ChPos = 1, chPosOrig = -0.5 ChAttenuation = 10, Inverted=128",
      "Ch 2 info",
      "Original Size: 0.012",
      "Adjusted Size: 0.008192",
      "TriggerMode 2",
      "TriggerSource 1",
      "-------------------------------------",
      "File `" + path + "` successfully loaded.",
  };
  EXPECT_EQ(FLog, want);
  EXPECT_EQ(FLog.size(), 17);
}

TEST_F(LoadReportTest, BothChannels) {
  TWfmFields f = OneChannel();
  f.activeChannel = 2;
  // No original scale or position is given here, and the report shows them equal to the current
  // ones. The position is -100 / 25 x 2 V = -8.
  f.ch2 = TWfmChannelFields{
      .written = 1, .inverted = 1, .scaleMicroVolts = 2000000, .pos = -100, .attenuation = ra_1000};
  const QString path = Report(f);
  // The second channel's details take index 11, so the lines from "Original Size" on move down by
  // one against the one-channel report.
  ASSERT_EQ(FLog.size(), 18);
  EXPECT_EQ(FLog[1], "Ch 1 is written (Inverted=0)");
  EXPECT_EQ(FLog[2], "Ch 2 is written (Inverted=1)");
  EXPECT_EQ(FLog[7], "Active channel 2");
  EXPECT_EQ(FLog[8], "Ch 1 info");
  EXPECT_EQ(FLog[10], "Ch 2 info");
  EXPECT_EQ(FLog[11], "ChScale=2, ChScaleOrig=2 ChPos = -8, chPosOrig = -8 ChAttenuation = 1000, Inverted=1");
  EXPECT_EQ(FLog[12], "Original Size: 0.012");
  EXPECT_EQ(FLog[17], "File `" + path + "` successfully loaded.");
}

// One change to the one-channel recording and the single report line that must show it.
struct TLineCase {
  const char* name;
  std::function<void(TWfmFields&)> change;
  int index;  // in the one-channel report
  const char* line;
};

TEST_F(LoadReportTest, LinesTable) {
  // A rate of 1024 gives 8192 / 1024 = 8 s. The largest 32-bit count would print as -1 if it were
  // read as signed. The inverted byte 0x81 gives 1 in the "is written" line and 129 in the
  // details. An unknown attenuation does no harm in a channel that is not written, because its
  // details are left out.
  const TLineCase cases[] = {
      {"adjusted size", [](TWfmFields& f) { f.samplingFrequency = 1024; }, 12, "Adjusted Size: 8"},
      {"no samples", [](TWfmFields& f) { f.noDatapoints = 0; }, 12, "Adjusted Size: 0"},
      {"unsigned count", [](TWfmFields& f) { f.noDatapoints = 4294967295u; }, 3, "NoDatapoints = 4294967295"},
      {"trigger mode 9", [](TWfmFields& f) { f.triggerMode = 9; }, 13, "TriggerMode 9"},
      {"trigger source 200", [](TWfmFields& f) { f.triggerSource = 200; }, 14, "TriggerSource 200"},
      {"original size", [](TWfmFields& f) { f.timeScalePicoseconds = 2000000000; }, 11,
       "Original Size: 0.024"},
      {"small time scale", [](TWfmFields& f) { f.timeScalePicoseconds = 1000000; }, 4, "Timescale 1E-006"},
      {"negative delay", [](TWfmFields& f) { f.timeDelayPicoseconds = -5000; }, 5, "Timedelay -5E-009"},
      {"inverted byte 0x81", [](TWfmFields& f) { f.ch1.inverted = 0x81; }, 1, "Ch 1 is written (Inverted=1)"},
      {"whole inverted byte", [](TWfmFields& f) { f.ch1.inverted = 0x81; }, 9,
       "ChScale=0.5, ChScaleOrig=0.25 ChPos = 1, chPosOrig = -0.5 ChAttenuation = 10, Inverted=129"},
      {"flag byte 2 counts as written", [](TWfmFields& f) { f.ch1.written = 2; }, 1,
       "Ch 1 is written (Inverted=0)"},
      {"unknown attenuation of a channel not written", [](TWfmFields& f) { f.ch2.attenuation = 0x1234; }, 10,
       "Ch 2 info"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so that no change carries over to the next.
    TWfmFields f = OneChannel();
    c.change(f);
    Report(f);
    // An assertion rather than an expectation, because the index below is only valid in a list of
    // the full length.
    ASSERT_EQ(FLog.size(), 17);
    EXPECT_EQ(FLog[c.index], c.line);
  }
}

TEST_F(LoadReportTest, AnInvalidFileIsReportedAsSuch) {
  TWfmFields f = OneChannel();
  // A wrong signature changes the first line but does not stop the report, which still has all its
  // 17 lines.
  f.signature = 0x1234;
  Report(f);
  ASSERT_EQ(FLog.size(), 17);
  EXPECT_EQ(FLog[0], "The file is not valid.");
}

TEST_F(LoadReportTest, ErrorsLeaveTheLinesBeforeThem) {
  TWfmFields badActive = OneChannel();
  badActive.activeChannel = 0;
  // The seven lines end with the sampling rate; the active channel is converted before its own
  // line is logged, so 0 leaves no trace of it.
  ExpectFailure<ERangeError>(badActive, "Range check error", 7);
  EXPECT_EQ(FLog.last(), "SamplingFreq 1000000");

  TWfmFields badAttenuation = OneChannel();
  // The attenuation is looked up after the "info" heading and before the details line, so the
  // heading is the last line left. The second channel fails in the same way two lines later.
  badAttenuation.ch1.attenuation = 0x4000;
  ExpectFailure<Exception>(badAttenuation, "Unknown attenuation used.", 9);
  EXPECT_EQ(FLog.last(), "Ch 1 info");

  TWfmFields badCh2 = OneChannel();
  badCh2.ch2 = TWfmChannelFields{.written = 1, .attenuation = 0};
  ExpectFailure<Exception>(badCh2, "Unknown attenuation used.", 11);
  EXPECT_EQ(FLog.last(), "Ch 2 info");

  TWfmFields noRate = OneChannel();
  // A zero rate only fails at the adjusted size, the first value that divides by it; the rate
  // itself and the original size are still logged.
  noRate.samplingFrequency = 0;
  ExpectFailure<EZeroDivide>(noRate, "Floating point division by zero", 12);
  EXPECT_EQ(FLog[6], "SamplingFreq 0");
  EXPECT_EQ(FLog.last(), "Original Size: 0.012");

  // The rate is still zero, so the division is now 0 / 0, which raises a different error from 8192
  // / 0 above.
  noRate.noDatapoints = 0;
  ExpectFailure<EInvalidOp>(noRate, "Invalid floating point operation", 12);

  // A file that ends inside the header: the first read beyond it fails.
  QByteArray header = BuildWfm(OneChannel(), {});
  // The error comes while the report is being written, not before it: the validity line is already
  // in the log when the missing bytes are needed.
  header.truncate(40);
  EXPECT_THROW(Report(OneChannel(), header), EReadError);
  EXPECT_EQ(FLog, QStringList{"The file is valid."});
}

// The listed lines are pairs of index and text, and need not cover the report; count is its full
// length, 18 with both channels written and 17 with one.
struct TRealCase {
  const char* name;
  std::vector<std::pair<int, const char*>> lines;
  int count;
};

TEST_F(LoadReportTest, RealRecordings) {
  SKIP_WITHOUT_SHARED_DATA();
  // In the last recording the rate is not a round number, so the adjusted size, 2.40000005722046,
  // differs slightly from the original 2.4. Both are printed with up to 15 significant digits.
  const TRealCase cases[] = {
      {"DS1000E-A.wfm",
       {{2, "Ch 2 is written (Inverted=0)"},
        {3, "NoDatapoints = 8192"},
        {4, "Timescale 0.002"},
        {5, "Timedelay 0"},
        {6, "SamplingFreq 100000"},
        {7, "Active channel 1"},
        {9, "ChScale=2, ChScaleOrig=2 ChPos = 0, chPosOrig = 0 ChAttenuation = 1, Inverted=0"},
        {11, "ChScale=1, ChScaleOrig=1 ChPos = 0, chPosOrig = 0 ChAttenuation = 1, Inverted=0"},
        {12, "Original Size: 0.024"},
        {13, "Adjusted Size: 0.08192"},
        {14, "TriggerMode 0"},
        {15, "TriggerSource 0"}},
       18},
      {"DS1102D-A.wfm",
       {{3, "NoDatapoints = 1024"},
        {4, "Timescale 0.0005"},
        {5, "Timedelay 0.000432"},
        {6, "SamplingFreq 100000"},
        {7, "Active channel 2"},
        {9, "ChScale=1, ChScaleOrig=1 ChPos = -3, chPosOrig = -3 ChAttenuation = 1, Inverted=0"},
        {11, "ChScale=2, ChScaleOrig=2 ChPos = -4.64, chPosOrig = -4.64 ChAttenuation = 1, Inverted=0"},
        {12, "Original Size: 0.006"},
        {13, "Adjusted Size: 0.01024"}},
       18},
      {"DS1102E-B.wfm",
       {{2, "Ch 2 is not written"},
        {3, "NoDatapoints = 16384"},
        {4, "Timescale 1E-006"},
        {6, "SamplingFreq 100000000"},
        {9, "ChScale=2, ChScaleOrig=2 ChPos = 0, chPosOrig = 0 ChAttenuation = 1, Inverted=0"},
        {10, "Ch 2 info"},
        {11, "Original Size: 1.2E-005"},
        {12, "Adjusted Size: 0.00016384"}},
       17},
      {"DS1102E-D.wfm",
       {{4, "Timescale 0.0001"},
        {6, "SamplingFreq 2500000"},
        {7, "Active channel 2"},
        {9, "ChScale=2, ChScaleOrig=2 ChPos = 2.4, chPosOrig = 2.4 ChAttenuation = 1, Inverted=0"},
        {11, "ChScale=5, ChScaleOrig=5 ChPos = -15.8, chPosOrig = -15.8 ChAttenuation = 1, Inverted=0"},
        {12, "Original Size: 0.0012"},
        {13, "Adjusted Size: 0.0032768"}},
       18},
      {"DS1102E-G.wfm",
       {{4, "Timescale 0.2"},
        {6, "SamplingFreq 6826.66650390625"},
        {9, "ChScale=0.2, ChScaleOrig=0.2 ChPos = 0, chPosOrig = 0 ChAttenuation = 10, Inverted=0"},
        {11, "Original Size: 2.4"},
        {12, "Adjusted Size: 2.40000005722046"}},
       17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These files exist already and do not pass through Report, so the log is emptied here for
    // each one.
    FLog.clear();
    TRigolWFMFile recording;
    recording.Open(SharedData(c.name));
    WriteLoadReport(recording);
    ASSERT_EQ(FLog.size(), c.count);
    EXPECT_EQ(FLog[0], "The file is valid.");
    EXPECT_EQ(FLog[1], "Ch 1 is written (Inverted=0)");
    for (const auto& [index, line] : c.lines) EXPECT_EQ(FLog[index], line) << "line " << index;
    // The closing two lines are counted from the end, since their index depends on how many
    // channels are written.
    EXPECT_EQ(FLog[c.count - 2], "-------------------------------------");
    EXPECT_EQ(FLog[c.count - 1], "File `" + SharedData(c.name) + "` successfully loaded.");
  }
}

}  // namespace
