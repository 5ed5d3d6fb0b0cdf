// The plot reads its samples through the recording's source only: a recording whose codes are not
// stored plainly (the delta-coded test recording, decoded source) draws pixel for pixel as the
// every-sample reference, on one channel and on four, zoomed in and at fit, with thin and thick pens.
// So does a recording of 16-bit codes (mapped, either byte order), with and without its summary.
#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <string>

#include "measure/CodeSummary.h"
#include "measure/MeasureText.h"
#include "measure/Voltage.h"
#include "picture/PlotSamples.h"
#include "picture/Readout.h"
#include "picture/WavePlot.h"
#include "support/TestFiles.h"
#include "testkit/Codes16Recording.h"
#include "testkit/CodesRecording.h"
#include "testkit/DeltaRecording.h"
#include "testkit/NaiveWavePlot.h"

namespace {

const TColorScheme kColors = [] {
  TColorScheme c(RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 0), RGB(90, 90, 90), true);
  c.Analog[2] = RGB(200, 0, 200);
  c.Analog[3] = RGB(0, 120, 255);
  return c;
}();

// The plot's first 700 columns at the given width (and height).
QImage Paint(const TRecording& rec, int32_t width, int lineWidth, bool naive,
             const TCodeSummary* summary = nullptr, int32_t height = 150) {
  QImage img(700, height, QImage::Format_RGB32);
  img.fill(0xFF123456);
  TCanvas c(img, QPoint(0, 0));
  const TPlotGeometry geometry{width, height, 1};
  const TPlotStyle style{kColors, lineWidth};
  if (naive)
    NaiveRecordingPaint(c, rec, geometry, style);
  else
    PaintPlot(c, rec, geometry, style, summary);
  return img;
}

// The first pixel where a and b differ, in their first `columns` columns (the reference draws past
// the plot box's right edge, the plot does not).
std::string FirstDifference(const QImage& a, const QImage& b, int columns = 1 << 30) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < std::min(a.width(), columns); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

TEST(SourcePlot, ADecodedRecordingDrawsAsTheEverySampleReference) {
  for (const int channels : {1, 4}) {
    TTestDir dir;
    TDeltaSetup setup;
    setup.Channels = channels;
    setup.Samples = 30'000;
    setup.BlockSamples = 1000;
    setup.CacheBytes = 8000;
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> codes(4);
    for (auto& v : codes) {
      int level = 120;
      for (uint32_t j = 0; j < setup.Samples; ++j) {
        level = std::clamp(level + int(rng() % 9) - 4, 0, 255);
        v.push_back(uint8_t(rng() % 500 == 0 ? 250 : level));
      }
    }
    const QString path = dir.Path("codes.delta");
    WriteDeltaFile(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
    const TDeltaRecording rec(path, setup);
    // The same codes stored plainly and read in place, for where a difference comes from.
    TCodesSetup plain;
    for (int ch = 0; ch < channels; ++ch) plain.Recorded[size_t(ch)] = true;
    plain.Samples = setup.Samples;
    plain.Lanes = channels == 4 ? 4 : 1;
    WriteCodesFile(dir.Path("codes.bin"), plain,
                   [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
    const TCodesRecording mapped(dir.Path("codes.bin"), plain);
    // Its summary is made through the decoding visits; at width 100 the columns take their blocks
    // from it.
    const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
    ASSERT_NE(summary, nullptr);
    for (int ch = 1; ch <= channels; ++ch) ASSERT_NE(summary->Channel(rec, ch), nullptr);
    for (const int32_t width : {100, 700, 6000, 60000})
      for (const int pen : {1, 3}) {
        SCOPED_TRACE(testing::Message() << channels << " channels, width " << width << ", pen " << pen);
        const QImage naive = Paint(rec, width, pen, true);
        EXPECT_EQ(FirstDifference(Paint(rec, width, pen, false), naive, width), "");
        EXPECT_EQ(FirstDifference(Paint(rec, width, pen, false, summary.get()), naive, width), "");
        EXPECT_EQ(FirstDifference(Paint(rec, width, pen, false), Paint(mapped, width, pen, false)), "");
      }
  }
}

TEST(SourcePlot, A16BitRecordingDrawsAsTheEverySampleReference) {
  for (const int channels : {1, 4})
    for (const bool bigEndian : {false, true}) {
      TTestDir dir;
      TCodes16Setup setup;
      setup.Channels = channels;
      setup.Samples = 200'000;
      setup.BigEndian = bigEndian;
      std::mt19937 rng(11);
      std::vector<std::vector<uint16_t>> codes(4);
      for (auto& v : codes) {
        int level = 2048;
        for (uint32_t j = 0; j < setup.Samples; ++j) {
          level = std::clamp(level + int(rng() % 61) - 30, 0, 4095);
          // Lone spikes to both ends of the 12 bits, and codes beyond them, which the line draws off
          // the box.
          const uint32_t r = rng() % 4000;
          v.push_back(uint16_t(r == 0 ? 4095 : r == 1 ? 0 : r == 2 ? 5000 : level));
        }
      }
      const QString path = dir.Path("codes.w16");
      WriteCodes16File(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
      const TCodes16Recording rec(path, setup);
      const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
      ASSERT_NE(summary, nullptr);
      for (int ch = 1; ch <= channels; ++ch) ASSERT_NE(summary->Channel16(rec, ch), nullptr);
      for (const int32_t width : {700, 6000, 60000})
        for (const int pen : {1, 3}) {
          SCOPED_TRACE(testing::Message() << channels << " channels, big-endian " << bigEndian << ", width "
                                          << width << ", pen " << pen);
          const QImage naive = Paint(rec, width, pen, true);
          EXPECT_EQ(FirstDifference(Paint(rec, width, pen, false), naive), "");
          EXPECT_EQ(FirstDifference(Paint(rec, width, pen, false, summary.get()), naive), "");
        }
    }
}

// A 16-bit code's row is kept from one paint to the next while what it follows from stays the same:
// paints that alternate between heights (so between rows for the same codes) of two recordings on
// one thread each draw their own rows, never the last paint's.
TEST(SourcePlot, SixteenBitRowsKeptBetweenPaintsFollowTheBox) {
  TTestDir dir;
  TCodes16Setup setup;
  setup.Channels = 2;
  setup.Samples = 50'000;
  std::mt19937 rng(17);
  std::vector<std::vector<uint16_t>> codes(2);
  for (auto& v : codes)
    for (uint32_t j = 0; j < setup.Samples; ++j) v.push_back(uint16_t(rng() % 4096));
  const QString path = dir.Path("rows.w16");
  WriteCodes16File(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
  const TCodes16Recording rec(path, setup);
  // The same codes interleaved the other way round, so that channel 1 of the second shows channel 2's.
  const QString swapped = dir.Path("swapped.w16");
  WriteCodes16File(swapped, setup, [&](int ch, uint32_t j) { return codes[size_t(2 - ch)][j]; });
  const TCodes16Recording other(swapped, setup);
  for (int round = 0; round < 2; ++round)
    for (const int32_t height : {150, 97, 150, 61})
      for (const TCodes16Recording* r : {&rec, &other}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", height " << height);
        EXPECT_EQ(FirstDifference(Paint(*r, 6000, 1, false, nullptr, height),
                                  Paint(*r, 6000, 1, true, nullptr, height)),
                  "");
      }
}

// The read-outs of a 16-bit recording: a column of many samples shows the smallest…largest volts of
// its samples (with and without the summary), one between samples the nearest sample's, and the
// cursors the volts of the samples nearest to them, every value that of the sample read on its own.
TEST(SourcePlot, TheReadoutsOfA16BitRecordingShowItsSamplesVolts) {
  TTestDir dir;
  TCodes16Setup setup;
  setup.Channels = 2;
  setup.Samples = 40'000;
  std::mt19937 rng(3);
  std::vector<std::vector<uint16_t>> codes{2};
  for (auto& v : codes)
    for (uint32_t j = 0; j < setup.Samples; ++j) v.push_back(uint16_t(1000 + rng() % 2000));
  const QString path = dir.Path("c.w16");
  WriteCodes16File(path, setup, [&](int ch, uint32_t j) { return codes[size_t(ch - 1)][j]; });
  const TCodes16Recording rec(path, setup);
  const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
  auto volts = [](std::optional<double> v) { return EngValue(v, QStringLiteral("V")); };
  const int32_t width = 100;
  for (const int32_t x : {0, 37, 99}) {
    SCOPED_TRACE(x);
    const TSampleRange column = SamplesInColumns(width, setup.Samples, x, x + 1);
    ASSERT_GT(column.Count(), 150u);
    for (const TCodeSummary* s : {static_cast<const TCodeSummary*>(nullptr), summary.get()}) {
      const QString text = PointerReadout(rec, width, x, s);
      for (int ch = 1; ch <= 2; ++ch) {
        double lo = 1e300, hi = -1e300;
        for (uint32_t j = column.First; j < column.Last; ++j) {
          lo = std::min(lo, SampleVoltage(rec, ch, j));
          hi = std::max(hi, SampleVoltage(rec, ch, j));
        }
        const QString want = QStringLiteral("CH%1: ").arg(ch) + volts(lo) + QStringLiteral("…") + volts(hi);
        EXPECT_TRUE(text.contains(want)) << text.toStdString() << " lacks " << want.toStdString();
      }
    }
  }
  // Zoomed in far enough that a column holds one sample at most: the nearest sample's volts.
  const int32_t deep = int32_t(setup.Samples) * 4;
  const QString one = PointerReadout(rec, deep, 4 * 1234);
  EXPECT_TRUE(one.contains(QStringLiteral("CH2: ") + volts(SampleVoltage(rec, 2, 1234))))
      << one.toStdString();
  const QStringList cursors = CursorReadout(rec, 100, 30'000);
  ASSERT_EQ(cursors.size(), 3);
  for (int ch = 1; ch <= 2; ++ch) {
    const double a = SampleVoltage(rec, ch, 100), b = SampleVoltage(rec, ch, 30'000);
    EXPECT_EQ(cursors[ch], QStringLiteral("CH%1: A ").arg(ch) + volts(a) + QStringLiteral("   B ") +
                               volts(b) + QStringLiteral("   ΔV ") + volts(b - a));
  }
}

}  // namespace
