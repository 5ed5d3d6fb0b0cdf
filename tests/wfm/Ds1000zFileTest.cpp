// The DS1000Z reader: the real recordings as one table, the lanes of every channel set through the
// writer, and headers that do not fit their file.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WfmTestHelpers.h"
#include "platform/Logger.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Ds1000zFile.h"

namespace {

struct TZChannel {
  bool recorded;
  double scaleVolts;  // as the instrument shows it: with the probe factor
  double posVolts;
  double probe;
  std::array<int, 4> firstCodes;  // the shown samples 0..3
};

struct TZCase {
  const char* file;
  const char* model;
  uint32_t lanes, depth;
  double timeScale, timeOffset, sampleRate;
  std::array<TZChannel, 4> ch;
  uint32_t recordStart;  // the sample of each lane the record starts at
  bool fromTrigger;      // whether the trigger's crossing put it there
};

// Scales, positions, probes and depths as the instrument's settings texts (.txt) give them where
// they exist; the first codes as the files hold them at the record's start. The two captures with
// the instrument's CSV start where that CSV's row 0 lies (the header's mark + 13: 26 and 38); the
// four-lane capture at 12.5 MSa/s where its trigger's crossing puts it (the mark + 10); DS1054Z-A
// and -B, whose traces never cross their trigger level near the header's start, at the mark + 13.
const TZCase kCases[] = {
    {"DS1000Z/DS1054Z-A.wfm",
     "DS1054Z",
     4,
     150,
     5e-8,
     0,
     2.5e8,
     {{{true, 2, 3, 10, {177, 178, 177, 177}},
       {true, 2, 0.82, 10, {124, 125, 124, 124}},
       {true, 2, -3.6, 10, {104, 103, 103, 102}},
       {true, 5, -16.359999, 10, {40, 40, 40, 40}}}},
     27,
     false},
    {"DS1000Z/DS1054Z-B.wfm",
     "DS1054Z",
     4,
     300000,
     1e-4,
     1e-6,
     2.5e8,
     {{{true, 2, 4.8, 10, {186, 186, 186, 185}},
       {true, 2, 0.52, 10, {140, 140, 140, 140}},
       {true, 2, -5.0200005, 10, {86, 85, 86, 86}},
       {true, 2, -7.54, 10, {30, 52, 61, 62}}}},
     21,
     false},
    {"DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm",
     "DS1104Z",
     4,
     30000,
     2e-4,
     1.2e-7,
     1.25e7,
     {{{true, 1, -0.5, 10, {159, 159, 160, 160}},
       {false, 1, -1.46, 10, {}},
       {true, 0.1, -0.148, 1, {136, 136, 136, 136}},
       {true, 1, 0, 10, {128, 128, 130, 131}}}},
     15,
     true},
    {"DS1000Z/DS1054Z-ch1SquareCH2Uart.wfm",
     "DS1104Z",
     2,
     60000,
     2e-4,
     0,
     2.5e7,
     {{{true, 1, -0.5, 10, {170, 170, 170, 170}},
       {true, 1, -1.46, 10, {155, 155, 155, 155}},
       {false, 1, -1.48, 1, {}},
       {false, 1, 0, 10, {}}}},
     26,
     true},
    {"DS1000Z/DS1054Z-ch1SquareCH4Uart.wfm",
     "DS1104Z",
     2,
     60000,
     2e-4,
     0,
     2.5e7,
     {{{true, 1, -0.5, 10, {170, 170, 170, 170}},
       {false, 1, -1.46, 10, {}},
       {false, 1, -1.48, 1, {}},
       {true, 1, 0, 10, {188, 188, 188, 188}}}},
     38,
     true},
};

TEST(Ds1000zRealRecordings, HeaderFieldsAsTheInstrumentShowsThem) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const TZCase& c : kCases) {
    SCOPED_TRACE(c.file);
    TDs1000zFile f;
    f.Open(SharedData(QString::fromLatin1(c.file)));
    EXPECT_TRUE(f.Valid());
    EXPECT_EQ(f.Family(), QStringLiteral("DS1000Z"));
    EXPECT_EQ(f.Model(), QString::fromLatin1(c.model));
    EXPECT_EQ(f.Lanes(), c.lanes);
    EXPECT_EQ(f.SampleCount(), c.depth);
    EXPECT_EQ(f.FirstSignalSample(), 0u);
    EXPECT_EQ(f.TimeScaleOf(), c.timeScale);
    EXPECT_EQ(f.TimeDelayOf(), c.timeOffset);
    EXPECT_EQ(f.SampleRate(), c.sampleRate);
    EXPECT_EQ(f.RecordStart(), c.recordStart);
    EXPECT_EQ(f.TimeZeroFromTrigger(), c.fromTrigger);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      const TZChannel& e = c.ch[i - 1];
      ASSERT_EQ(f.Recorded(i), e.recorded);
      EXPECT_EQ(f.ProbeFactor(i), e.probe);
      EXPECT_DOUBLE_EQ(f.Scale(i) * e.probe, e.scaleVolts);
      EXPECT_DOUBLE_EQ(f.Pos(i) * e.probe, e.posVolts);
      EXPECT_EQ(f.Label(i), QStringLiteral("CH%1").arg(i));
      if (e.firstCodes == std::array<int, 4>{}) continue;
      const TCodeLayout at = f.CodeLayout(i);
      for (uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(f.GetAsByte(at.Offset + j * at.Stride), e.firstCodes[j]) << j;
    }
  }
}

// The trigger's crossing, found by walking the trigger channel's volts as the CSV gives them: where
// time 0 comes from the trigger, the rising crossing of the trigger level nearest time 0 lies in the
// sample before it (-1 sample < t <= 0); where it does not, no such crossing lies within a sample of
// time 0 and the load report says that time zero is estimated.
TEST(Ds1000zRealRecordings, TriggerCrossingFallsInTheSampleBeforeTimeZero) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const TZCase& c : kCases) {
    SCOPED_TRACE(c.file);
    TDs1000zFile f;
    f.Open(SharedData(QString::fromLatin1(c.file)));
    ASSERT_TRUE(f.EdgeTrigger());
    ASSERT_NE(f.TriggerChannel(), 0);
    const TChannel ch = f.TriggerChannel();
    const TCodeTableX volts = f.CsvVolts(ch);
    const TCodeLayout at = f.CodeLayout(ch);
    const double period = 1 / f.SampleRate(), level = f.TriggerLevel();
    double nearest = INFINITY;
    for (uint32_t j = 0; j + 1 < f.SampleCount(); ++j) {
      const double a = double(volts[f.GetAsByte(at.Offset + j * at.Stride)]);
      const double b = double(volts[f.GetAsByte(at.Offset + (j + 1) * at.Stride)]);
      if (!(a < level && b >= level)) continue;
      const double t = (j + (level - a) / (b - a) - double(f.TimeCentre())) * period + f.TimeDelayOf();
      if (std::abs(t) < std::abs(nearest)) nearest = t;
    }
    QStringList report;
    {
      TThreadLogSink sink([&report](const QString& line) { report << line; });
      f.WriteLoadReport();
    }
    if (c.fromTrigger) {
      EXPECT_GT(nearest, -period);
      EXPECT_LE(nearest, 1e-6 * period);
      EXPECT_TRUE(report.contains(QStringLiteral("Time zero: at the trigger's crossing")));
    } else {
      EXPECT_FALSE(std::abs(nearest) < period) << nearest;
      EXPECT_TRUE(report.filter(QStringLiteral("Time zero: estimated from the header")).size() == 1);
    }
  }
}

// In the file with channel 2 off, the square wave of channel 3 (two levels, one probe of 1X) lies in
// the second of four lanes and channel 2's lane holds nothing: four lanes run from channel 4 down.
TEST(Ds1000zRealRecordings, FourLanesRunFromChannelFourDown) {
  SKIP_WITHOUT_SHARED_DATA();
  TDs1000zFile f;
  f.Open(SharedData(QStringLiteral("DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm")));
  EXPECT_EQ(f.CodeLayout(4).Offset + 1, f.CodeLayout(3).Offset);
  EXPECT_EQ(f.CodeLayout(1).Offset, f.CodeLayout(4).Offset + 3);
  std::array<int, 256> histogram{};
  const TCodeLayout ch3 = f.CodeLayout(3);
  for (uint32_t j = 0; j < f.SampleCount(); ++j) ++histogram[f.GetAsByte(ch3.Offset + j * ch3.Stride)];
  int levels = 0;
  for (const int n : histogram) levels += n > int(f.SampleCount() / 20);
  EXPECT_EQ(levels, 4);  // two levels, each spread over two neighbouring codes
  for (uint32_t j = 0; j < f.SampleCount(); ++j) ASSERT_EQ(f.GetAsByte(ch3.Offset + 1 + j * 4), 0) << j;
}

// Every channel set: the lanes it takes, and each recorded channel's codes read back whole.
TEST(Ds1000zFile, EveryChannelSetReadsBackItsOwnCodes) {
  TTestDir dir;
  for (int set = 0; set < 16; ++set) {
    SCOPED_TRACE(set);
    TDs1000zFields f;
    std::array<std::vector<uint8_t>, 4> codes;
    const uint32_t depth = 1000 + uint32_t(set);
    for (int i = 0; i < 4; ++i) {
      f.ch[i].enabled = (set >> i) & 1;
      f.ch[i].probe = uint8_t(3 + i);
      for (uint32_t j = 0; j < depth; ++j) codes[i].push_back(uint8_t((j * (i + 3) + 40 * i) % 251));
    }
    TDs1000zFile z;
    z.Open(dir.Write(QStringLiteral("z%1.wfm").arg(set), BuildDs1000z(f, codes, depth)));
    const int n = std::popcount(unsigned(set));
    EXPECT_EQ(z.Lanes(), n == 3 ? 4u : uint32_t(n));
    EXPECT_EQ(z.SampleCount(), n == 0 ? 0u : depth);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(z.Recorded(i), bool((set >> (i - 1)) & 1));
      EXPECT_EQ(z.ProbeFactor(i), ds1000z::kProbeFactors[size_t(2 + i)]);
      if (!z.Recorded(i)) continue;
      const TCodeLayout at = z.CodeLayout(i);
      for (uint32_t j = 0; j < depth; ++j)
        ASSERT_EQ(z.GetAsByte(at.Offset + j * at.Stride), codes[i - 1][j]) << j;
      // The last sample ends inside the file, the tail after it.
      EXPECT_LT(at.Offset + (depth - 1) * at.Stride, z.Size());
    }
  }
}

// The instrument's volts: the code's step on the 1/25-division grid (the family rule) times the scale
// over 25, minus the position, with the probe factor in scale and position; the model's data leaves
// the probe factor out. A unit's own rule replaces the family's for its channel only.
TEST(Ds1000zFile, VoltsOfACodeAreItsStepOfTheGridTimesScaleMinusPosition) {
  TTestDir dir;
  TDs1000zFields f;
  f.ch[1] = {.enabled = true, .probe = 9, .scaleVolts = 2.0f, .posVolts = 0.82f, .inverted = 0};
  f.ch[2] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f, .inverted = 0};
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("v.wfm"), BuildDs1000z(f, {{{}, {1, 2, 3}, {7, 8, 9}, {}}}, 3)));
  // code: the step the family rule gives it (round(1.0889 code - 127.69)).
  const struct {
    int code, step;
  } steps[] = {{0, -128}, {100, -19}, {117, 0}, {118, 1}, {200, 90}, {255, 150}};
  const TCodeTable data = z.CodeData(2);
  const TCodeTableX csv = z.CsvVolts(2);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(ds1000z::StepOfCode({}, s.code), s.step);
    const double expected = s.step * 2.0 / 25 - 0.82;
    EXPECT_NEAR(static_cast<double>(csv[s.code]), expected, 1e-12);
    EXPECT_NEAR((data[s.code] - z.Pos(2)) * z.ProbeFactor(2), expected, 1e-12);
  }
  EXPECT_EQ(z.SampleData(2, 1), data[2]);
  EXPECT_DOUBLE_EQ(z.Pos(2) * 10, 0.82);

  z.SetCalibration(2, {1.1, -127.55}, QStringLiteral("bench"));
  EXPECT_NEAR(static_cast<double>(z.CsvVolts(2)[200]), 92 * 2.0 / 25 - 0.82, 1e-12);  // round(92.45)
  EXPECT_NEAR(static_cast<double>(z.CsvVolts(3)[200]), 90 / 25.0, 1e-12);             // still the family's
}

// Where the record starts in each lane, from the header's mark and the trigger's crossing: a rising
// edge on a recorded channel near the header's start moves the start so that its crossing lies in
// the sample before time 0; any other trigger leaves the header's start (mark + 13) and says so.
TEST(Ds1000zFile, RecordStartsAtTheTriggersCrossingOrTheHeadersMark) {
  struct TCase {
    const char* name;
    uint32_t mark;
    uint8_t kind;
    int triggerChannel;
    int64_t levelNv;
    int64_t offsetPs;  // time offset (the period is 1 ns)
    int edgeAt;        // first sample at the high level, counted from the header's start
    uint32_t start;    // expected
    bool fromTrigger;
  } cases[] = {
      {"edge at time 0 keeps the header's start", 13, 0, 1, 1000000000, 0, 500, 26, true},
      {"edge 5 samples early", 13, 0, 1, 1000000000, 0, 495, 21, true},
      {"edge 7 samples late", 5, 0, 1, 1000000000, 0, 507, 25, true},
      {"time offset moves time 0", 13, 0, 1, 1000000000, 3000, 497, 26, true},
      {"half-sample offset", 13, 0, 1, 1000000000, 1500, 501, 28, true},
      {"not an edge trigger", 13, 1, 1, 1000000000, 0, 495, 26, false},
      {"trigger on a channel not recorded", 13, 0, 4, 1000000000, 0, 495, 26, false},
      {"trigger on no channel", 13, 0, 0, 1000000000, 0, 495, 26, false},
      {"level never crossed", 13, 0, 1, 9000000000, 0, 495, 26, false},
      {"crossing beyond the reach", 13, 0, 1, 1000000000, 0, 450, 26, false},
      {"mark beyond the lane's tail", 4000000000u, 1, 1, 0, 0, 500, 256, false},
  };
  TTestDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDs1000zFields f;
    f.ch[0] = {.enabled = true, .probe = 6, .scaleVolts = 1.0f, .posVolts = 0.0f, .inverted = 0};
    f.ch[1] = f.ch[0];
    f.periodPicoseconds = 1000;
    f.timeOffsetPicoseconds = c.offsetPs;
    f.triggerKind = c.kind;
    f.triggerChannel = c.triggerChannel;
    f.triggerLevelNv = c.levelNv;
    f.recordStartMark = c.mark;
    // Channel 1 low (0 V) then high (2 V) from edgeAt on, as the writer places it from the header's
    // start; channel 2 a steady 1.2 V.
    const uint32_t depth = 1000;
    std::array<std::vector<uint8_t>, 4> codes;
    for (uint32_t j = 0; j < depth; ++j) {
      codes[0].push_back(j < uint32_t(c.edgeAt) ? 117 : 163);
      codes[1].push_back(145);
    }
    TDs1000zFile z;
    z.Open(dir.Write(QStringLiteral("t.wfm"), BuildDs1000z(f, codes, depth)));
    EXPECT_EQ(z.SampleRate(), 1e9);
    EXPECT_EQ(z.RecordStart(), c.start);
    EXPECT_EQ(z.TimeZeroFromTrigger(), c.fromTrigger);
    if (c.mark > 1000) continue;
    // The first high sample is the first at or after time 0.
    if (c.fromTrigger) {
      const TCodeLayout at = z.CodeLayout(1);
      uint32_t firstHigh = 0;
      while (z.GetAsByte(at.Offset + firstHigh * at.Stride) < 140) ++firstHigh;
      const double t = (firstHigh - static_cast<double>(z.TimeCentre())) / z.SampleRate() + z.TimeDelayOf();
      const double before = t - 1 / z.SampleRate();
      EXPECT_GE(t, -1e-15);
      EXPECT_LT(before, 0);
    }
  }
}

// Headers that do not fit their file: each gives a line that says what, and nothing is read
// outside the file.
TEST(Ds1000zFile, HeadersThatDoNotFitTheFileAreRefused) {
  TDs1000zFields f;
  f.ch[0].enabled = f.ch[2].enabled = true;
  const QByteArray good = BuildDs1000z(f, {}, 100);
  auto with = [&](const std::function<void(QByteArray&)>& change) {
    QByteArray b = good;
    change(b);
    return b;
  };
  auto put32 = [](QByteArray& b, int at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto putF = [](QByteArray& b, int at, float v) { std::memcpy(b.data() + at, &v, 4); };
  auto put64 = [](QByteArray& b, int at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
  struct TCase {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"header cut short", good.left(0x100), "it holds only 256 bytes"},
      {"samples cut short", good.left(good.size() - 1), "do not lie in its"},
      {"data length beyond the file", with([&](QByteArray& b) { put32(b, 0x74, 0x00FFFFF0u); }),
       "do not lie in its"},
      {"data length beyond the family's depth", with([&](QByteArray& b) { put32(b, 0x74, 0xFFFFFFF0u); }),
       "its 2147483384 samples per channel are more than the 24000000 the family records"},
      {"data block beyond the file", with([&](QByteArray& b) { put32(b, 0x104, 0x7FFFFF00u); }),
       "do not lie in its"},
      {"offsets that overflow", with([&](QByteArray& b) { put32(b, 0x100, 0xFFFFFFFFu); }),
       "its samples start at the horizontal block's offset"},
      {"data less than its tail", with([&](QByteArray& b) { put32(b, 0x74, 100); }), "do not hold 2 lanes"},
      {"data not whole lanes", with([&](QByteArray& b) { put32(b, 0x74, 512 + 199); }),
       "do not hold 2 lanes"},
      {"zero time scale", with([&](QByteArray& b) { std::memset(b.data() + 0x40, 0, 8); }),
       "time scale is zero"},
      {"rate not a number", with([&](QByteArray& b) { putF(b, 0x78, std::nanf("")); }),
       "sample rate is not a rate"},
      {"negative rate", with([&](QByteArray& b) { putF(b, 0x78, -1.0f); }), "sample rate is not a rate"},
      // Numbers that fit but no instrument shows, on which a picture's arithmetic fails: refused at
      // open, naming the value and its range.
      {"rate of 1e-30 Sa/s (denormal)", with([&](QByteArray& b) { putF(b, 0x78, 1e-39f); }),
       "its sample rate of 1E-030 Sa/s is outside 0.001 to 1000000000000"},
      {"rate of 1e15 Sa/s", with([&](QByteArray& b) { putF(b, 0x78, 1e6f); }),
       "its sample rate of 1E015 Sa/s is outside 0.001 to 1000000000000"},
      {"time scale of 1 ps", with([&](QByteArray& b) { put64(b, 0x40, 1); }),
       "its time scale of 1 ps per division is outside 1000 to 100000000000000"},
      {"scale denormal", with([&](QByteArray& b) { putF(b, 0x7C + 8, 1e-40f); }),
       "channel 1's scale of 1E-040 V per division is outside 1E-006 to 1000000"},
      {"scale infinite", with([&](QByteArray& b) { putF(b, 0x7C + 8, INFINITY); }), "channel 1's scale"},
      {"probe beyond the list", with([&](QByteArray& b) { b[0x7C + 28 * 2 + 4] = 16; }),
       "Unknown attenuation used."},
  };
  TTestDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDs1000zFile z;
    const QString path = dir.Write(QStringLiteral("bad.wfm"), c.bytes);
    ExpectRaises([&] { z.Open(path); }, c.message);
    EXPECT_FALSE(z.Valid());
  }
  // A probe byte beyond the list on a channel not recorded is left alone.
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("ok.wfm"), with([](QByteArray& b) { b[0x7C + 28 * 3 + 4] = 99; })));
  EXPECT_TRUE(z.Valid());
}

// Slow rates (below a megasample per second) are stored as GSa/s whose shortest text carries an
// exponent of its own ("1e-04"): it adds to the giga, 1e-04 GSa/s is 100 kSa/s.
TEST(Ds1000zFile, SlowRatesReadAsTheInstrumentShowsThem) {
  const struct {
    float Gs;
    double Rate;
  } cases[] = {{1.0f, 1e9}, {0.001f, 1e6}, {1e-4f, 1e5}, {2.5e-7f, 250}, {5e-9f, 5}};
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Gs);
    TDs1000zFields f;
    f.ch[0].enabled = true;
    QByteArray b = BuildDs1000z(f, {}, 100);
    std::memcpy(b.data() + 0x78, &c.Gs, 4);
    TDs1000zFile z;
    z.Open(dir.Write(QStringLiteral("rate.wfm"), b));
    EXPECT_EQ(z.SampleRate(), c.Rate);
  }
}

// A depth no instrument of the family records is refused at open, naming both numbers, however many
// bytes the file holds: the files here are sparse (a few kilobytes on disk), as a crafted one is.
TEST(Ds1000zFile, DepthsBeyondTheFamilysMemoryAreRefusedAtOpen) {
  TDs1000zFields f;
  f.ch[1].enabled = true;
  const QByteArray head = BuildDs1000z(f, {}, 100);
  // The samples follow the horizontal block: its offset plus its size.
  uint32_t size = 0, offset = 0;
  std::memcpy(&offset, head.constData() + 0x104, 4);
  std::memcpy(&size, head.constData() + 0x100, 4);
  const uint32_t dataStart = offset + size;
  const struct {
    uint32_t Depth;
    const char* Message;  // nullptr: opened
  } cases[] = {
      {24000000, nullptr},
      {24000001, "its 24000001 samples per channel are more than the 24000000 the family records"},
      {1000000000, "its 1000000000 samples per channel are more than the 24000000 the family records"}};
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Depth);
    QByteArray b = head.left(qsizetype(dataStart));
    const uint32_t length = c.Depth + 512;
    std::memcpy(b.data() + 0x74, &length, 4);
    const QString path = dir.Write(QStringLiteral("deep.wfm"), b);
    ASSERT_TRUE(QFile::resize(path, qint64(dataStart) + length));
    TDs1000zFile z;
    if (c.Message) {
      ExpectRaises([&] { z.Open(path); }, c.Message);
      EXPECT_FALSE(z.Valid());
    } else {
      z.Open(path);
      EXPECT_TRUE(z.Valid());
      EXPECT_EQ(z.SampleCount(), c.Depth);
    }
  }
}

}  // namespace
