// The demo and benchmark generator: what it writes opens in the reader with the fields asked for,
// and a bad option is refused instead of read as 0.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "WfmTestHelpers.h"
#include "wfm/RigolWFMFile.h"

namespace {

// The tool is built beside the tests, in <build>/tools.
QString GeneratorPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tools/kurvix-wfmgen"));
}

int RunGenerator(const QStringList& args) {
  QProcess p;
  p.start(GeneratorPath(), args);
  // A generator that does not start, or still runs after 30 seconds, gives -1, and so does a
  // crash. The tool itself exits with 0, 1 or 2, so -1 cannot be taken for one of its answers.
  if (!p.waitForFinished(30000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class WfmGenTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo(GeneratorPath()).isExecutable()) GTEST_SKIP() << "kurvix-wfmgen is not built";
  }
  TTestDir FDir;
};

TEST_F(WfmGenTest, WritesARecordingTheReaderOpens) {
  const struct {
    const char* name;
    QStringList options;
    uint32_t samples;
    uint32_t channels;
  } cases[] = {
      {"defaults", {}, 16384, 2},
      {"one channel of noise", {"--samples", "1000", "--channels", "1", "--wave", "noise"}, 1000, 1},
      {"fields",
       {"--samples", "4096", "--pos2", "-25", "--probe", "0x4120", "--rate", "2.5e6", "--timescale-ps",
        "2000000000", "--scale-uv", "500000", "--wave", "square", "--cycles", "3"},
       4096,
       2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The number is the case's place in the table, so the third case becomes gen2.wfm, which the
    // checks after the loop open again.
    const QString out = FDir.Path(QStringLiteral("gen%1.wfm").arg(n++));
    ASSERT_EQ(RunGenerator(QStringList{out} + c.options), 0);
    TRigolWFMFile r;
    r.Open(out);
    EXPECT_TRUE(r.IsValid());
    EXPECT_EQ(r.NoDatapoints(), c.samples);
    EXPECT_EQ(r.NoRecordedChannels(), c.channels);
    // The samples follow 272 other bytes and take one byte each: the defaults give 272 + 16384 * 2
    // = 33040.
    EXPECT_EQ(r.Size(), 272 + c.samples * c.channels);
    EXPECT_EQ(int(r.ActiveChannel()), 1);
    EXPECT_NO_THROW((void)r.GetChAttenuation(1));
    for (int ch = 1; ch <= int(c.channels); ++ch) {
      // Every sample is a code the instrument can store, within the eight divisions on screen.
      for (uint32_t i = 0; i < c.samples; ++i) {
        const double v = r.GetChannelData(ch, i);
        // By the formula in ExtendedVolts, codes 0 to 250 span +5 to -5 times the scale; code 255
        // would give -5.2 and fail.
        ASSERT_LE(std::abs(v), 5.0 * r.GetChScale(ch)) << "sample " << i;
      }
    }
  }
  TRigolWFMFile r;
  r.Open(FDir.Path(QStringLiteral("gen2.wfm")));
  // At 500000 uV, or 0.5 V, a --pos2 of -25 must read back as -0.5 V.
  EXPECT_DOUBLE_EQ(r.GetChPos(2), -0.5);
  EXPECT_EQ(r.GetChAttenuation(1), 10);
  EXPECT_EQ(r.SamplingFrequency(), 2.5e6);
  EXPECT_EQ(r.TimeScale(), 0.002);
  EXPECT_EQ(r.GetChScale(1), 0.5);
}

TEST_F(WfmGenTest, RefusesBadOptions) {
  const QString out = FDir.Path(QStringLiteral("bad.wfm"));
  // Two values get past the number parser's first look: nan is a double but not finite, and
  // 4294967295 fits 32 bits, but two channels of it need 8589934862 bytes.
  const QStringList bad[] = {
      {"--samples"},          {"--samples", "abc"},        {"--samples", "-1"},    {"--channels", "3"},
      {"--wave", "triangle"}, {"--pos2", "40000"},         {"--probe", "0x1FFFF"}, {"--frobnicate", "1"},
      {"--cycles", "nan"},    {"--samples", "4294967295"},
  };
  for (const QStringList& options : bad) {
    SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(RunGenerator(QStringList{out} + options), 2);
    EXPECT_FALSE(QFileInfo::exists(out));
  }
  EXPECT_EQ(RunGenerator({}), 2);
  // The options are good here, but the file cannot be opened in a folder that does not exist: exit
  // code 1, not 2.
  EXPECT_EQ(RunGenerator({FDir.Path(QStringLiteral("no/such/folder/x.wfm"))}), 1);
}

}  // namespace
