// Recordings of 16-bit words and of delta-coded blocks on the command line: opened by name and
// measured (--measure, --measure --json) as a recording of bytes is.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <functional>

#include "cli/CliModes.h"
#include "cli/CommandLine.h"
#include "measure/Measurements.h"
#include "measure/Voltage.h"
#include "support/TestFiles.h"
#include "testkit/Codes16Recording.h"
#include "testkit/CodesRecording.h"
#include "testkit/DeltaRecording.h"
#include "wfm/Detect.h"

namespace {

// Calls the mode's job directly in the test process. The leading "kurvix" stands where the
// program's own name is on a real command line.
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

// An odd ch gives a sine between 548 and 3548, an even one a pulse of 3500 to 3502 for 100 samples
// out of 300 and 600 to 602 for the rest. All of it fits 12 bits.
uint16_t Code12(int ch, uint32_t j) {
  return ch % 2 ? uint16_t(std::lround(2048 + 1500 * std::sin(j / (29.0 + ch))))
                : (j % 300 < 100 ? 3500 : 600) + uint16_t(j % 3);
}

// BigEndian is read only when Delta is false.
struct TCliCase {
  const char* Name;
  int Channels;
  bool BigEndian;
  bool Delta;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const TCliCase& c, std::ostream* os) {
  *os << c.Name;
}

class SixteenBitCli : public testing::TestWithParam<TCliCase> {};

TEST_P(SixteenBitCli, MeasuresEveryChannel) {
  const TCliCase& c = GetParam();
  AddCodesFamily();
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("rec.bin"));
  constexpr uint32_t n = 20000;
  std::function<uint32_t(int, uint32_t)> code;
  if (c.Delta) {
    TDeltaSetup s;
    s.Channels = c.Channels;
    s.Samples = n;
    // 20000 is not a multiple of 900: 22 full blocks hold 19800 samples and 200 are left over.
    s.BlockSamples = 900;
    // Dropping four bits brings the codes into a byte, as 3548 >> 4 is 221, so the narrowing to
    // uint8_t below loses nothing.
    code = [](int ch, uint32_t j) { return uint32_t(Code12(ch, j) >> 4); };
    WriteDeltaFile(path, s, [&](int ch, uint32_t j) { return uint8_t(code(ch, j)); });
  } else {
    TCodes16Setup s;
    s.Headed = true;
    s.Channels = c.Channels;
    s.Samples = n;
    s.BigEndian = c.BigEndian;
    code = [](int ch, uint32_t j) { return uint32_t(Code12(ch, j)); };
    WriteCodes16File(path, s, Code12);
  }
  const std::unique_ptr<TRecording> rec = OpenRecording(path);
  // Makes sure that the file is recognised as the format this case is about before anything is
  // measured.
  ASSERT_EQ(rec->Family(), QString::fromLatin1(c.Delta ? "delta" : "codes16"));

  const TJobResult measure = RunMode({QStringLiteral("--measure")}, path);
  ASSERT_FALSE(measure.Failed()) << measure.Error.toStdString();
  const TJobResult json = RunMode({QStringLiteral("--measure"), QStringLiteral("--json")}, path);
  ASSERT_FALSE(json.Failed()) << json.Error.toStdString();
  for (int ch = 1; ch <= c.Channels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_TRUE(measure.Output.contains("ch" + QByteArray::number(ch) + ".minimum_v="));
    EXPECT_TRUE(json.Output.contains("\"ch" + QByteArray::number(ch) + ".minimum_v\":"));
  }
}

// Their values are checked at the function level (MeasureRecordings, ExactVolts); here the command
// opens them, scans their extremes and measures every channel.
const TCliCase kCliCases[] = {
    {"delta_three_channels", 3, false, true},
    {"sixteen_bit_one_channel", 1, false, false},
    {"sixteen_bit_four_channels_big_endian", 4, true, false},
};
// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Recordings, SixteenBitCli, testing::ValuesIn(kCliCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
