#include "picture/WavePlot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <random>
#include <typeinfo>
#include <vector>

#include "measure/CodeSummary.h"
#include "support/TestFiles.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/NaiveWavePlot.h"
#include "testkit/WfmWriter.h"
#include "wfm/Ds1000zFile.h"
#include "wfm/RigolWFMFile.h"

namespace {

constexpr TColor kCh1 = RGB(250, 200, 0), kCh2 = RGB(0, 200, 250), kBk = RGB(10, 10, 30),
                 kGrid = RGB(90, 90, 90);
constexpr QRgb kUntouched = 0xFF123456;

QRgb ToRgb(TColor c) {
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A recording written to a temporary file and opened with the reader.
class TOpenWfm {
 public:
  explicit TOpenWfm(const QByteArray& bytes) { FFile.Open(FDir.Write(QStringLiteral("plot.wfm"), bytes)); }
  const TRigolWFMFile& File() const { return FFile; }

 private:
  TTestDir FDir;
  TRigolWFMFile FFile;
};

using TPaintFn = void (*)(int32_t, int32_t, int32_t, TCanvas&, const TRigolWFMFile&, TColor, TColor, TColor,
                          TColor, bool, int);

struct TView {
  int32_t width, height;
  bool grid;
  int lineWidth;
};

// Paints the logical rectangle `tile` of a box into a fresh image.
QImage Paint(TPaintFn fn, const TRigolWFMFile& f, const TView& v, QRect tile, int32_t tag = 1) {
  QImage img(tile.width(), tile.height(), QImage::Format_RGB32);
  img.fill(kUntouched);
  TCanvas c(img, tile.topLeft());
  fn(v.width, v.height, tag, c, f, kCh1, kCh2, kBk, kGrid, v.grid, v.lineWidth);
  return img;
}

// The first pixel where two images differ, for a readable failure.
std::string FirstDifference(const QImage& a, const QImage& b, QPoint origin) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "first difference at logical (" + std::to_string(origin.x() + x) + ", " +
               std::to_string(origin.y() + y) + ")";
  return "";
}

void ExpectSameAsNaive(const TRigolWFMFile& f, const TView& v, QRect tile) {
  SCOPED_TRACE(::testing::Message() << "box " << v.width << "x" << v.height << " grid " << v.grid << " pen "
                                    << v.lineWidth << " tile " << tile.x() << "," << tile.y() << " "
                                    << tile.width() << "x" << tile.height());
  const QImage fast = Paint(&FastWaveFilePaint, f, v, tile);
  const QImage naive = Paint(&NaiveWaveFilePaint, f, v, tile);
  EXPECT_EQ(FirstDifference(fast, naive, tile.topLeft()), "");
}

// ---------------------------------------------------------------------------------------------
// Data sets: random and edge data, both channels and one, short and long recordings.

struct TDataCase {
  const char* name;
  std::function<QByteArray()> build;
  std::vector<int32_t> widths;  // box widths to paint
};

std::vector<uint8_t> Random(uint32_t n, uint32_t seed, int lo = 0, int hi = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<uint8_t> v(n);
  for (auto& c : v) c = uint8_t(d(rng));
  return v;
}

std::vector<uint8_t> RandomWalk(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  int c = 125;
  for (auto& s : v) {
    c = std::clamp(c + int(rng() % 7) - 3, 0, 255);
    s = uint8_t(c);
  }
  return v;
}

std::vector<uint8_t> Spikes(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n, 125);
  for (uint32_t i = 0; i < n; ++i)
    if (rng() % 97 == 0) v[i] = rng() % 2 ? 0 : 255;
  if (n > 0) v[n - 1] = 255;  // a spike as the very last sample
  return v;
}

TWfmFields Fields(uint32_t n, bool ch1, bool ch2) {
  TWfmFields f;
  f.noDatapoints = n;
  f.ch1.written = ch1;
  f.ch2.written = ch2;
  f.ch1.scaleMicroVolts = 1000000;
  f.ch2.scaleMicroVolts = 500000;
  f.ch2.pos = -20;
  return f;
}

const TDataCase kDataCases[] = {
    {"random_both_1000",
     [] { return BuildWfm(Fields(1000, true, true), Random(1000, 1), Random(1000, 2)); },
     {97, 1000, 1001, 33333}},
    {"spikes_100000",
     [] { return BuildWfm(Fields(100000, true, true), Spikes(100000, 3), RandomWalk(100000, 4)); },
     {1000, 2999}},
    {"walk_100000_ch1",
     [] { return BuildWfm(Fields(100000, true, false), RandomWalk(100000, 5), {}); },
     {777, 250000}},
    {"flat_1000",
     [] { return BuildWfm(Fields(1000, true, true), std::vector<uint8_t>(1000, 125), {}); },
     {100, 1000, 20000}},
    {"extreme_codes_16",
     [] {
       std::vector<uint8_t> a(16), b(16);
       for (int i = 0; i < 16; ++i) {
         a[i] = i % 2 ? 0 : 255;
         b[i] = i % 3 ? 255 : 0;
       }
       return BuildWfm(Fields(16, true, true), a, b);
     },
     {3, 16, 500, 4000}},
    {"inverted_rescaled_moved",
     [] {
       TWfmFields f = Fields(1000, true, true);
       f.ch1.inverted = 1;
       f.ch1.scaleOrigMicroVolts = 2000000;  // recorded at 2 V/div, shown at 1 V/div
       f.ch1.pos = 30;
       f.ch1.posOrig = -10;
       f.ch2.inverted = 1;
       f.ch2.scaleMicroVolts = 200000;
       f.ch2.scaleOrigMicroVolts = 50000;
       f.ch2.pos = -75;
       return BuildWfm(f, Random(1000, 6), RandomWalk(1000, 7));
     },
     {1000, 4321}},
    {"only_ch2_2",
     [] {
       return BuildWfm(Fields(2, false, true), {}, std::vector<uint8_t>{0, 255});
     },
     {1, 2, 900}},
    {"single_sample", [] { return BuildWfm(Fields(1, true, true), {7}, {250}); }, {1, 1000}},
    {"one_column", [] { return BuildWfm(Fields(1000, true, false), Random(1000, 8), {}); }, {1, 2}},
    // Columns of a few samples that start, end or stay at their extremes, the cases where a column's
    // last sample is its lowest or highest, or all of it is one row.
    {"columns_ending_at_extremes",
     [] {
       const uint8_t patterns[][3] = {{20, 230, 230}, {230, 20, 20},  {125, 125, 125}, {230, 125, 20},
                                      {20, 20, 230},  {125, 230, 20}, {126, 125, 126}, {20, 230, 125}};
       std::vector<uint8_t> a, b;
       for (int k = 0; k < 1000; ++k)
         for (int i = 0; i < 3; ++i) {
           a.push_back(patterns[k % 8][i]);
           b.push_back(patterns[(k * 5 + 3) % 8][2 - i]);
         }
       return BuildWfm(Fields(3000, true, true), a, b);
     },
     {1000, 999, 1001, 1500, 2999, 3000, 6001}},
};

void PrintTo(const TDataCase& c, std::ostream* os) {
  *os << c.name;
}

class WavePlotMatchesNaive : public ::testing::TestWithParam<TDataCase> {};

// Tiles of the box: the whole of it when small, its far right, its middle, a one-pixel strip, and
// a tile straddling the bottom edge.
std::vector<QRect> TilesOf(int32_t w, int32_t h) {
  std::vector<QRect> tiles;
  if (int64_t(w) * h <= 3000000) tiles.push_back(QRect(0, 0, w, h));
  tiles.push_back(QRect(std::max(0, w - 37), 0, std::min(37, w), h));
  tiles.push_back(QRect(std::max(0, w / 2 - 50), h / 3, std::min(w, 103), std::max(1, h / 4)));
  tiles.push_back(QRect(w / 3, 0, 1, h));
  tiles.push_back(QRect(std::max(0, w / 5), h - 20, 64, 20));
  for (QRect& t : tiles) t = t.intersected(QRect(0, 0, w, h));
  return tiles;
}

TEST_P(WavePlotMatchesNaive, InEveryTile) {
  const TDataCase& dc = GetParam();
  TOpenWfm wfm(dc.build());
  for (int32_t width : dc.widths)
    for (int lw : {0, 1, 3, 5})
      for (QRect tile : TilesOf(width, 150))
        ExpectSameAsNaive(wfm.File(), {width, 150, lw % 2 == 1, lw}, tile);
}

INSTANTIATE_TEST_SUITE_P(Data, WavePlotMatchesNaive, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tiles that together cover the box give the picture of one whole paint.
TEST(WavePlotTest, TilesCoverTheBoxAsOneWholePaint) {
  TOpenWfm wfm(BuildWfm(Fields(5000, true, true), Spikes(5000, 9), RandomWalk(5000, 10)));
  for (int lw : {1, 3}) {
    const TView v{1234, 605, true, lw};
    const QImage whole = Paint(&NaiveWaveFilePaint, wfm.File(), v, QRect(0, 0, v.width, v.height));
    for (QSize ts : {QSize(173, 61), QSize(400, 605), QSize(1, 605)}) {
      for (int y = 0; y < v.height; y += ts.height())
        for (int x = 0; x < v.width; x += ts.width()) {
          const QRect tile(x, y, std::min(ts.width(), v.width - x), std::min(ts.height(), v.height - y));
          const QImage part = Paint(&FastWaveFilePaint, wfm.File(), v, tile);
          ASSERT_EQ(FirstDifference(part, whole.copy(tile), tile.topLeft()), "")
              << "pen " << lw << " tile " << x << "," << y << " " << tile.width() << "x" << tile.height();
        }
    }
  }
}

// Deep zoom: a handful of samples across a box tens of millions of pixels wide, painted at x
// offsets of millions, at the far right, between two samples and on them.
TEST(WavePlotTest, DeepZoomTilesMatchTheNaivePicture) {
  TOpenWfm wfm(BuildWfm(Fields(16, true, true), Random(16, 11), Random(16, 12)));
  for (int32_t width : {50000000, 2147483647}) {
    const int64_t step = width / 16;
    const std::vector<QRect> tiles = {QRect(width - 1000, 0, 1000, 300),
                                      QRect(int(step) - 500, 0, 1000, 300),
                                      QRect(int(step * 3 + step / 2), 0, 800, 300),
                                      QRect(int(step * 15) - 3, 100, 7, 50),
                                      QRect(3000000, 0, 600, 300),
                                      QRect(0, 0, 900, 300)};
    for (int lw : {1, 3, 5})
      for (QRect tile : tiles) ExpectSameAsNaive(wfm.File(), {width, 300, true, lw}, tile);
  }
}

TEST(WavePlotTest, ZeroAndNegativeLineWidthsDrawOnePixel) {
  TOpenWfm wfm(BuildWfm(Fields(300, true, true), Random(300, 13), Random(300, 14)));
  const QRect box(0, 0, 500, 200);
  const QImage one = Paint(&FastWaveFilePaint, wfm.File(), {500, 200, true, 1}, box);
  EXPECT_EQ(Paint(&FastWaveFilePaint, wfm.File(), {500, 200, true, 0}, box), one);
  EXPECT_EQ(Paint(&FastWaveFilePaint, wfm.File(), {500, 200, true, -4}, box), one);
  EXPECT_NE(Paint(&FastWaveFilePaint, wfm.File(), {500, 200, true, 3}, box), one);
}

TEST(WavePlotTest, RestoresTheCanvasClipAndLeavesPixelsOutsideTheBox) {
  TOpenWfm wfm(BuildWfm(Fields(100, true, false), Random(100, 15), {}));
  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(kUntouched);
  TCanvas c(img, QPoint(-50, -50));
  PaintPlot(c, wfm.File(), {200, 100, 1}, {{kCh1, kCh2, kBk, kGrid, true}, 5});
  EXPECT_EQ(c.ClipRect(), (TRect{-50, -50, 250, 150}));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const bool inBox = x >= 50 && x < 250 && y >= 50 && y < 150;
      if (!inBox) {
        ASSERT_EQ(img.pixel(x, y), kUntouched) << x << "," << y;
      }
    }
}

// ---------------------------------------------------------------------------------------------
// Pixels worked out from the rules.

class WavePlotPixels : public ::testing::Test {
 protected:
  static constexpr int W = 1001, H = 605;
  QImage PaintBox(const QByteArray& bytes, bool grid, int lw = 1, int32_t tag = 1) {
    TOpenWfm wfm(bytes);
    return Paint(&FastWaveFilePaint, wfm.File(), {W, H, grid, lw}, QRect(0, 0, W, H), tag);
  }
  static QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y); }
};

TEST_F(WavePlotPixels, GridOfA1001x605Box) {
  const QImage img = PaintBox(BuildWfm(Fields(10, false, false), {}, {}), true);
  const QRgb grid = ToRgb(kGrid), bk = ToRgb(kBk);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      QRgb want = bk;
      if (x == 500) want = y % 24 < 18 ? grid : bk;                               // dashed centre line
      if (y == 75 || y == 150 || y == 225 || y == 375 || y == 450 || y == 525) {  // dotted, drawn later
        want = x % 6 < 3 ? grid : bk;
      }
      if (y == 300) want = x % 24 < 18 ? grid : bk;  // dotted, then dashed over it
      ASSERT_EQ(At(img, x, y), want) << x << "," << y;
    }
  }
}

TEST_F(WavePlotPixels, WithoutTheGridOnlyBackgroundAndTraces) {
  const QImage img = PaintBox(BuildWfm(Fields(10, false, false), {}, {}), false);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(At(img, x, y), ToRgb(kBk)) << x << "," << y;
}

TEST_F(WavePlotPixels, LevelZeroLiesOnRow302) {
  // 302.5 rounds to the even 302. The trace runs from x = 0 to round(1001 * 99 / 100) = 991,
  // whose pixel a 1-px line leaves out.
  const QImage img = PaintBox(BuildWfm(Fields(100, true, false), std::vector<uint8_t>(100, 125), {}), false);
  for (int x = 0; x < W; ++x) {
    ASSERT_EQ(At(img, x, 302), x < 991 ? ToRgb(kCh1) : ToRgb(kBk)) << x;
    ASSERT_EQ(At(img, x, 301), ToRgb(kBk)) << x;
    ASSERT_EQ(At(img, x, 303), ToRgb(kBk)) << x;
  }
}

TEST_F(WavePlotPixels, AnInvertedChannelIsMirrored) {
  // Code 100 is one division up: 605 * 3 / 8 = 226.875 -> 227; inverted 605 * 5 / 8 = 378.125 -> 378.
  struct TCase {
    uint8_t inverted;
    int row;
  };
  for (TCase tc : {TCase{0, 227}, TCase{1, 378}}) {
    TWfmFields f = Fields(50, true, false);
    f.ch1.inverted = tc.inverted;
    const QImage img = PaintBox(BuildWfm(f, std::vector<uint8_t>(50, 100), {}), false);
    for (int y = 0; y < H; ++y) ASSERT_EQ(At(img, 300, y), y == tc.row ? ToRgb(kCh1) : ToRgb(kBk)) << y;
  }
  EXPECT_EQ(227 + 378, H);
}

TEST_F(WavePlotPixels, OnlyChannel2IsDrawnInItsColour) {
  TWfmFields f = Fields(50, false, true);
  f.ch2.scaleMicroVolts = 1000000;
  f.ch2.pos = 0;
  const QImage img = PaintBox(BuildWfm(f, {}, std::vector<uint8_t>(50, 100)), false, 3);
  int ch2 = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const QRgb p = At(img, x, y);
      ASSERT_NE(p, ToRgb(kCh1));
      ch2 += p == ToRgb(kCh2);
    }
  EXPECT_EQ(At(img, 300, 226), ToRgb(kCh2));
  EXPECT_EQ(At(img, 300, 227), ToRgb(kCh2));
  EXPECT_EQ(At(img, 300, 228), ToRgb(kCh2));
  EXPECT_EQ(At(img, 300, 229), ToRgb(kBk));
  EXPECT_GT(ch2, 2900);
}

TEST_F(WavePlotPixels, ScaleOrigRescalesAroundTheOriginalPosition) {
  // Recorded at 2 V/div with the original position at code 100's level (+1 div = 2 V): a sample at
  // that level lands on the displayed position, 0 V here, row 302.
  TWfmFields f = Fields(50, true, false);
  f.ch1.scaleMicroVolts = 1000000;
  f.ch1.scaleOrigMicroVolts = 2000000;
  f.ch1.pos = 0;
  f.ch1.posOrig = 50;  // 50/25 div * 1 V/div = 2 V
  const QImage img = PaintBox(BuildWfm(f, std::vector<uint8_t>(50, 75), {}), false);
  // Code 75 reads 2 V at the displayed scale: (2 - 2) * 2 + 0 = 0 V.
  for (int y = 0; y < H; ++y) ASSERT_EQ(At(img, 300, y), y == 302 ? ToRgb(kCh1) : ToRgb(kBk)) << y;
}

TEST_F(WavePlotPixels, Tag0LeavesTheImageUntouched) {
  const QImage img =
      PaintBox(BuildWfm(Fields(100, true, true), Random(100, 16), Random(100, 17)), true, 3, 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(At(img, x, y), kUntouched);
}

// ---------------------------------------------------------------------------------------------
// Errors: a clipped paint fails exactly when, and as, a whole paint fails.

struct TErrorCase {
  const char* name;
  std::function<QByteArray()> build;
  const std::type_info* error;  // nullptr: no error
};

const TErrorCase kErrorCases[] = {
    {"too_many_samples",
     [] { return BuildWfm(Fields(0x80000001u, true, false), std::vector<uint8_t>(100, 125)); },
     &typeid(ERangeError)},
    {"just_2_31_samples_is_read",
     [] { return BuildWfm(Fields(0x80000000u, true, false), std::vector<uint8_t>(100, 125)); },
     &typeid(EReadError)},
    {"scale_zero",
     [] {
       TWfmFields f = Fields(100, true, false);
       f.ch1.scaleMicroVolts = 0;
       f.ch1.scaleOrigMicroVolts = 1000;
       return BuildWfm(f, Random(100, 18), {});
     },
     &typeid(EZeroDivide)},
    {"scale_and_orig_zero",
     [] {
       TWfmFields f = Fields(100, true, false);
       f.ch1.scaleMicroVolts = 0;
       return BuildWfm(f, Random(100, 19), {});
     },
     &typeid(EInvalidOp)},
    {"truncated_samples",
     [] {
       QByteArray b = BuildWfm(Fields(1000, true, true), Random(1000, 20), Random(1000, 21));
       b.chop(700);
       return b;
     },
     &typeid(EReadError)},
    // Codes far from 125 map beyond 32 bits; only a code that occurs fails, wherever it lies.
    {"unmappable_code_far_right",
     [] {
       TWfmFields f = Fields(1000, true, true);
       f.ch2.scaleMicroVolts = 1;
       f.ch2.scaleOrigMicroVolts = 100000000;
       f.ch2.pos = 0;
       std::vector<uint8_t> s = Random(1000, 22, 110, 140);
       s[990] = 0;
       return BuildWfm(f, Random(1000, 23), s);
     },
     &typeid(ERangeError)},
    {"unmappable_code_absent",
     [] {
       TWfmFields f = Fields(1000, true, true);
       f.ch2.scaleMicroVolts = 1;
       f.ch2.scaleOrigMicroVolts = 100000000;
       f.ch2.pos = 0;
       return BuildWfm(f, Random(1000, 24), Random(1000, 25, 110, 140));
     },
     nullptr},
};

void PrintTo(const TErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class WavePlotErrors : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(WavePlotErrors, SameAsAWholePaint) {
  const TErrorCase& ec = GetParam();
  TOpenWfm wfm(ec.build());
  auto outcome = [&](TPaintFn fn, QRect tile) -> std::pair<std::string, QString> {
    try {
      Paint(fn, wfm.File(), {1000, 100, true, 3}, tile);
    } catch (const Exception& e) {
      return {typeid(e).name(), e.Message()};
    }
    return {"", QString()};
  };
  const auto want = outcome(&NaiveWaveFilePaint, QRect(0, 0, 1000, 100));
  EXPECT_EQ(want.first, ec.error ? ec.error->name() : "");
  for (QRect tile : {QRect(0, 0, 1000, 100), QRect(0, 0, 30, 100), QRect(500, 40, 20, 20)}) {
    const auto got = outcome(&FastWaveFilePaint, tile);
    EXPECT_EQ(got.first, want.first) << tile.x();
    EXPECT_EQ(got.second, want.second) << tile.x();
  }
  if (!ec.error) ExpectSameAsNaive(wfm.File(), {1000, 100, true, 3}, QRect(0, 0, 1000, 100));
}

INSTANTIATE_TEST_SUITE_P(Cases, WavePlotErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// DS1000Z recordings: channels interleaved in two or four lanes, drawn from one reduction of their
// shared bytes.

const TColorScheme kFourColors = [] {
  TColorScheme c(kCh1, kCh2, kBk, kGrid, true);
  c.Analog[2] = RGB(200, 0, 200);
  c.Analog[3] = RGB(0, 120, 255);
  return c;
}();

// Paints the logical rectangle `tile` of a box of any recording into a fresh image.
QImage PaintRecording(bool fast, const TRecording& rec, const TView& v, QRect tile) {
  QImage img(tile.width(), tile.height(), QImage::Format_RGB32);
  img.fill(kUntouched);
  TCanvas c(img, tile.topLeft());
  TColorScheme colors = kFourColors;
  colors.Grid = v.grid;
  const TPlotGeometry geometry{v.width, v.height, 1};
  if (fast)
    PaintPlot(c, rec, geometry, {colors, v.lineWidth});
  else
    NaiveRecordingPaint(c, rec, geometry, {colors, v.lineWidth});
  return img;
}

void ExpectRecordingSameAsNaive(const TRecording& rec, const TView& v, QRect tile) {
  SCOPED_TRACE(::testing::Message() << "box " << v.width << "x" << v.height << " pen " << v.lineWidth
                                    << " tile " << tile.x() << "," << tile.y() << " " << tile.width() << "x"
                                    << tile.height());
  EXPECT_EQ(FirstDifference(PaintRecording(true, rec, v, tile), PaintRecording(false, rec, v, tile),
                            tile.topLeft()),
            "");
}

struct TZCase {
  const char* name;
  unsigned channels;  // bit i: channel i + 1 recorded
  uint32_t depth;
  std::vector<int32_t> widths;
};

// Four lanes, three channels in four lanes (one lane not drawn), two lanes; columns of one to
// hundreds of samples, and boxes wider than the record.
const TZCase kZCases[] = {
    {"four_lanes", 0b1111, 3001, {97, 1000, 3001, 20000}},
    {"three_channels_in_four_lanes", 0b1101, 2000, {333, 1999, 4567}},
    {"two_lanes", 0b1010, 2501, {100, 2500}},
    {"four_lanes_short", 0b1111, 17, {3, 17, 900}},
};

void PrintTo(const TZCase& c, std::ostream* os) {
  *os << c.name;
}

class WavePlotMatchesNaiveDs1000z : public ::testing::TestWithParam<TZCase> {};

TEST_P(WavePlotMatchesNaiveDs1000z, InEveryTile) {
  const TZCase& zc = GetParam();
  TDs1000zFields f;
  std::array<std::vector<uint8_t>, 4> codes;
  for (int i = 0; i < 4; ++i) {
    f.ch[i].enabled = (zc.channels >> i) & 1;
    f.ch[i].scaleVolts = 0.5f * float(i + 1);
    f.ch[i].posVolts = 0.4f * float(i) - 0.6f;
    f.ch[i].inverted = uint8_t(i == 2);
  }
  codes[0] = Random(zc.depth, 21);
  codes[1] = RandomWalk(zc.depth, 22);
  codes[2] = Spikes(zc.depth, 23);
  codes[3] = Random(zc.depth, 24, 100, 140);
  TTestDir dir;
  TDs1000zFile z;
  z.Open(dir.Write(QStringLiteral("z.wfm"), BuildDs1000z(f, codes, zc.depth)));
  for (int32_t width : zc.widths)
    for (int lw : {0, 1, 3, 5})
      for (QRect tile : TilesOf(width, 150))
        ExpectRecordingSameAsNaive(z, {width, 150, lw % 2 == 1, lw}, tile);
}

INSTANTIATE_TEST_SUITE_P(Data, WavePlotMatchesNaiveDs1000z, ::testing::ValuesIn(kZCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The real recordings, as an end-to-end check on data nobody made up.
TEST(WavePlotTest, RealRecordingsMatchTheNaivePicture) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-G.wfm"}) {
    SCOPED_TRACE(name);
    TRigolWFMFile f;
    f.Open(SharedData(QString::fromLatin1(name)));
    for (int32_t w : {800, 8192 * 3})
      for (int lw : {1, 3}) {
        ExpectSameAsNaive(f, {w, 400, true, lw}, QRect(0, 0, std::min(w, 2000), 400));
        ExpectSameAsNaive(f, {w, 400, true, lw}, QRect(w - 300, 0, 300, 400));
      }
  }
}

TEST(WavePlotTest, RealDs1000zRecordingsMatchTheNaivePicture) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"DS1000Z/DS1054Z-A.wfm", "DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm",
                           "DS1000Z/DS1054Z-ch1SquareCH2Uart.wfm"}) {
    SCOPED_TRACE(name);
    TDs1000zFile f;
    f.Open(SharedData(QString::fromLatin1(name)));
    for (int32_t w : {800, 8192 * 3})
      for (int lw : {1, 3}) {
        ExpectRecordingSameAsNaive(f, {w, 400, true, lw}, QRect(0, 0, std::min(w, 2000), 400));
        ExpectRecordingSameAsNaive(f, {w, 400, true, lw}, QRect(w - 300, 0, 300, 400));
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Columns of many samples, down to a plot as wide as the view, with and without the summary of the
// codes: every picture the every-sample one.

struct TSummaryCase {
  const char* name;
  bool ds1000z;       // else DS1000E/D
  unsigned channels;  // bit i: channel i + 1 recorded
  uint32_t depth;
  std::vector<int32_t> widths;
};

// Widths from one column to a few hundred samples a column (the summary is taken from 256 on), odd
// ones, and those of a plot fitted to views of 1100 and 1000 pixels.
const TSummaryCase kSummaryCases[] = {
    {"ds1000e_both", false, 0b11, 200000, {1, 2, 97, 777, 1000, 1100, 2999}},
    {"ds1000e_ch2", false, 0b10, 131072, {3, 511, 512, 513, 1100}},
    {"ds1000z_one", true, 0b0001, 300001, {1, 5, 1000, 1100, 1171, 1173, 4001}},
    {"ds1000z_two", true, 0b0011, 150000, {7, 585, 586, 1100, 2000}},
    {"ds1000z_three_in_four_lanes", true, 0b1011, 120003, {2, 468, 469, 1000, 1100}},
    {"ds1000z_four", true, 0b1111, 100000, {1, 390, 391, 1000, 1100, 1500}},
};

void PrintTo(const TSummaryCase& c, std::ostream* os) {
  *os << c.name;
}

// A recording of the case's family, its codes a random walk with rare spikes (a column's extremes
// are then seldom at its ends or in one of its blocks only), channel 1's ending flat.
class TSummaryRecording {
 public:
  TSummaryRecording(const TSummaryCase& c, uint32_t seed) {
    auto codes = [&](uint32_t k) {
      std::vector<uint8_t> v = RandomWalk(c.depth, seed + k);
      std::mt19937 rng(seed * 7 + k);
      for (int s = 0; s < 40; ++s) v[rng() % c.depth] = uint8_t(rng() % 2 ? 2 : 253);
      // Channel 1 ends on one level for a few thousand samples: the trace's final column then ends
      // in a run of one row, whole blocks of it.
      if (k == 0)
        std::fill(v.end() - std::min<ptrdiff_t>(v.size(), 5000), v.end(), uint8_t(v.size() % 200 + 20));
      return v;
    };
    if (c.ds1000z) {
      TDs1000zFields f;
      std::array<std::vector<uint8_t>, 4> all;
      for (uint32_t i = 0; i < 4; ++i) {
        f.ch[i].enabled = (c.channels >> i) & 1;
        f.ch[i].scaleVolts = 0.5f * float(i + 1);
        f.ch[i].posVolts = 0.3f * float(i) - 0.5f;
        f.ch[i].inverted = uint8_t(i == 1);
        if (f.ch[i].enabled) all[i] = codes(i);
      }
      auto z = std::make_unique<TDs1000zFile>();
      z->Open(FDir.Write(QStringLiteral("z.wfm"), BuildDs1000z(f, all, c.depth)));
      FRecording = std::move(z);
    } else {
      TWfmFields f = Fields(c.depth, c.channels & 1, c.channels & 2);
      f.ch2.inverted = 1;
      auto w = std::make_unique<TRigolWFMFile>();
      w->Open(FDir.Write(QStringLiteral("w.wfm"),
                         BuildWfm(f, (c.channels & 1) ? codes(0) : std::vector<uint8_t>{},
                                  (c.channels & 2) ? codes(1) : std::vector<uint8_t>{})));
      FRecording = std::move(w);
    }
  }
  const TRecording& Get() const { return *FRecording; }

 private:
  TTestDir FDir;
  std::unique_ptr<TRecording> FRecording;
};

QImage PaintWhole(const TRecording& rec, int32_t width, int32_t height, int lineWidth,
                  const TCodeSummary* summary, bool naive = false) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(kUntouched);
  TCanvas c(img, QPoint(0, 0));
  const TPlotGeometry geometry{width, height, 1};
  const TPlotStyle style{kFourColors, lineWidth};
  if (naive)
    NaiveRecordingPaint(c, rec, geometry, style);
  else
    PaintPlot(c, rec, geometry, style, summary);
  return img;
}

class WavePlotWithSummary : public ::testing::TestWithParam<TSummaryCase> {};

TEST_P(WavePlotWithSummary, MatchesTheNaivePictureWithAndWithout) {
  const TSummaryCase& sc = GetParam();
  const TSummaryRecording rec(sc, 40);
  const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec.Get());
  ASSERT_TRUE(summary);
  for (const int32_t width : sc.widths)
    for (const int lw : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "width " << width << " pen " << lw);
      const QImage naive = PaintWhole(rec.Get(), width, 120, lw, nullptr, true);
      EXPECT_EQ(FirstDifference(PaintWhole(rec.Get(), width, 120, lw, summary.get()), naive, {}), "");
      EXPECT_EQ(FirstDifference(PaintWhole(rec.Get(), width, 120, lw, nullptr), naive, {}), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Data, WavePlotWithSummary, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The columns of a plot narrower than the record by 256 samples a column or more take their whole
// blocks from the summary, narrower ones do not: a summary made of other codes of the same layout
// changes the first picture and leaves the second as it is.
TEST(WavePlotTest, ColumnsOfManySamplesTakeTheSummary) {
  const TSummaryCase c{"four", true, 0b1111, 100000, {}};
  const TSummaryRecording rec(c, 1), other(c, 2);
  const std::unique_ptr<const TCodeSummary> foreign = BuildCodeSummary(other.Get());
  ASSERT_TRUE(foreign);
  EXPECT_NE(PaintWhole(rec.Get(), 390, 120, 1, foreign.get()), PaintWhole(rec.Get(), 390, 120, 1, nullptr));
  EXPECT_EQ(PaintWhole(rec.Get(), 391, 120, 1, foreign.get()), PaintWhole(rec.Get(), 391, 120, 1, nullptr));
}

// A million samples at fit, the plot as wide as an 1100-pixel view, on one channel and on four
// interleaved ones.
TEST(WavePlotTest, AMillionSamplesAtFitMatchTheNaivePicture) {
  for (const unsigned channels : {0b0001u, 0b1111u}) {
    const TSummaryRecording rec({"fit", true, channels, 1000000, {}}, 3);
    const std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec.Get());
    ASSERT_TRUE(summary);
    for (const int lw : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "channels " << channels << " pen " << lw);
      const QImage naive = PaintWhole(rec.Get(), 1100, 300, lw, nullptr, true);
      EXPECT_EQ(FirstDifference(PaintWhole(rec.Get(), 1100, 300, lw, summary.get()), naive, {}), "");
      EXPECT_EQ(FirstDifference(PaintWhole(rec.Get(), 1100, 300, lw, nullptr), naive, {}), "");
    }
  }
}

}  // namespace
