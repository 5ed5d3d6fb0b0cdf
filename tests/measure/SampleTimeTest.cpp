// The time of a sample and its inverse, as a table over record lengths, rates and delays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measure/SampleTime.h"
#include "platform/Format.h"
#include "support/SeparatorScope.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"
#include "wfm/WfmTestHelpers.h"

namespace {

struct TTimeCase {
  uint32_t n;
  double fs;
  double delay;
  long double j;
  double t;
};

TEST(SampleTime, TimeOfSample) {
  const TTimeCase cases[] = {
      {1000, 1e6, 0, 0, -0.0005},            // first sample: half a record before the trigger
      {1000, 1e6, 0, 500, 0},                // the centre is the trigger
      {1000, 1e6, 0, 999, 0.000499},         // last sample
      {1000, 1e6, 0.000432, 500, 0.000432},  // the delay shifts the whole record
      {1000, 1e6, -0.001, 0, -0.0015},
      {1001, 1e6, 0, 500, -5e-7},  // odd length: the centre lies between two samples
      {8192, 100000, 0, 8191, 0.04095},
      {16384, 6826.66650390625, 0, 16383, 8192 / 6826.66650390625 - 1 / 6826.66650390625},
      {1000, 1e6, 0, 250.5L, -0.0002495},  // between two samples
  };
  for (const TTimeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " samples at " << c.fs << " Sa/s, delay " << c.delay << ", j "
                                    << static_cast<double>(c.j));
    const TSampleClock clock(c.n, c.fs, c.delay);
    EXPECT_DOUBLE_EQ(clock.TimeOf(c.j), c.t);
    EXPECT_NEAR(static_cast<double>(clock.IndexAt(c.t)), static_cast<double>(c.j), 1e-6);
  }
}

TEST(SampleTime, ExactAtTheCentreAndEnds) {
  // (j - N/2) is exact in extended precision, so the division gives the correctly rounded quotient.
  const TSampleClock clock(1048576, 1e8, 0);
  EXPECT_EQ(clock.TimeOf(0), -0.00524288);
  EXPECT_EQ(clock.TimeOf(524288), 0.0);
  EXPECT_EQ(clock.TimeOf(1048575), static_cast<double>(524287.0L / 1e8L));
}

// The sample at the trigger, with a delay, is at time 0: the delay (a double) less the quotient (in
// extended precision) leaves a rounding of ~1e-20 s, which the CSV and the values export printed.
TEST(SampleTime, TheTriggersSampleIsAtZeroWhateverTheDelay) {
  const struct {
    uint32_t n;
    double fs, delay;
    long double j;
  } cases[] = {{1000, 1e6, 0.000432, 68},
               {1200000, 1e9, 3.3e-5, 600000 - 33000},
               {16384, 6826.66650390625, -0.5, 8192 + 3413.333251953125L},
               {24000000, 2.5e8, -0.0123, 12000000 + 3075000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " samples at " << c.fs << " Sa/s, delay " << c.delay);
    const TSampleClock clock(c.n, c.fs, c.delay);
    EXPECT_EQ(clock.TimeOf(c.j), 0.0);
    EXPECT_NE(clock.TimeOf(c.j + 0.01L), 0.0) << "a hundredth of a period is a time";
    EXPECT_NEAR(clock.TimeOf(c.j + 1), 1 / c.fs, 1e-9 / c.fs);
  }
}

TEST(SampleTime, ZeroOrBrokenRateRaises) {
  ExpectRaises([] { (void)TSampleClock(100, 0, 0).TimeOf(3); }, "Floating point division by zero");
  ExpectRaises([] { (void)TSampleClock(100, 0, 0).TimeOf(50); }, "Invalid floating point operation");
  ExpectRaises([] { (void)TSampleClock(100, std::nan(""), 0).TimeOf(3); },
               "Invalid floating point operation");
  ExpectRaises([] { (void)TSampleClock(100, 0, 0).IndexAt(1); }, "Floating point division by zero");
}

TEST(SampleTime, RangeBetweenTwoTimes) {
  const TSampleClock clock(1000, 1e6, 0);  // sample j at (j - 500) µs
  struct {
    double t1, t2;
    TSampleRange expected;
  } cases[] = {
      {-1, 1, {0, 1000}},               // the whole record
      {0, 0, {500, 501}},               // one sample exactly on the time
      {0.0000005, 0.0000009, {}},       // between two samples: none
      {0.00001, -0.00001, {490, 511}},  // either order, both ends included
      {0.0004995, 0.5, {1000, 1000}},   // after the record
      {-0.5, -0.0006, {}},              // before the record
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " .. " << c.t2);
    const TSampleRange r = clock.RangeBetween(c.t1, c.t2);
    EXPECT_EQ(r.Count(), c.expected.Count());
    if (!c.expected.Empty()) {
      EXPECT_EQ(r, c.expected);
    }
  }
}

// A time as the program prints it (the CSV's time column, --measure's from_s and to_s) is a decimal
// that is not the binary time of its sample: read back, it must select that very sample.
TEST(SampleTime, APrintedSampleTimeSelectsItsSample) {
  TSeparatorScope point(QLatin1Char('.'));
  const struct {
    uint32_t n;
    double fs;
    double delay;
  } clocks[] = {{8192, 100000, 0},        {16384, 1e8, 0},        {16384, 6826.66650390625, 0},
                {1024, 100000, 0.000432}, {8192, 2.5e6, -1.2e-3}, {4096, 3e6, 1e-7}};
  for (const auto& c : clocks) {
    SCOPED_TRACE(testing::Message() << c.n << " samples at " << c.fs << " Sa/s, delay " << c.delay);
    const TSampleClock clock(c.n, c.fs, c.delay);
    int wrong = 0;
    for (uint32_t j = 0; j < c.n; ++j) {
      for (const QString& text : {FloatToStrG(clock.TimeOf(j)), FloatToStrPlain(clock.TimeOf(j))}) {
        const double t = text.toDouble();
        const TSampleRange one = clock.RangeBetween(t, t);
        if (one != TSampleRange{j, j + 1} && ++wrong <= 3)
          ADD_FAILURE() << "sample " << j << " printed as " << text.toStdString() << " selects [" << one.First
                        << ", " << one.Last << ")";
      }
    }
    EXPECT_EQ(wrong, 0);
    // Both ends included: the printed ends of a range give back all of it.
    const TSampleRange all = clock.RangeBetween(FloatToStrPlain(clock.TimeOf(15)).toDouble(),
                                                FloatToStrPlain(clock.TimeOf(c.n - 1)).toDouble());
    EXPECT_EQ(all, (TSampleRange{15, c.n}));
  }
}

TEST(SampleTime, ReadFromTheAcquisitionFields) {
  TWfmFields f;
  f.noDatapoints = 1024;
  f.samplingFrequency = 100000;
  f.timeDelayPicoseconds = 0;              // what the display shows
  f.timeDelayOrigPicoseconds = 432000000;  // what the instrument measured
  TTestDir dir;
  TRigolWFMFile r;
  r.Open(dir.Write("t.wfm", BuildWfm(f, std::vector<uint8_t>(1024, 125))));
  const TSampleClock clock(r);
  EXPECT_EQ(clock.NoDatapoints(), 1024u);
  EXPECT_DOUBLE_EQ(clock.TimeOf(512), 0.000432);
  EXPECT_DOUBLE_EQ(clock.TimeOf(0), -0.00512 + 0.000432);
}

}  // namespace
