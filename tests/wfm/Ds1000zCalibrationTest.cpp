// A unit's own calibration learnt from the instrument's CSV of the same capture: exact on the
// captures at hand (CH1 also when learnt from the other capture), and every CSV that cannot be that
// capture's refused with one line.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <cmath>
#include <functional>
#include <string>

#include "WfmTestHelpers.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Ds1000zCalibration.h"
#include "wfm/Ds1000zFile.h"

namespace {

// Per CSV column: the rows whose volts equal the CSV's (to a hundredth of a step).
std::vector<qsizetype> RowsEqual(const TDs1000zFile& z, const QByteArray& csv) {
  // The CSV's columns follow this order after the leading X column, so channel k of the list is
  // field k + 1.
  const std::vector<TChannel> channels = z.CsvChannels();
  std::vector<qsizetype> equal(channels.size(), 0);
  const QList<QByteArray> lines = csv.split('\n');
  // Two header lines come first, so line i holds sample i - 2.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].trimmed().split(',');
    // Skips lines with too few fields, such as the empty piece that split leaves after the last
    // newline. A skipped line counts as not equal, so a full count also shows that no row was
    // missing.
    if (f.size() < qsizetype(channels.size()) + 1) continue;
    for (size_t k = 0; k < channels.size(); ++k) {
      const TChannel ch = channels[k];
      const TCodeLayout at = z.CodeLayout(ch);
      // The sample's raw code picks its volts from the channel's table. Offset and Stride find the
      // code among the interleaved lanes.
      const double ours = double(z.CsvVolts(ch)[z.GetAsByte(at.Offset + uint32_t(i - 2) * at.Stride)]);
      // One step of the grid in the CSV's volts, which include the probe factor: at a shown scale
      // of 1 V per division it is 0.04 V, and the tolerance 0.0004 V.
      const double step = z.Scale(ch) * z.ProbeFactor(ch) / 25;
      equal[k] += std::abs(ours - f[qsizetype(k) + 1].toDouble()) < step / 100;
    }
  }
  return equal;
}

TEST(Ds1000zCalibrationRealRecordings, LearntFromTheCaptureItsVoltsEqualTheInstruments) {
  SKIP_WITHOUT_SHARED_DATA();
  const char* captures[] = {"DS1000Z/DS1054Z-ch1SquareCH2Uart", "DS1000Z/DS1054Z-ch1SquareCH4Uart"};
  // Kept outside the loop because the second loop applies each capture's rules to the other one.
  TDs1000zCalibration learnt[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(captures[i]);
    TDs1000zFile z;
    z.Open(SharedData(QString::fromLatin1(captures[i]) + QStringLiteral(".wfm")));
    const QByteArray csv = ReadAll(SharedData(QString::fromLatin1(captures[i]) + QStringLiteral(".csv")));
    // Counted before any rule is set, so that the full match further down can be credited to the
    // learnt rules.
    const std::vector<qsizetype> before = RowsEqual(z, csv);
    EXPECT_LT(before[0], 60000);  // the family rule: not every row
    learnt[i] = LearnDs1000zCalibration(z, csv);
    for (const TChannel ch : z.CsvChannels()) {
      // The rules are optional and indexed from 0, while channels count from 1. The assertion must
      // come before the dereference in the next statement.
      ASSERT_TRUE(learnt[i].Rules[ch - 1]) << int(ch);
      // Learning only returns the rules; the volts of z change once they are set here.
      z.SetCalibration(ch, *learnt[i].Rules[ch - 1], QStringLiteral("bench"));
    }
    for (const qsizetype n : RowsEqual(z, csv)) EXPECT_EQ(n, 60000);
  }
  // CH1 learnt from one capture gives the other's CH1 exactly.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(captures[i]);
    TDs1000zFile z;
    z.Open(SharedData(QString::fromLatin1(captures[i]) + QStringLiteral(".wfm")));
    // 1 - i picks the other capture's result. The file is opened afresh and gets a rule for CH1
    // alone, so only column 0 is checked.
    z.SetCalibration(1, *learnt[1 - i].Rules[0], QStringLiteral("other"));
    const QByteArray csv = ReadAll(SharedData(QString::fromLatin1(captures[i]) + QStringLiteral(".csv")));
    EXPECT_EQ(RowsEqual(z, csv)[0], 60000);
  }
  // The other capture's CSV is not this capture's.
  TDs1000zFile z;
  z.Open(SharedData(QString::fromLatin1(captures[0]) + QStringLiteral(".wfm")));
  ExpectRaises(
      [&] {
        // Both captures record CH1, but the second channel is CH2 in one and CH4 in the other, so
        // the channel names already rule this CSV out.
        LearnDs1000zCalibration(
            z, ReadAll(SharedData(QString::fromLatin1(captures[1]) + QStringLiteral(".csv"))));
      },
      "This CSV cannot calibrate the recording: its channels are not the recording's.");
}

// A recording of CH1 (a ramp over codes 90..209) at 1 GSa/s and the CSV its unit would write with gain
// 1.1 and zero -127.55; then the CSVs that cannot calibrate it.
TEST(Ds1000zCalibration, LearnsTheUnitsRuleAndRefusesEveryOtherCsv) {
  // Four runs of the 120-code ramp, so each code occurs four times and a CSV can contradict itself
  // about a code.
  constexpr uint32_t depth = 480;
  TDs1000zFields f;
  f.ch[0] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.5f, .inverted = 0};
  std::array<std::vector<uint8_t>, 4> codes;
  for (uint32_t j = 0; j < depth; ++j) codes[0].push_back(uint8_t(90 + j % 120));
  TTestDir dir;
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("c.wfm"), BuildDs1000z(f, codes, depth)));
  const ds1000z::TStepRule unit{1.1, -127.55};
  // Writes a CSV row by row from the codes, with value giving the text of each row so that a case
  // can spoil a single one. The codes wrap at depth, which allows more rows than there are
  // samples.
  auto csvOf = [&](const std::function<QByteArray(uint32_t, double)>& value, const QByteArray& header,
                   uint32_t rows) {
    QByteArray t = "X,CH1,Start,Increment,\n" + header + "\n";
    for (uint32_t j = 0; j < rows; ++j) {
      // The step times 1 V / 25, less the position of 0.5 V. Code 90 gives 1.1 * 90 - 127.55 =
      // -28.55, step -29, and so -1.66 V.
      const double v = ds1000z::StepOfCode(unit, codes[0][j % depth]) * 0.04 - 0.5;
      t += QByteArray::number(j) + "," + value(j, v) + ",\n";
    }
    return t;
  };
  // 480 samples of 1 ns centred on time 0 start at -240 ns.
  const QByteArray header = "Sequence,Volt,-2.400000e-07,1.000000e-09";
  // Two decimals are enough here: the values are whole hundredths below 10 V, so the text loses
  // nothing.
  auto plain = [](uint32_t, double v) { return QByteArray::number(v, 'e', 2); };
  const QByteArray good = csvOf(plain, header, depth);
  const TDs1000zCalibration c = LearnDs1000zCalibration(z, good);
  ASSERT_TRUE(c.Rules[0]);
  EXPECT_FALSE(c.Rules[1]);
  // Compares steps rather than gain and zero, because slightly different pairs round to the same
  // steps over the recorded codes.
  for (int code = 90; code < 210; ++code)
    EXPECT_EQ(ds1000z::StepOfCode(*c.Rules[0], code), ds1000z::StepOfCode(unit, code)) << code;
  EXPECT_EQ(StepRuleOfText(StepRuleText(*c.Rules[0])), c.Rules[0]);

  // The later cases change the values themselves. Adding 0.02 V lands halfway between two steps.
  // Row 200 raised by one step disagrees with row 80, which has the same code 170. Raising every
  // row with j % 120 == 5 keeps code 95 consistent, but codes 94, 95 and 96 then give steps -24,
  // -21 and -22, which no straight line yields.
  struct TCase {
    const char* name;
    QByteArray csv;
    const char* message;
  } const cases[] = {
      {"not a CSV", "hello\nworld\n\x01\x02", "it is not an instrument CSV"},
      {"empty", "", "it is not an instrument CSV"},
      {"another channel", QByteArray(good).replace("X,CH1,", "X,CH2,"),
       "its channels are not the recording's"},
      {"other times", csvOf(plain, "Sequence,Volt,-1.200000e-03,4.000000e-08", depth),
       "its times are not the recording's"},
      {"start NaN", csvOf(plain, "Sequence,Volt,nan,1.000000e-09", depth),
       "its start or increment is not a number"},
      {"too short", csvOf(plain, header, depth - 1), "it has 479 rows, the recording 480 samples"},
      {"huge", csvOf(plain, header, 100000), "it has 100000 rows, the recording 480 samples"},
      {"a NaN value",
       csvOf([&](uint32_t j, double v) { return j == 7 ? QByteArray("nan") : plain(j, v); }, header, depth),
       "its row 7 holds no number"},
      {"a huge value",
       csvOf([&](uint32_t j, double v) { return j == 9 ? QByteArray("1e300") : plain(j, v); }, header, depth),
       "its row 9 is not a step of channel 1's grid"},
      {"off the grid",
       csvOf(
           [&](uint32_t j, double v) { return j == 3 ? QByteArray::number(v + 0.02, 'e', 3) : plain(j, v); },
           header, depth),
       "its row 3 is not a step of channel 1's grid"},
      {"not the same capture",
       csvOf([&](uint32_t j, double v) { return j == 200 ? plain(j, v + 0.04) : plain(j, v); }, header,
             depth),
       "has two values: it is not the same capture"},
      {"no single gain",
       csvOf([&](uint32_t j, double v) { return j % 120 == 5 ? plain(j, v + 0.08) : plain(j, v); }, header,
             depth),
       "channel 1's values follow no single gain and zero"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    ExpectRaises([&] { LearnDs1000zCalibration(z, t.csv); }, t.message);
  }

  // Codes too few to fix the gain: a recording that holds only a few neighbouring codes.
  for (uint32_t j = 0; j < depth; ++j) codes[0][j] = uint8_t(120 + j % 4);
  TDs1000zFile flat;
  // csvOf holds codes by reference, so the CSV written below follows the new codes and matches
  // this recording. The refusal therefore comes from the codes alone: the four values 120 to 123
  // leave many gains possible.
  flat.Open(dir.Write(QStringLiteral("flat.wfm"), BuildDs1000z(f, codes, depth)));
  ExpectRaises([&] { LearnDs1000zCalibration(flat, csvOf(plain, header, depth)); },
               "channel 1's codes are too few to fix its gain and zero");

  // Settings texts that are no rule.
  for (const char* text : {"", "1.1", "nan;0", "1.1;inf", "100;0", "1.1;-1e9", "a;b", "1;2;3"})
    EXPECT_FALSE(StepRuleOfText(QString::fromLatin1(text))) << text;
}

}  // namespace
