// A recording of more than four analog channels on the command line's modes: --info names the
// extremes of each recorded channel (and JSON its volts), --measure measures each of them.
#include <gtest/gtest.h>

#include "cli/CliModes.h"
#include "cli/CommandLine.h"
#include "support/TestFiles.h"
#include "testkit/CodesRecording.h"

namespace {

// Runs a mode inside the test process, not as a separate program: the arguments are parsed, the
// mode is looked up and its job is called on the path. An unknown mode is reported as a failure
// and gives a default result.
TJobResult RunMode(const QStringList& Args, const QString& Path) {
  const TCliOptions o = ParseCommandLine(QStringList{QStringLiteral("kurvix")} + Args + QStringList{Path});
  EXPECT_TRUE(o.Error.isEmpty()) << o.Error.toStdString();
  const TCliMode* mode = FindCliMode(o.Mode);
  if (!mode) {
    ADD_FAILURE() << "no mode " << o.Mode.toStdString();
    return {};
  }
  return mode->MakeJob(o, [](const QString&) {})(Path);
}

TEST(ManyChannelsCli, InfoAndMeasureNameEveryRecordedChannelOfEight) {
  AddCodesFamily();
  TTestDir dir;
  TCodesSetup s;
  s.Headed = true;
  s.Channels = 8;
  s.Samples = 5000;
  s.Lanes = 8;
  s.SampleRate = 1e8;
  // The index counts from 0 and the names from 1, so index 2 is channel 3. The scales run from
  // 0.25 to 2.
  for (size_t i = 0; i < 8; ++i) {
    s.Recorded[i] = i != 2;  // channel 3 not recorded
    s.Scale[i] = 0.25 * double(i + 1);
  }
  const QString path = dir.Path(QStringLiteral("eight.bin"));
  // Codes stay between 20 and 219 and so fit a byte: for ch 3 and j 150, 450 % 200 + 20 = 70.
  WriteCodesFile(path, s, [](int ch, uint32_t j) { return uint8_t((j * uint32_t(ch)) % 200 + 20); });

  const TJobResult info = RunMode({QStringLiteral("--info")}, path);
  ASSERT_FALSE(info.Failed()) << info.Error.toStdString();
  const TJobResult json = RunMode({QStringLiteral("--info"), QStringLiteral("--json")}, path);
  ASSERT_FALSE(json.Failed()) << json.Error.toStdString();
  const TJobResult measure = RunMode({QStringLiteral("--measure")}, path);
  ASSERT_FALSE(measure.Failed()) << measure.Error.toStdString();
  // The channel left out must be missing from both texts, while JSON keeps its name with null.
  for (int ch = 1; ch <= 8; ++ch) {
    SCOPED_TRACE(ch);
    const bool recorded = ch != 3;
    EXPECT_EQ(info.Output.contains("Ch" + QByteArray::number(ch) + ": Min/Max (V): "), recorded);
    EXPECT_EQ(json.Output.contains("\"ch" + QByteArray::number(ch) + ".min_v\":"), true);
    EXPECT_EQ(json.Output.contains("\"ch" + QByteArray::number(ch) + ".min_v\": null"), !recorded);
    EXPECT_EQ(measure.Output.contains("ch" + QByteArray::number(ch) + ".minimum_v="), recorded);
  }
}

}  // namespace
