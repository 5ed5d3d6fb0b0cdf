// The measurements of generated waves whose frequency, amplitude, level and duty are known, read
// through the header fields that change a sample's voltage (probe factor, inversion, a scale that
// differs from the original scale, the original position).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "measure/MeasureText.h"
#include "measure/Measurements.h"
#include "measure/Voltage.h"
#include "platform/Format.h"
#include "support/SeparatorScope.h"
#include "testkit/Codes16Recording.h"
#include "testkit/CodesRecording.h"
#include "testkit/DeltaRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/Ds1000zFile.h"
#include "wfm/RigolWFMFile.h"
#include "wfm/WfmTestHelpers.h"

namespace {

enum class TShape { Sine, Square, Ramp, Flat };

struct TWave {
  TShape shape = TShape::Sine;
  uint32_t n = 10000;
  double cycles = 10;
  double amp = 80;     // codes
  double dc = 0;       // codes above code 125
  double duty = 0.5;   // of a square: the share of each period at the high level
  double noise = 0;    // codes, uniform in [-noise, noise]
  double phase = 0.1;  // of a period, at sample 0
};

// A reproducible uniform value in [-1, 1].
double NoiseAt(uint32_t j) {
  uint32_t x = j * 2654435761u + 12345u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return (x & 0xFFFFFF) / double(0x800000) - 1.0;
}

// Sample codes: a higher level is a lower code, as the instrument stores them.
std::vector<uint8_t> Codes(const TWave& w) {
  std::vector<uint8_t> codes(w.n);
  for (uint32_t j = 0; j < w.n; ++j) {
    const double x = w.cycles * j / w.n + w.phase;
    double level = w.dc;
    switch (w.shape) {
      case TShape::Sine:
        level += w.amp * std::sin(2 * std::numbers::pi * x);
        break;
      case TShape::Square:
        // In sample units, where the edges fall on exact values.
        level += std::fmod(w.cycles * j + w.phase * w.n, double(w.n)) < w.duty * w.n ? w.amp : -w.amp;
        break;
      case TShape::Ramp:
        level += std::clamp(double(j) - w.n / 2.0, -w.amp, w.amp);
        break;
      case TShape::Flat:
        break;
    }
    level += w.noise * NoiseAt(j);
    codes[j] = uint8_t(std::clamp(std::lround(125 - level), 0L, 255L));
  }
  return codes;
}

struct TChannelSetup {
  uint8_t inverted = 0;
  uint16_t attenuation = 0x3F80;  // 1X
  int factor = 1;
  uint32_t scaleMicroVolts = 1000000;
  int64_t scaleOrigMicroVolts = -1;
  int16_t posOrig = 0;  // 1/25 division
};

// The voltage of a code written out from the definition, independent of the code under test.
double ExpectedVolts(uint8_t code, const TChannelSetup& s) {
  const double scale = s.scaleMicroVolts * 1e-6;
  const double scaleOrig = (s.scaleOrigMicroVolts < 0 ? s.scaleMicroVolts : s.scaleOrigMicroVolts) * 1e-6;
  const double data = (125 - code) / 25.0 * scale;
  const double posOrig = s.posOrig / 25.0 * scale;
  const double v = s.factor * (data - posOrig) * scaleOrig / scale;
  return s.inverted ? -v : v;
}

std::unique_ptr<TRigolWFMFile> Recording(const TTestDir& dir, const std::vector<uint8_t>& codes,
                                         const TChannelSetup& s, float fs = 1e6f) {
  TWfmFields f;
  f.noDatapoints = uint32_t(codes.size());
  f.samplingFrequency = fs;
  f.ch1.inverted = s.inverted;
  f.ch1.attenuation = s.attenuation;
  f.ch1.scaleMicroVolts = s.scaleMicroVolts;
  f.ch1.scaleOrigMicroVolts = s.scaleOrigMicroVolts;
  f.ch1.posOrig = s.posOrig;
  return OpenBytes(dir, QStringLiteral("m.wfm"), BuildWfm(f, codes, {}));
}

struct TWaveCase {
  const char* name;
  TWave wave;
  TChannelSetup setup;
  double freqTolerance;  // relative
  double expectedDuty;
  // A sine spends about 1 / (pi x amplitude) of its samples on the middle code, which is not above
  // the middle level; the 15 header samples left out of a record of n shift it by up to 15 / n.
  double dutyTolerance;
};

const TChannelSetup k1X{};
const TChannelSetup kInverted{.inverted = 1};
const TChannelSetup k10X{.attenuation = 0x4120, .factor = 10, .scaleMicroVolts = 200000};
const TChannelSetup kRescaled{.scaleMicroVolts = 500000, .scaleOrigMicroVolts = 2000000, .posOrig = 10};

TEST(Measurements, GeneratedWaves) {
  const TWaveCase cases[] = {
      {"sine, 3 periods", {TShape::Sine, 30000, 3, 80}, k1X, 1e-4, 0.5, 0.004},
      {"sine, 10 periods", {TShape::Sine, 10000, 10, 80}, k1X, 1e-4, 0.5, 0.002},
      {"sine, 2000 periods", {TShape::Sine, 1048576, 2000, 100}, k1X, 1e-4, 0.5, 0.002},
      {"sine with noise", {TShape::Sine, 100000, 20, 80, 0, 0.5, 4}, k1X, 2e-3, 0.5, 0.01},
      {"sine on a DC level", {TShape::Sine, 10000, 10, 40, 60}, k1X, 1e-4, 0.5, 0.008},
      {"sine, 10X probe", {TShape::Sine, 10000, 10, 80}, k10X, 1e-4, 0.5, 0.002},
      {"sine, scale differs from original", {TShape::Sine, 10000, 10, 80}, kRescaled, 1e-4, 0.5, 0.002},
      {"square, duty 50 %", {TShape::Square, 10000, 10, 60}, k1X, 1e-6, 0.5, 0.002},
      {"square, duty 30 %", {TShape::Square, 10000, 10, 60, 0, 0.3}, k1X, 1e-6, 0.3, 0.002},
      {"square, duty 30 %, inverted", {TShape::Square, 10000, 10, 60, 0, 0.3}, kInverted, 1e-6, 0.7, 0.002},
      {"square, 4000 periods", {TShape::Square, 1048576, 4000, 60, 0, 0.25}, k1X, 1e-5, 0.25, 0.001},
      {"square, noise, DC, 10X", {TShape::Square, 50000, 25, 50, -30, 0.6, 3}, k10X, 1e-3, 0.6, 0.002},
  };
  for (const TWaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    const std::vector<uint8_t> codes = Codes(c.wave);
    const auto recording = Recording(dir, codes, c.setup);
    const TMeasurements m = MeasureChannel(*recording, 1, {0, c.wave.n});
    EXPECT_EQ(m.Range, (TSampleRange{15, c.wave.n}));

    // Histogram values against a plain loop over the samples.
    double lo = INFINITY, hi = -INFINITY;
    long double sum = 0, sumSq = 0;
    for (uint32_t j = 15; j < c.wave.n; ++j) {
      const double v = ExpectedVolts(codes[j], c.setup);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      sumSq += static_cast<long double>(v) * v;
    }
    const double count = c.wave.n - 15;
    const double mean = double(sum / count), rms = double(std::sqrt(sumSq / count));
    const double ac = std::sqrt(std::max(0.0, double(sumSq / count) - mean * mean));
    const double vTol = 1e-9 * std::max(1.0, std::fabs(hi - lo));
    ASSERT_TRUE(m.Minimum && m.Maximum && m.PeakToPeak && m.Mean && m.Rms && m.AcRms);
    EXPECT_NEAR(*m.Minimum, lo, vTol);
    EXPECT_NEAR(*m.Maximum, hi, vTol);
    EXPECT_NEAR(*m.PeakToPeak, hi - lo, vTol);
    EXPECT_NEAR(*m.Mean, mean, vTol);
    EXPECT_NEAR(*m.Rms, rms, vTol);
    EXPECT_NEAR(*m.AcRms, ac, 1e-6 * (hi - lo));

    // The amplitude the wave was made with, in volts (a code is a 25th of a division).
    const double perCode =
        c.setup.factor * c.setup.scaleMicroVolts * 1e-6 / 25 *
        (c.setup.scaleOrigMicroVolts < 0 ? 1.0
                                         : c.setup.scaleOrigMicroVolts / double(c.setup.scaleMicroVolts));
    EXPECT_NEAR(*m.PeakToPeak, 2 * c.wave.amp * perCode, (2 * c.wave.noise + 1) * perCode);

    const double f = c.wave.cycles * 1e6 / c.wave.n;
    ASSERT_TRUE(m.Frequency && m.Period);
    EXPECT_NEAR(*m.Frequency, f, f * c.freqTolerance);
    EXPECT_DOUBLE_EQ(*m.Period * *m.Frequency, 1.0);
    ASSERT_TRUE(m.DutyCycle);
    EXPECT_NEAR(*m.DutyCycle, c.expectedDuty, c.dutyTolerance);

    ASSERT_TRUE(m.RiseTime);
    if (c.wave.shape == TShape::Sine && c.wave.noise == 0) {
      // From sin = -0.8 to sin = +0.8.
      const double rise = 2 * std::asin(0.8) / (2 * std::numbers::pi * f);
      EXPECT_NEAR(*m.RiseTime, rise, rise * 0.02);
    } else if (c.wave.shape == TShape::Square) {
      EXPECT_GT(*m.RiseTime, 0);
      EXPECT_LE(*m.RiseTime, 1e-6);  // one sample step
    }
  }
}

TEST(Measurements, RiseTimeOfALinearEdge) {
  // A ramp of one code per sample from -75 to +75: 10 % to 90 % is 120 samples exactly.
  struct {
    float fs;
    double expected;
  } const cases[] = {{1e6f, 120e-6}, {2.5e6f, 48e-6}, {1e8f, 1.2e-6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fs);
    TTestDir dir;
    const auto recording = Recording(dir, Codes({TShape::Ramp, 1000, 0, 75}), k1X, c.fs);
    const TMeasurements m = MeasureChannel(*recording, 1, {0, 1000});
    ASSERT_TRUE(m.RiseTime);
    EXPECT_NEAR(*m.RiseTime, c.expected, c.expected * 1e-12);
    EXPECT_FALSE(m.Frequency);  // a single edge: one crossing at most
    EXPECT_FALSE(m.Period);
    EXPECT_NEAR(*m.DutyCycle, 0.5, 0.01);
  }
}

TEST(Measurements, FrequencyMatchesTheCrossingsTakenOneByOne) {
  // Crossings dense enough to fall on every position in a block of codes, ranges that start and
  // end anywhere, and rises through the middle level long before the count (more than a piece of
  // the walk): the walk must find the same crossings as the definition.
  struct {
    const char* name;
    TWave wave;
    TChannelSetup setup;
    TSampleRange range;
    uint32_t cuts = 70;  // ranges measured, each one sample shorter than the one before
  } const cases[] = {
      {"white noise", {TShape::Flat, 20000, 0, 0, 0, 0.5, 60}, k1X, {0, 20000}, 400},
      {"white noise, odd range", {TShape::Flat, 20000, 0, 0, 0, 0.5, 60}, k1X, {77, 12345}, 400},
      {"white noise, inverted", {TShape::Flat, 20000, 0, 0, 0, 0.5, 60}, kInverted, {16, 19999}, 400},
      {"white noise, 10X", {TShape::Flat, 20000, 0, 0, 0, 0.5, 60}, k10X, {0, 8256}, 400},
      {"square of 64 samples", {TShape::Square, 16384, 256, 60}, k1X, {0, 16384}},
      {"square of 63 samples", {TShape::Square, 16128, 256, 60, 0, 0.5, 0, 0.37}, k1X, {15, 16001}},
      {"square of 65 samples, inverted",
       {TShape::Square, 16640, 256, 60, 0, 0.5, 0, 0.2},
       kInverted,
       {40, 16641}},
      {"square of 7 samples with noise", {TShape::Square, 14000, 2000, 50, 0, 0.5, 20}, k1X, {100, 13999}},
      {"slow sine", {TShape::Sine, 1000000, 5, 80}, k1X, {0, 1000000}, 8},
      {"slow sine, inverted", {TShape::Sine, 1000000, 5, 80}, kInverted, {4111, 987654}, 8},
      {"sine with noise, odd range", {TShape::Sine, 100000, 37, 80, 10, 0.5, 30}, kRescaled, {1000, 98765}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    const std::vector<uint8_t> codes = Codes(c.wave);
    const auto recording = Recording(dir, codes, c.setup);
    const TChannelVoltage voltage(*recording, 1);
    const std::array<double, 256>& volts = voltage.CodeVoltages();
    // Only the first and the last crossing reach the frequency: ranges that end one sample
    // apart put the last one at every position in a block, and in noise, where some rise lies
    // on every position, a rise just at the start of a block.
    for (uint32_t cut = 0; cut < c.cuts; ++cut) {
      SCOPED_TRACE(cut);
      const TMeasurements m = MeasureChannel(*recording, 1, {c.range.First, c.range.Last - cut});
      const TRisingCrossings x = RisingCrossingsByDefinition(codes.data(), volts, m.Range);
      ASSERT_GE(x.Count, 3u);  // the case is one that has a frequency
      ASSERT_TRUE(m.Frequency);
      const double f = double((x.Count - 1) * 1e6L / (x.Last - x.First));
      EXPECT_NEAR(*m.Frequency, f, f * 1e-12);
    }
  }
}

TEST(Measurements, RiseTimeMatchesTheEdgeTakenOneByOne) {
  // Edges that start and end at every position in a block of codes (the range's start moves one
  // sample at a time), edges more than a piece of the walk into the range, edges in noise and
  // edges of a single step.
  struct {
    const char* name;
    TWave wave;
    TChannelSetup setup;
    TSampleRange range;
  } const cases[] = {
      {"slow sine, edge beyond the first piece",
       {TShape::Sine, 200000, 3, 80, 0, 0.5, 0, 0.3},
       k1X,
       {0, 200000}},
      {"slow sine, inverted", {TShape::Sine, 200000, 3, 80, 0, 0.5, 0, 0.1}, kInverted, {16, 199000}},
      {"sine of 200 samples", {TShape::Sine, 20000, 100, 80, 0, 0.5, 0, 0.6}, k10X, {0, 20000}},
      {"sine with noise", {TShape::Sine, 100000, 37, 80, 10, 0.5, 30}, kRescaled, {1000, 98765}},
      {"square of 64 samples", {TShape::Square, 16384, 256, 60}, k1X, {0, 16384}},
      {"square of 7 samples with noise", {TShape::Square, 14000, 2000, 50, 0, 0.5, 20}, k1X, {100, 13999}},
      {"white noise", {TShape::Flat, 20000, 0, 0, 0, 0.5, 60}, k1X, {0, 20000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    const std::vector<uint8_t> codes = Codes(c.wave);
    const auto recording = Recording(dir, codes, c.setup);
    const TChannelVoltage voltage(*recording, 1);
    for (uint32_t shift = 0; shift < 70; ++shift) {
      SCOPED_TRACE(shift);
      const TMeasurements m = MeasureChannel(*recording, 1, {c.range.First + shift, c.range.Last});
      const TRisingEdge edge = FirstRisingEdgeByDefinition(codes.data(), voltage.CodeVoltages(), m.Range);
      ASSERT_TRUE(edge.Found);  // the case is one that has an edge
      ASSERT_TRUE(m.RiseTime);
      EXPECT_EQ(*m.RiseTime, TSampleClock(*recording).Duration(edge.To - edge.From));
    }
  }
}

// Channels interleaved in lanes are measured together, from one gathering of their bytes: every
// value as each channel measured alone gives it, for every channel set and ranges of any start and
// length (a square, noise, a sine and a slow sine, so that every walk counts crossings and edges).
TEST(Measurements, ChannelsSharingLanesMeasureAsEachAlone) {
  const uint32_t depth = 20011;
  std::array<std::vector<uint8_t>, 4> codes = {Codes({TShape::Square, depth, 40, 60, 0, 0.3, 5}),
                                               Codes({TShape::Flat, depth, 0, 0, 0, 0.5, 50}),
                                               Codes({TShape::Sine, depth, 7, 80, 10, 0.5, 20}),
                                               Codes({TShape::Sine, depth, 5.3, 90, 0, 0.5, 0, 0.4})};
  TTestDir dir;
  for (unsigned set = 1; set < 16; ++set) {
    SCOPED_TRACE(set);
    TDs1000zFields f;
    f.sampleRateGs = 0.25f;
    for (int i = 0; i < 4; ++i) {
      f.ch[i].enabled = (set >> i) & 1;
      f.ch[i].scaleVolts = 0.5f + float(i);
      f.ch[i].inverted = uint8_t(i == 1);
    }
    TDs1000zFile z;
    z.Open(dir.Write(QStringLiteral("lanes%1.wfm").arg(set), BuildDs1000z(f, codes, depth)));
    for (const TSampleRange range : {TSampleRange{0, depth}, TSampleRange{4097, 13333}, TSampleRange{7, 8}}) {
      SCOPED_TRACE(::testing::Message() << range.First << ".." << range.Last);
      const std::vector<TMeasurements> all = MeasureRecording(z, range);
      ASSERT_EQ(all.size(), size_t(std::popcount(set)));
      for (const TMeasurements& m : all) {
        SCOPED_TRACE(m.Channel);
        const TMeasurements alone = MeasureChannel(z, m.Channel, range);
        EXPECT_EQ(m.Range, alone.Range);
        EXPECT_EQ(m.Minimum, alone.Minimum);
        EXPECT_EQ(m.Maximum, alone.Maximum);
        EXPECT_EQ(m.PeakToPeak, alone.PeakToPeak);
        EXPECT_EQ(m.Mean, alone.Mean);
        EXPECT_EQ(m.Rms, alone.Rms);
        EXPECT_EQ(m.AcRms, alone.AcRms);
        EXPECT_EQ(m.Frequency, alone.Frequency);
        EXPECT_EQ(m.Period, alone.Period);
        EXPECT_EQ(m.DutyCycle, alone.DutyCycle);
        EXPECT_EQ(m.RiseTime, alone.RiseTime);
        if (range.Count() > 1000) {
          EXPECT_TRUE(m.Frequency && m.RiseTime);
        }
      }
    }
  }
}

// More than four analog channels: every recorded one is measured, in order, each as it measures
// alone, whether the eight lie in lanes of one block (stride 8, a word of lanes), in runs of their own,
// or six share lanes beside two unrecorded.
TEST(Measurements, EveryChannelOfEightMeasuresAsEachAlone) {
  const uint32_t depth = 12007;
  const std::array<std::vector<uint8_t>, 4> shapes = {
      Codes({TShape::Square, depth, 40, 60, 0, 0.3, 5}), Codes({TShape::Sine, depth, 7, 80, 10, 0.5, 20}),
      Codes({TShape::Flat, depth, 0, 0, 0, 0.5, 50}), Codes({TShape::Sine, depth, 5.3, 90, 0, 0.5, 0, 0.4})};
  const struct {
    const char* name;
    unsigned recorded;
    uint32_t lanes;
  } cases[] = {{"eight in eight lanes", 0xFF, 8}, {"eight in runs", 0xFF, 1}, {"six in six lanes", 0xDB, 6}};
  TTestDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCodesSetup s;
    s.Channels = 8;
    s.Samples = depth;
    s.Lanes = c.lanes;
    s.SampleRate = 2.5e8;
    for (size_t i = 0; i < 8; ++i) {
      s.Recorded[i] = (c.recorded >> i) & 1;
      s.Scale[i] = 0.2 * double(i + 1);
    }
    const QString path = dir.Path(QStringLiteral("codes.bin"));
    WriteCodesFile(path, s, [&](int ch, uint32_t j) {
      return shapes[size_t(ch - 1) % 4][(j + 97u * uint32_t(ch)) % depth];
    });
    const TCodesRecording rec(path, s);
    for (const TSampleRange range : {TSampleRange{0, depth}, TSampleRange{4097, 9333}}) {
      const std::vector<TMeasurements> all = MeasureRecording(rec, range);
      ASSERT_EQ(all.size(), size_t(std::popcount(c.recorded)));
      int previous = 0;
      for (const TMeasurements& m : all) {
        SCOPED_TRACE(m.Channel);
        EXPECT_GT(int(m.Channel), previous);
        EXPECT_TRUE(s.Recorded[size_t(m.Channel - 1)]);
        previous = m.Channel;
        const TMeasurements alone = MeasureChannel(rec, m.Channel, range);
        EXPECT_EQ(m.Range, alone.Range);
        EXPECT_EQ(m.Minimum, alone.Minimum);
        EXPECT_EQ(m.Maximum, alone.Maximum);
        EXPECT_EQ(m.Mean, alone.Mean);
        EXPECT_EQ(m.Rms, alone.Rms);
        EXPECT_EQ(m.Frequency, alone.Frequency);
        EXPECT_EQ(m.DutyCycle, alone.DutyCycle);
        EXPECT_EQ(m.RiseTime, alone.RiseTime);
        // Each channel's own samples at its own scale: the extremes are those of its volts one by one.
        double lo = INFINITY, hi = -INFINITY;
        for (uint32_t j = range.First; j < range.Last; ++j) {
          lo = std::min(lo, SampleVoltage(rec, m.Channel, j));
          hi = std::max(hi, SampleVoltage(rec, m.Channel, j));
        }
        EXPECT_EQ(m.Minimum, std::optional<double>(lo));
        EXPECT_EQ(m.Maximum, std::optional<double>(hi));
      }
    }
  }
}

TEST(Measurements, ValuesThatCannotBeHad) {
  struct {
    const char* name;
    TWave wave;
    TSampleRange range;
    TSampleRange measured;
    bool hasSamples, hasFrequency, hasRise;
  } const cases[] = {
      {"one and a half periods: one crossing",
       {TShape::Sine, 3000, 1.5, 80, 0, 0.5, 0, 0.0},
       {0, 3000},
       {15, 3000},
       true,
       false,
       true},
      {"flat line", {TShape::Flat, 1000}, {0, 1000}, {15, 1000}, true, false, false},
      {"one sample", {TShape::Sine, 1000, 10, 80}, {500, 501}, {500, 501}, true, false, false},
      {"only header samples", {TShape::Sine, 1000, 10, 80}, {0, 15}, {15, 15}, false, false, false},
      {"header samples left out", {TShape::Sine, 1000, 10, 80}, {3, 40}, {15, 40}, true, false, false},
      {"beyond the record", {TShape::Sine, 1000, 10, 80}, {800, 5000}, {800, 1000}, true, true, true},
      {"empty range", {TShape::Sine, 1000, 10, 80}, {600, 600}, {600, 600}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    const std::vector<uint8_t> codes = Codes(c.wave);
    const auto recording = Recording(dir, codes, k1X);
    const TMeasurements m = MeasureChannel(*recording, 1, c.range);
    EXPECT_EQ(m.Range, c.measured);
    EXPECT_EQ(m.Minimum.has_value(), c.hasSamples);
    EXPECT_EQ(m.Mean.has_value(), c.hasSamples);
    EXPECT_EQ(m.DutyCycle.has_value(), c.hasSamples);
    EXPECT_EQ(m.Frequency.has_value(), c.hasFrequency);
    EXPECT_EQ(m.Period.has_value(), c.hasFrequency);
    EXPECT_EQ(m.RiseTime.has_value(), c.hasRise);
    if (c.measured.Count() == 1) {
      const double v = ExpectedVolts(codes[c.measured.First], k1X);
      EXPECT_DOUBLE_EQ(*m.Minimum, v);
      EXPECT_DOUBLE_EQ(*m.Maximum, v);
      EXPECT_EQ(*m.PeakToPeak, 0);
      EXPECT_DOUBLE_EQ(*m.Rms, std::fabs(v));
      EXPECT_EQ(*m.AcRms, 0);
      EXPECT_EQ(*m.DutyCycle, 0);
    }
  }
}

TEST(Measurements, EveryRecordedChannelInOrder) {
  TWfmFields f;
  f.noDatapoints = 2000;
  f.ch2.written = 1;
  f.ch2.inverted = 1;
  TTestDir dir;
  const auto recording =
      OpenBytes(dir, QStringLiteral("two.wfm"),
                BuildWfm(f, Codes({TShape::Sine, 2000, 10, 80}), Codes({TShape::Square, 2000, 5, 40})));
  const std::vector<TMeasurements> all = MeasureRecording(*recording, {0, 2000});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Channel, 1);
  EXPECT_EQ(all[1].Channel, 2);
  EXPECT_NEAR(*all[0].Frequency, 5000, 1);
  EXPECT_NEAR(*all[1].Frequency, 2500, 1);
  // Channel 2's samples are its own, not channel 1's.
  EXPECT_NEAR(*all[1].PeakToPeak, 80 * 0.04, 1e-9);
}

TEST(Measurements, SamplesTheFileDoesNotHoldRaise) {
  TWfmFields f;
  f.noDatapoints = 1000;
  QByteArray bytes = BuildWfm(f, Codes({TShape::Sine, 1000, 10, 80}), {});
  bytes.chop(100);
  TTestDir dir;
  const auto recording = OpenBytes(dir, QStringLiteral("short.wfm"), bytes);
  // Sample 900 is the first the file lacks: 272 + 900 is where the reader's error points.
  ExpectRaises([&] { (void)MeasureChannel(*recording, 1, {0, 1000}); }, "1 byte at offset 1172");
  // The samples it holds measure.
  EXPECT_TRUE(MeasureChannel(*recording, 1, {0, 900}).Minimum);
}

TEST(Measurements, VoltageOfASample) {
  struct {
    const char* name;
    TChannelSetup setup;
    uint8_t code;
  } const cases[] = {
      {"1X", k1X, 100},
      {"10X", k10X, 100},
      {"inverted", kInverted, 100},
      {"rescaled, original position", kRescaled, 30},
      {"lowest code", k10X, 0},
      {"highest code", kRescaled, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    const auto recording = Recording(dir, std::vector<uint8_t>(100, c.code), c.setup);
    EXPECT_NEAR(SampleVoltage(*recording, 1, 50), ExpectedVolts(c.code, c.setup), 1e-12);
    EXPECT_EQ(SampleVoltage(*recording, 1, 50), TChannelVoltage(*recording, 1).CodeVoltages()[c.code]);
  }
}

TEST(MeasureText, EngineeringValues) {
  TSeparatorScope point(QLatin1Char('.'));
  struct {
    std::optional<double> value;
    const char* unit;
    const char* expected;
  } const cases[] = {
      {1234.4, "Hz", "1.234 kHz"}, {-3.04, "V", "\u22123.04 V"},   {200e-9, "s", "200 ns"},
      {0.0, "V", "0 V"},           {999.96, "V", "1 kV"},  // rounding carries into the next prefix
      {999.94, "V", "999.9 V"},    {1e-6, "s", "1 \u00b5s"},       {0.0125, "s", "12.5 ms"},
      {5e9, "Hz", "5 GHz"},        {std::nullopt, "Hz", "\u2014"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(EngValue(c.value, QString::fromUtf8(c.unit)), QString::fromUtf8(c.expected));
  }
  TSeparatorScope comma(QLatin1Char(','));
  EXPECT_EQ(EngValue(1.5, QStringLiteral("V")), QStringLiteral("1,5 V"));  // people read the locale's
}

// A constant line measures an AC RMS of a few 1e-20 V in double arithmetic: that is not signal.
TEST(MeasureText, VoltsBelowAThousandthOfACodeStepAreZero) {
  TTestDir dir;
  int noisy = 0;  // cases whose sums leave a rounding error: the rule must hide it
  for (const TChannelSetup& setup : {k1X, k10X, kRescaled}) {
    for (const uint8_t code : {uint8_t(37), uint8_t(125), uint8_t(201), uint8_t(3)}) {
      SCOPED_TRACE(testing::Message() << "code " << int(code));
      const auto recording = Recording(dir, std::vector<uint8_t>(4000, code), setup);
      const TMeasurements m = MeasureChannel(*recording, 1, {0, 4000});
      if (m.AcRms && *m.AcRms != 0) ++noisy;
      const QString report = MeasureReport(*recording);
      EXPECT_TRUE(report.contains(QStringLiteral("\nch1.ac_rms_v=0\n"))) << report.toStdString();
      EXPECT_TRUE(report.contains(QStringLiteral("\nch1.peak_to_peak_v=0\n")));
      const double v = TChannelVoltage(*recording, 1).CodeVoltages()[code];
      EXPECT_TRUE(report.contains(QStringLiteral("\nch1.mean_v=%1\n").arg(FloatToStrPlain(v))));
    }
  }
  EXPECT_GT(noisy, 0) << "no case shows the rounding the rule is for";
}

TEST(MeasureText, ReportLines) {
  TSeparatorScope comma(QLatin1Char(','));  // must not reach the report
  TTestDir dir;
  // A square of 10 periods in 1000 samples at 1 MSa/s: 10 kHz.
  const auto recording = Recording(dir, Codes({TShape::Square, 1000, 10, 50, 0, 0.5, 0, 0.0}), k1X);
  const QString report = MeasureReport(*recording);
  const QStringList lines = report.split(QLatin1Char('\n'));
  const QStringList expected = {
      QStringLiteral("samples=985"),     QStringLiteral("from_s=-0.000485"),
      QStringLiteral("to_s=0.000499"),   QStringLiteral("ch1.minimum_v=-2"),
      QStringLiteral("ch1.maximum_v=2"), QStringLiteral("ch1.peak_to_peak_v=4"),
  };
  for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(lines.value(k), expected[k]);
  EXPECT_TRUE(report.contains(QStringLiteral("\nch1.frequency_hz=10000\n"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("\nch1.period_s=0.0001\n")));
  EXPECT_TRUE(report.contains(QStringLiteral("\nch1.duty_cycle=")));
  EXPECT_TRUE(report.contains(QStringLiteral("\nch1.rise_time_s=")));
  EXPECT_FALSE(report.contains(QLatin1Char(',')));
  EXPECT_TRUE(report.endsWith(QLatin1Char('\n')));
  EXPECT_EQ(lines.size(), 3 + 10 + 1);  // three range lines, ten per channel, the final newline

  // Time bounds: the samples from -100 µs to +100 µs.
  const QString part = MeasureReport(*recording, {-100e-6, 100e-6});
  EXPECT_TRUE(part.startsWith(QStringLiteral("samples=201\nfrom_s=-0.0001\nto_s=0.0001\n")))
      << part.toStdString();
  // Bounds that miss the record: no samples, every value NAN.
  const QString none = MeasureReport(*recording, {1, 2});
  EXPECT_TRUE(none.startsWith(QStringLiteral("samples=0\nfrom_s=NAN\nto_s=NAN\n")));
  EXPECT_TRUE(none.contains(QStringLiteral("\nch1.mean_v=NAN\n")));
  // Only one bound.
  EXPECT_TRUE(MeasureReport(*recording, {0.0, std::nullopt}).startsWith(QStringLiteral("samples=500\n")));
  EXPECT_TRUE(MeasureReport(*recording, {std::nullopt, 0.0}).startsWith(QStringLiteral("samples=486\n")));
}

}  // namespace

namespace {

// A real recording: channel 2 holds the instrument's 1 kHz calibration square.
TEST(Measurements, RealCalibrationSquare) {
  const QString path = SharedData(QStringLiteral("DS1000E-A.wfm"));
  if (!QFile::exists(path)) GTEST_SKIP() << "no real recordings at " << path.toStdString();
  TRigolWFMFile recording;
  recording.Open(path);
  const TMeasurements m = MeasureChannel(recording, 2, {0, recording.NoDatapoints()});
  EXPECT_NEAR(*m.Frequency, 1000, 1e-6);
  EXPECT_NEAR(*m.Period, 0.001, 1e-12);
  EXPECT_NEAR(*m.DutyCycle, 0.5, 0.01);
  EXPECT_NEAR(*m.PeakToPeak, 3.24, 1e-12);
  const QString report = MeasureReport(recording);
  EXPECT_TRUE(report.contains(QStringLiteral("\nch2.frequency_hz=1000\n"))) << report.toStdString();
}

// 16-bit codes measured from pieces in memory against a plain reference over the same codes: the
// extremes and the duty cycle sample by sample, the sums over a count of each code kept in an
// ordered map, the crossings and the edge by their definitions. Every value must be the same.
struct TCodes16Case {
  const char* name;
  std::vector<uint16_t> (*make)(uint32_t n, std::mt19937& rng);
  double zero, voltsPerCode;
};

std::vector<uint16_t> Sine16(uint32_t n, std::mt19937& rng) {
  std::vector<uint16_t> v(n);
  for (uint32_t j = 0; j < n; ++j)
    v[j] =
        uint16_t(std::lround(2048 + 1800 * std::sin(2 * std::numbers::pi * j / 997.0)) + int(rng() % 5) - 2);
  return v;
}
std::vector<uint16_t> Square16(uint32_t n, std::mt19937& rng) {
  std::vector<uint16_t> v(n);
  for (uint32_t j = 0; j < n; ++j) v[j] = uint16_t((j % 63 < 25 ? 3500 : 500) + int(rng() % 7) - 3);
  return v;
}
std::vector<uint16_t> Noise16(uint32_t n, std::mt19937& rng) {
  std::vector<uint16_t> v(n);
  for (auto& c : v) c = uint16_t(rng() % 4096);
  return v;
}
std::vector<uint16_t> Constant16(uint32_t n, std::mt19937&) {
  return std::vector<uint16_t>(n, 1234);
}
std::vector<uint16_t> Sawtooth16(uint32_t n, std::mt19937&) {  // a ramp through all 4096 levels, again
  std::vector<uint16_t> v(n);
  for (uint32_t j = 0; j < n; ++j) v[j] = uint16_t(j % 4096);
  return v;
}
std::vector<uint16_t> Triangle16(uint32_t n, std::mt19937&) {  // up and down across 4096 levels
  std::vector<uint16_t> v(n);
  for (uint32_t j = 0; j < n; ++j) v[j] = uint16_t(j % 8190 < 4095 ? j % 8190 : 8190 - j % 8190);
  return v;
}
std::vector<uint16_t> FullRange16(uint32_t n, std::mt19937& rng) {  // every bit, 0 and 0xFFFF too
  std::vector<uint16_t> v(n);
  for (auto& c : v) c = uint16_t(rng());
  v[n / 3] = 0;
  v[n / 2] = 0xFFFF;
  return v;
}

void PrintTo(const TCodes16Case& c, std::ostream* os) {
  *os << c.name;
}

// What a plain reference over the volts of codes[r] gives, against m: the extremes and the duty
// cycle sample by sample, the sums over a count of each code kept in an ordered map, the crossings
// and the edge by their definitions. Every value must be the same.
template <class T, class TVolts>
void ExpectPlainReference(const TMeasurements& m, const T* codes, const TVolts& volts, TSampleRange r,
                          const TSampleClock& clock) {
  double lo = INFINITY, hi = -INFINITY;
  std::map<T, uint64_t> count;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    lo = std::min(lo, volts[codes[j]]);
    hi = std::max(hi, volts[codes[j]]);
    ++count[codes[j]];
  }
  const long double total = r.Count();
  long double sum = 0, sumSq = 0;
  for (const auto& [code, k] : count) {
    sum += k * static_cast<long double>(volts[code]);
    sumSq += k * static_cast<long double>(volts[code]) * volts[code];
  }
  const long double mean = sum / total;
  long double dev = 0;
  for (const auto& [code, k] : count) dev += k * (volts[code] - mean) * (volts[code] - mean);
  const double mid = double((static_cast<long double>(hi) + lo) / 2);
  uint64_t above = 0;
  for (uint32_t j = r.First; j < r.Last; ++j) above += volts[codes[j]] > mid;
  EXPECT_EQ(m.Minimum, lo);
  EXPECT_EQ(m.Maximum, hi);
  EXPECT_EQ(m.PeakToPeak, double(static_cast<long double>(hi) - lo));
  EXPECT_EQ(m.Mean, double(mean));
  EXPECT_EQ(m.Rms, double(std::sqrt(sumSq / total)));
  EXPECT_EQ(m.AcRms, double(std::sqrt(dev / total)));
  EXPECT_EQ(m.DutyCycle, double(above / total));

  const TRisingCrossings x = RisingCrossingsByDefinition(codes, volts, r);
  ASSERT_EQ(bool(m.Frequency), x.Count >= 2);
  ASSERT_EQ(bool(m.Period), x.Count >= 2);
  if (x.Count >= 2) {
    const long double perPeriod = (x.Last - x.First) / (x.Count - 1);
    EXPECT_EQ(*m.Period, clock.Duration(perPeriod));
    EXPECT_EQ(*m.Frequency, double(static_cast<long double>(clock.SamplingFrequency()) / perPeriod));
  }
  const TRisingEdge edge = FirstRisingEdgeByDefinition(codes, volts, r);
  ASSERT_EQ(bool(m.RiseTime), edge.Found);
  if (edge.Found) {
    EXPECT_EQ(*m.RiseTime, clock.Duration(edge.To - edge.From));
  }
}

class Measure16 : public ::testing::TestWithParam<TCodes16Case> {};

TEST_P(Measure16, EqualsThePlainReference) {
  const TCodes16Case& c = GetParam();
  std::mt19937 rng(41);
  const uint32_t n = 60000;
  const std::vector<uint16_t> codes = c.make(n, rng);
  std::vector<double> volts(65536);
  for (uint32_t code = 0; code < volts.size(); ++code) volts[code] = (double(code) - c.zero) * c.voltsPerCode;
  const TSampleClock clock(n, 1e6, 0.0);
  for (const TSampleRange r : {TSampleRange{0, n}, TSampleRange{15, n - 7}, TSampleRange{1001, 1002},
                               TSampleRange{77, 4321}, TSampleRange{100, 100}}) {
    SCOPED_TRACE(::testing::Message() << "samples " << r.First << " .. " << r.Last);
    // Pieces of any length, a single code among them, so the walk carries its state over every kind
    // of cut.
    std::vector<uint32_t> cuts{r.First};
    while (cuts.back() < r.Last) {
      const uint32_t piece = rng() % 4 == 0 ? 1 : 1 + rng() % 3000;
      cuts.push_back(std::min(r.Last, cuts.back() + piece));
    }
    int passes = 0;
    const TCodePieces<uint16_t> pieces = [&](TSampleRange range, const auto& piece) {
      EXPECT_EQ(range, r);
      ++passes;
      for (size_t k = 0; k + 1 < cuts.size(); ++k)
        piece(codes.data() + cuts[k], cuts[k + 1] - cuts[k], cuts[k]);
    };
    const TMeasurements m = MeasureCodes<uint16_t>(pieces, r, c.zero, c.voltsPerCode, clock, 2);
    EXPECT_EQ(m.Channel, 2);
    EXPECT_EQ(m.Range, r);
    if (r.Empty()) {
      EXPECT_FALSE(m.Minimum || m.Mean || m.Frequency || m.RiseTime);
      continue;
    }
    EXPECT_EQ(passes, 2);

    ExpectPlainReference(m, codes.data(), volts, r, clock);
  }
}

const TCodes16Case kCodes16Cases[] = {
    {"sine", &Sine16, 2048, 1e-3},
    {"sine_inverted_half_code_zero", &Sine16, 2047.5, -2.5e-4},
    {"square", &Square16, 2048, 5e-3},
    {"noise", &Noise16, 2048, 1e-3},
    {"constant", &Constant16, 2048, 1e-3},
    {"ramp_across_4096_levels", &Sawtooth16, 0, 10.0 / 4096},
    {"triangle_across_4096_levels_inverted", &Triangle16, 2048, -1.0 / 512},
    {"full_16_bits", &FullRange16, 32768, 1.0 / 3276.8},
};
INSTANTIATE_TEST_SUITE_P(Codes, Measure16, ::testing::ValuesIn(kCodes16Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Recordings whose codes are 16-bit words (one to four channels interleaved, either byte order) or
// decoded from blocks measure, through MeasureRecording and MeasureChannel, as the plain reference
// over their codes and volts: the 16-bit ones' volts (code - zero) * voltsPerCode, the decoded ones'
// those of their line.
struct TRecordingCase {
  const char* name;
  bool delta;  // a decoded recording of 8-bit codes; otherwise 16-bit words
  int channels;
  bool bigEndian;
};

uint16_t RecordedCode(int ch, uint32_t j) {  // a square, a sine, a ramp and noise-like steps
  switch (ch) {
    case 1:
      return j % 500 < 180 ? 3300 + j % 7 : 700 + j % 5;
    case 2:
      return uint16_t(std::lround(2048 + 1500 * std::sin(2 * std::numbers::pi * j / 1234.5)));
    case 3:
      return uint16_t(j * 3 % 4096);
    default:
      return uint16_t((j * 2654435761u) >> 20);
  }
}

void PrintTo(const TRecordingCase& c, std::ostream* os) {
  *os << c.name;
}

class MeasureRecordings : public ::testing::TestWithParam<TRecordingCase> {};

TEST_P(MeasureRecordings, EqualThePlainReference) {
  const TRecordingCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rec.bin"));
  const uint32_t n = 50000;
  std::unique_ptr<TRecording> recording;
  if (c.delta) {
    TDeltaSetup s;
    s.Channels = c.channels;
    s.Samples = n;
    s.BlockSamples = 777;
    s.CacheBytes = 4096;
    WriteDeltaFile(path, s, [](int ch, uint32_t j) { return uint8_t(RecordedCode(ch, j) >> 4); });
    recording = std::make_unique<TDeltaRecording>(path, s);
  } else {
    TCodes16Setup s;
    s.Channels = c.channels;
    s.Samples = n;
    s.BigEndian = c.bigEndian;
    WriteCodes16File(path, s, RecordedCode);
    recording = std::make_unique<TCodes16Recording>(path, s);
  }
  const TSampleClock clock(*recording);
  for (const TSampleRange r : {TSampleRange{0, n}, TSampleRange{4321, 9876}}) {
    SCOPED_TRACE(::testing::Message() << "samples " << r.First << " .. " << r.Last);
    const std::vector<TMeasurements> all = MeasureRecording(*recording, r);
    ASSERT_EQ(all.size(), size_t(c.channels));
    for (int ch = 1; ch <= c.channels; ++ch) {
      SCOPED_TRACE(::testing::Message() << "channel " << ch);
      const TMeasurements one = MeasureChannel(*recording, ch, r);
      EXPECT_EQ(all[ch - 1].Channel, ch);
      EXPECT_EQ(one.Channel, ch);
      EXPECT_EQ(one.Range, r);
      if (c.delta) {
        std::vector<uint8_t> codes(n);
        for (uint32_t j = 0; j < n; ++j) codes[j] = uint8_t(RecordedCode(ch, j) >> 4);
        const TVoltsLine line = recording->VoltsLine(ch);
        std::array<double, 256> volts{};
        for (uint32_t code = 0; code < volts.size(); ++code) volts[code] = CodeVolts(line, code);
        ExpectPlainReference(one, codes.data(), volts, r, clock);
        ExpectPlainReference(all[ch - 1], codes.data(), volts, r, clock);
      } else {
        std::vector<uint16_t> codes(n);
        for (uint32_t j = 0; j < n; ++j) codes[j] = RecordedCode(ch, j);
        std::vector<double> volts(65536);
        for (uint32_t code = 0; code < volts.size(); ++code)
          volts[code] = (double(code) - TCodes16Recording::kZeroCode) * TCodes16Recording::kVoltsPerCode;
        ExpectPlainReference(one, codes.data(), volts, r, clock);
        ExpectPlainReference(all[ch - 1], codes.data(), volts, r, clock);
      }
    }
  }
}

// Channels of 16-bit words measured together fail as measured one by one: a file cut inside its last
// row (channels 3 and 4 lose their last sample) raises channel 3's error, the first a walk of the
// channels in order meets.
TEST(MeasureRecording, AFileCutInsideItsLastRowRaisesTheFirstChannelsErrorAsEachAloneWould) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.w16"));
  TCodes16Setup s;
  s.Channels = 4;
  s.Samples = 40000;
  WriteCodes16File(path, s, RecordedCode);
  QFile file(path);
  ASSERT_TRUE(file.resize(file.size() - 3));
  const TCodes16Recording recording(path, s);
  const TSampleRange r{0, s.Samples};
  for (int ch = 1; ch <= 2; ++ch) EXPECT_NO_THROW(MeasureChannel(recording, ch, r)) << "channel " << ch;
  QString alone, together;
  try {
    MeasureChannel(recording, 3, r);
  } catch (const Exception& e) {
    alone = e.Message();
  }
  try {
    MeasureRecording(recording, r);
  } catch (const Exception& e) {
    together = e.Message();
  }
  EXPECT_FALSE(alone.isEmpty());
  EXPECT_EQ(together, alone);
}

const TRecordingCase kRecordingCases[] = {
    {"codes16_one_channel_little", false, 1, false},   {"codes16_one_channel_big", false, 1, true},
    {"codes16_four_channels_little", false, 4, false}, {"codes16_four_channels_big", false, 4, true},
    {"codes16_three_channels_big", false, 3, true},    {"delta_one_channel", true, 1, false},
    {"delta_four_channels", true, 4, false},
};
INSTANTIATE_TEST_SUITE_P(Recordings, MeasureRecordings, ::testing::ValuesIn(kRecordingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
