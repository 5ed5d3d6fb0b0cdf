/*
 * Draws on small images through a canvas and compares the resulting pixels with an expectation
 * worked out apart from it: exact integer formulas for lines, plain coordinate ranges for
 * rectangles, clips and image copies. A second kind of test has no formula and instead draws the
 * same steps by two routes, such as whole and in tiles, gathered and at once, or cleared by the
 * canvas and cleared beforehand, and requires equal images. Images start out in a paper colour, so
 * a pixel that should have been left alone shows up when touched. Pen, brush and clip are state on
 * the canvas and have to be set before the call that uses them, and gathered runs have to be ended
 * before the image is read.
 */
#include "canvas/Canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr TColor kPaper = RGB(1, 2, 3);
// Nearly black but not black, so a stroke of the default black pen still differs from untouched
// paper.
constexpr QRgb kPaperRgb = 0xFF010203;

QImage Paper(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kPaperRgb);
  return img;
}

// Forces the alpha byte to FF so that comparisons with ToRgb results depend on red, green and blue
// alone.
QRgb Px(const QImage& img, int x, int y) {
  return img.pixel(x, y) | 0xFF000000u;
}
// Goes channel by channel because the two types pack their bytes in different orders; qRgb also
// sets alpha to FF, which matches what Px returns.
QRgb ToRgb(TColor c) {
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The pixels of a 1-px line by the closed form, step by step from its start: step i of n along the
// major axis, the minor coordinate rounded to the nearest pixel with halves upwards.
// The minor coordinate of step i of that line (n steps along its major axis, n > 0).
long long ThinMinorAt(long long x0, long long y0, long long x1, long long y1, long long i) {
  // Widened to 64 bits by the parameters: ends near both limits of int lie almost 2^32 apart,
  // which an int difference could not hold.
  const long long dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
  const long long dn = xMajor ? dy : dx;
  // Rounding i*dn/n to nearest is floor(i*dn/n + 1/2), here written over the common denominator 2n
  // so that no fraction is lost. For (1,1) to (5,2), n is 4 and dn is 1: step 2 gives num = 8 and
  // q = 1, so the exact half goes up to row 2. With i and dn both near 2^32 the product passes 64
  // bits, hence the 128-bit type.
  const __int128 num = 2 * __int128(i) * dn + n;
  __int128 q = num / (2 * n);
  // Division truncates towards zero, so a negative quotient with a remainder needs one less to be
  // a floor. For (20,20) to (18,12), step 3 gives num = -12 + 8 = -4 over 16: truncated 0, floored
  // -1, so column 19. Step 2 gives num = 0, an exact half, and stays in column 20.
  if (num % (2 * n) != 0 && num < 0) --q;
  return (xMajor ? y0 : x0) + (long long)q;
}

// Lists the pixels as (x, y) in drawing order, so an index into the result is the step number that
// dash patterns count by. A segment of no length gives an empty list and never reaches the
// division by 2n in ThinMinorAt.
std::vector<std::pair<long long, long long>> ThinSteps(long long x0, long long y0, long long x1,
                                                       long long y1) {
  std::vector<std::pair<long long, long long>> out;
  const long long dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
  // Stops before n, which leaves out the end pixel; a line continued from there draws it as its
  // own first step.
  for (long long i = 0; i < n; ++i) {
    // The major coordinate moves exactly one pixel per step, towards the end point, so no two
    // steps share a pixel.
    const long long major = (xMajor ? x0 : y0) + ((xMajor ? dx : dy) > 0 ? i : -i);
    const long long minor = ThinMinorAt(x0, y0, x1, y1, i);
    // Turns major and minor back into x and y.
    out.push_back(xMajor ? std::make_pair(major, minor) : std::make_pair(minor, major));
  }
  return out;
}

// Whether the centre of pixel (px, py) lies within width/2 of the segment, by exact rationals.
bool InCapsule(long long px, long long py, long long x0, long long y0, long long x1, long long y1,
               int width) {
  // Both sides of distance <= width/2 are squared and multiplied by 4, which removes the root and
  // the half: 4 * distance² <= width². The <= makes a pixel centre exactly on the rim count as
  // covered.
  const __int128 w2 = __int128(width) * width;
  const __int128 dx = x1 - x0, dy = y1 - y0, vx = px - x0, vy = py - y0;
  // dot is the position of the pixel's projection on the segment, scaled so that 0 is the start
  // and d2 is the end. It decides which of the three distances below applies.
  const __int128 d2 = dx * dx + dy * dy, dot = vx * dx + vy * dy;
  // At or before the start, or with no length at all, the nearest point is the start itself, which
  // gives the line a round cap.
  if (d2 == 0 || dot <= 0) return 4 * (vx * vx + vy * vy) <= w2;
  // Past the end, the distance is taken to the end point, giving the other round cap.
  if (dot >= d2) return 4 * ((px - x1) * __int128(px - x1) + (py - y1) * __int128(py - y1)) <= w2;
  // Between the ends, the squared distance to the line is cross²/d2; multiplying by d2 avoids the
  // division. For (10,10) to (30,10) at width 3, pixel (15,11) has cross = -20, and 1600 <= 9 *
  // 400 puts it inside; pixel (15,12) has cross = -40, and 6400 puts it outside.
  const __int128 cross = vx * dy - vy * dx;
  return 4 * cross * cross <= w2 * d2;
}

// Direction matters: a thin line leaves out the pixel at (x1, y1), and a dash pattern counts from
// (x0, y0).
struct TSeg {
  int x0, y0, x1, y1;
};

// s drawn in red with a pen of `width`, its pixels gathered into runs or written at once.
void DrawRed(TCanvas& c, const TSeg& s, int width, bool gathered) {
  c.Pen.Width = width;
  c.Pen.Color = clRed;
  if (gathered) c.BeginRuns();
  c.MoveTo(s.x0, s.y0);
  c.LineTo(s.x1, s.y1);
  // Callers read the image right after this returns, so what was gathered has to be in it by now.
  if (gathered) c.EndRuns();
}

TEST(CanvasTest, StartsWithSolidBlackOnePixelPenAndWhiteBrush) {
  QImage img = Paper(4, 4);
  TCanvas c(img);
  EXPECT_EQ(c.Pen.Color, clBlack);
  EXPECT_EQ(c.Pen.Style, psSolid);
  EXPECT_EQ(c.Pen.Width, 1);
  EXPECT_EQ(c.Brush.Color, clWhite);
  EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 4, 4}));
}

TEST(CanvasTest, PenWidthIgnoresNegativeValues) {
  TPen p;
  p.SetWidth(5);
  EXPECT_EQ(p.Width, 5);
  // A negative width leaves the 5 set before it, while 0 below is accepted and stored as 0, not
  // raised to 1.
  p.SetWidth(-2);
  EXPECT_EQ(p.Width, 5);
  p.SetWidth(0);
  EXPECT_EQ(p.Width, 0);
}

TEST(CanvasTest, ClipRectIsTheImageAtItsOrigin) {
  QImage img = Paper(30, 20);
  // The origin is the logical position of the image's top left pixel: 30 columns from 1000000 end
  // before 1000030, and 20 rows from -5 end before 15.
  TCanvas c(img, QPoint(1000000, -5));
  EXPECT_EQ(c.ClipRect(), (TRect{1000000, -5, 1000030, 15}));
  // The requested clip is cut to the image: left rises from 0 to 1000000 and bottom falls from 100
  // to 15, while top 0 and right 1000010 lie within it and stay.
  c.SetClipRect(TRect{0, 0, 1000010, 100});
  EXPECT_EQ(c.ClipRect(), (TRect{1000000, 0, 1000010, 15}));
}

TEST(CanvasTest, RectangleFillsTheHalfOpenAreaWhateverThePen) {
  struct TCase {
    const char* name;
    TPenStyle style;
  };
  for (const TCase& tc : {TCase{"clear pen", psClear}, TCase{"solid pen", psSolid}}) {
    SCOPED_TRACE(tc.name);
    QImage img = Paper(12, 10);
    TCanvas c(img);
    c.Pen.Style = tc.style;
    c.Pen.Color = clRed;
    c.Brush.Color = clBlue;
    c.Rectangle(2, 3, 9, 8);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        // Right 9 and bottom 8 are excluded, so the last column is 8 and the last row 7. The
        // outline is the outermost ring inside that area and does not enlarge it; with a clear pen
        // the brush reaches the edge instead.
        const bool inside = x >= 2 && x < 9 && y >= 3 && y < 8;
        const bool border = inside && (x == 2 || x == 8 || y == 3 || y == 7);
        QRgb want = inside ? ToRgb(clBlue) : kPaperRgb;
        if (border && tc.style != psClear) want = ToRgb(clRed);
        ASSERT_EQ(Px(img, x, y), want) << x << "," << y;
      }
  }
}

TEST(CanvasTest, FillRectClipsToTheImage) {
  QImage img = Paper(10, 10);
  TCanvas c(img, QPoint(100, 100));
  c.Brush.Color = clLime;
  // The image spans 100 to 109 on both axes. Right edge 105 leaves columns 100 to 104, which are
  // image columns 0 to 4; the other edges lie outside and are cut off.
  c.FillRect(TRect{-2000000000, 95, 105, 2000000000});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Px(img, x, y), x < 5 ? ToRgb(clLime) : kPaperRgb);
}

TEST(CanvasTest, ThinLinesFollowTheClosedFormAndLeaveOutTheEndPixel) {
  const std::vector<TSeg> segs = {{2, 3, 30, 3},
                                  {30, 3, 2, 3},
                                  {5, 1, 5, 25},
                                  {5, 25, 5, 1},
                                  {1, 1, 20, 20},
                                  {20, 1, 1, 20},
                                  {3, 4, 28, 11},
                                  {28, 11, 3, 4},
                                  {3, 2, 9, 27},
                                  {9, 27, 3, 2},
                                  {0, 0, 31, 1},
                                  {31, 30, 0, 29},
                                  {7, 7, 8, 7},
                                  {7, 7, 7, 8},
                                  {4, 20, 27, 13},
                                  // exact halves between two rows or columns
                                  {1, 1, 5, 2},
                                  {2, 5, 10, 7},
                                  {10, 10, 6, 12},
                                  {3, 3, 4, 7},
                                  {20, 20, 18, 12}};
  // Widths 0 and 1 are held to the same expectation, both when written at once and when gathered.
  for (bool gathered : {false, true})
    for (int width : {0, 1}) {
      for (const TSeg& s : segs) {
        SCOPED_TRACE(::testing::Message() << (gathered ? "gathered, " : "") << "width " << width << " "
                                          << s.x0 << "," << s.y0 << " -> " << s.x1 << "," << s.y1);
        QImage img = Paper(32, 32);
        TCanvas c(img);
        DrawRed(c, s, width, gathered);
        // The pen ends on the end point although that pixel was not drawn, so a following LineTo
        // starts there without a gap.
        EXPECT_EQ(c.PenPos(), QPoint(s.x1, s.y1));
        std::set<std::pair<long long, long long>> want;
        for (auto p : ThinSteps(s.x0, s.y0, s.x1, s.y1)) want.insert(p);
        // Checks the expectation itself before the image: one pixel per step of the longer axis,
        // so (3,4) to (28,11) must give 25, with the start among them and the end not.
        EXPECT_EQ(want.size(), size_t(std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0))));
        EXPECT_TRUE(want.count({s.x0, s.y0}));
        EXPECT_FALSE(want.count({s.x1, s.y1}));
        for (int y = 0; y < 32; ++y)
          for (int x = 0; x < 32; ++x)
            ASSERT_EQ(Px(img, x, y), want.count({x, y}) ? ToRgb(clRed) : kPaperRgb);
      }
    }
}

TEST(CanvasTest, LineToTheSamePointDrawsNothing) {
  // Wide pens are included because InCapsule would report a round dot for a segment of no length;
  // the canvas is expected to draw none.
  for (int width : {1, 3, 6}) {
    QImage img = Paper(9, 9);
    TCanvas c(img);
    c.Pen.Width = width;
    c.MoveTo(4, 4);
    c.LineTo(4, 4);
    EXPECT_EQ(img, Paper(9, 9)) << width;
  }
}

// The pattern counts steps from the line's start, also where the start lies outside the image, in
// either direction along either axis and on a slant.
TEST(CanvasTest, DashesAndDotsCountFromTheStartAndFillGapsWithTheBrush) {
  struct TCase {
    const char* name;
    TPenStyle style;
    int on, period;
  };
  // Horizontal, vertical and slanted lines in both directions, whose starts lie outside the 60 by
  // 40 image, so the pattern is already some way along when it enters.
  const std::vector<TSeg> segs = {{99, 1, -1, 1},   {-30, 7, 50, 7},   {3, -45, 3, 39},
                                  {58, 39, 58, -9}, {-20, -5, 70, 31}, {41, 60, 30, -8}};
  // A dash is 18 steps of pen and 6 of brush, a dot 3 and 3.
  for (const TCase& tc : {TCase{"dash", psDash, 18, 24}, TCase{"dot", psDot, 3, 6}}) {
    for (const TSeg& sg : segs) {
      SCOPED_TRACE(::testing::Message()
                   << tc.name << " " << sg.x0 << "," << sg.y0 << " -> " << sg.x1 << "," << sg.y1);
      QImage img = Paper(60, 40);
      TCanvas c(img);
      c.Pen.Style = tc.style;
      c.Pen.Color = clRed;
      c.Brush.Color = clYellow;
      c.MoveTo(sg.x0, sg.y0);
      c.LineTo(sg.x1, sg.y1);
      std::map<std::pair<long long, long long>, QRgb> want;
      const auto steps = ThinSteps(sg.x0, sg.y0, sg.x1, sg.y1);
      // The index runs from the line's start, including steps outside the image. On (-30,7) to
      // (50,7), column 0 is step 30; for dashes 30 % 24 = 6, so it is red up to column 11, yellow
      // in columns 12 to 17, and red again from column 18, which is step 48.
      for (size_t i = 0; i < steps.size(); ++i)
        want[steps[i]] = int(i) % tc.period < tc.on ? ToRgb(clRed) : ToRgb(clYellow);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
          const auto it = want.find({x, y});
          ASSERT_EQ(Px(img, x, y), it == want.end() ? kPaperRgb : it->second) << x << "," << y;
        }
    }
  }
}

TEST(CanvasTest, ClearPenDrawsNoLine) {
  QImage img = Paper(10, 10);
  TCanvas c(img);
  c.Pen.Style = psClear;
  c.MoveTo(0, 5);
  c.LineTo(10, 5);
  EXPECT_EQ(img, Paper(10, 10));
  // Only the drawing is suppressed; the position still moves.
  EXPECT_EQ(c.PenPos(), QPoint(10, 5));
}

TEST(CanvasTest, WidePensCoverExactlyThePixelsWithinHalfTheWidth) {
  const std::vector<TSeg> segs = {{10, 10, 30, 10}, {10, 5, 10, 30}, {5, 5, 34, 30},   {34, 3, 6, 12},
                                  {20, 20, 21, 35}, {3, 36, 37, 2},  {18, 18, 19, 18}, {12, 30, 30, 29}};
  // Even and odd widths differ in whether pixel centres fall exactly on the rim. Along row 10,
  // width 2 covers rows 9 to 11 because distance 1 equals half the width, and width 3 covers the
  // same three rows; width 4 covers five.
  for (int width : {2, 3, 4, 5, 8, 11}) {
    for (TPenStyle style : {psSolid, psDash}) {
      for (const TSeg& s : segs) {
        SCOPED_TRACE(::testing::Message() << "width " << width << " style " << style << " " << s.x0 << ","
                                          << s.y0 << " -> " << s.x1 << "," << s.y1);
        QImage img = Paper(40, 40);
        TCanvas c(img);
        c.Pen.Width = width;
        c.Pen.Style = style;  // wide pens draw solid, as the platform's do
        c.Pen.Color = clNavy;
        c.MoveTo(s.x0, s.y0);
        c.LineTo(s.x1, s.y1);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Px(img, x, y),
                      InCapsule(x, y, s.x0, s.y0, s.x1, s.y1, width) ? ToRgb(clNavy) : kPaperRgb)
                << x << "," << y;
      }
    }
  }
}

// Lines far longer than the image, crossing it at extreme logical coordinates: each pixel is the one
// the whole line has there, and the work is bounded by the image (the test would not end otherwise).
TEST(CanvasTest, HugeLinesCrossingTheImageMatchTheirClosedForm) {
  // Coordinate differences here reach 4294967294, beyond the range of int. The first two segments
  // are one line drawn in both directions.
  const std::vector<TSeg> segs = {{-2000000000, -1000000000, 2000000000, 1000000003},
                                  {2000000000, 1000000003, -2000000000, -1000000000},
                                  {-2000000000, 5, 2000000000, 7},
                                  {3, -2147483647, 5, 2147483647},
                                  {-2147483647, 2147483647, 2147483647, -2147483647},
                                  {-1000000007, -2100000000, 1000000000, 2100000000},
                                  // both sides of where wide lines need more than 64 bits
                                  {-268435456, -10, 268435456, 40},
                                  {-268435457, -10, 268435456, 40},
                                  {3, -268435456, 9, 268435456},
                                  {3, -268435457, 9, 268435456}};
  // The third origin is placed far out on the path of the first segment, which at x = 1000000 has
  // y of about 500001.5 and so still crosses the image.
  const QPoint origins[] = {QPoint(-20, -10), QPoint(0, 0), QPoint(1000000, 500000)};
  for (const TSeg& s : segs) {
    for (QPoint o : origins) {
      for (int width : {1, 3, 6})
        for (bool gathered : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << (gathered ? "gathered, " : "") << "width " << width << " origin " << o.x() << ","
                       << o.y() << " seg " << s.x0 << "," << s.y0 << " -> " << s.x1 << "," << s.y1);
          QImage img = Paper(40, 30);
          TCanvas c(img, o);
          DrawRed(c, s, width, gathered);
          for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
              const long long px = o.x() + x, py = o.y() + y;
              bool want;
              // Listing billions of steps with ThinSteps is out of the question, so the formula is
              // solved the other way round: from the pixel to the one step that could have drawn
              // it.
              if (width <= 1) {
                // The step whose major coordinate is this pixel's, by the closed form.
                const long long dx = (long long)s.x1 - s.x0, dy = (long long)s.y1 - s.y0;
                const bool xMajor = std::llabs(dx) >= std::llabs(dy);
                const long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
                const long long i =
                    xMajor ? (dx > 0 ? px - s.x0 : s.x0 - px) : (dy > 0 ? py - s.y0 : s.y0 - py);
                // The pixel is drawn if that step exists, the end excluded, and its minor
                // coordinate is the pixel's. For (-2000000000,5) to (2000000000,7), x = 0 is step
                // 2000000000 of 4000000000, and the minor coordinate there is 6.
                want = i >= 0 && i < n && ThinMinorAt(s.x0, s.y0, s.x1, s.y1, i) == (xMajor ? py : px);
              } else {
                // Near these lines the cross products stay far below 2^62: exact in 128 bits.
                want = InCapsule(px, py, s.x0, s.y0, s.x1, s.y1, width);
              }
              ASSERT_EQ(Px(img, x, y), want ? ToRgb(clRed) : kPaperRgb) << x << "," << y;
            }
        }
    }
  }
}

// Random strokes of every kind, painted whole and painted as tiles at several offsets: identical.
TEST(CanvasTest, TilesOfAPictureEqualThePictureWhole) {
  // A fixed seed, so that a failing stroke comes back on the next run.
  std::mt19937 rng(7);
  // Reaches beyond the 120 by 90 picture on all sides, so strokes also begin, end or lie wholly
  // outside it.
  std::uniform_int_distribution<int> coord(-40, 140);
  const int W = 120, H = 90;
  struct TStroke {
    TSeg seg;
    int width;
    TPenStyle style;
    TColor color;
  };
  std::vector<TStroke> strokes;
  const TPenStyle styles[] = {psSolid, psDash, psDot};
  for (int k = 0; k < 300; ++k)
    strokes.push_back({{coord(rng), coord(rng), coord(rng), coord(rng)},
                       int(rng() % 7),
                       styles[rng() % 3],
                       RGB(int(rng() % 256), int(rng() % 256), int(rng() % 256))});
  // Repeats the whole drawing in the same logical coordinates whatever the origin; the image's
  // size and place alone decide which part is kept. The canvas goes out of scope before the image
  // is compared.
  auto paint = [&](QImage& img, QPoint origin) {
    TCanvas c(img, origin);
    c.Brush.Color = clGray;
    // Five pixels larger than the picture on each side, so the outline drawn by the default pen
    // falls outside and the background is plain grey.
    c.Rectangle(-5, -5, W + 5, H + 5);
    for (const TStroke& s : strokes) {
      c.Pen.Width = s.width;
      c.Pen.Style = s.style;
      c.Pen.Color = s.color;
      // Flips the 24 colour bits, so the gaps of dashes and dots never have the stroke's own
      // colour and an error in the pattern's phase shows.
      c.Brush.Color = s.color ^ 0x00FFFFFF;
      c.MoveTo(s.seg.x0, s.seg.y0);
      c.LineTo(s.seg.x1, s.seg.y1);
    }
  };
  QImage whole = Paper(W, H);
  paint(whole, QPoint(0, 0));
  for (int tw : {1, 7, 33, 64}) {
    for (int th : {1, 13, 90}) {
      for (int y0 = 0; y0 < H; y0 += th) {
        for (int x0 = 0; x0 < W; x0 += tw) {
          // The last tile of a row or column may be smaller: 120 columns in tiles of 33 leave 21,
          // and 90 rows in tiles of 13 leave 12.
          const int w = std::min(tw, W - x0), h = std::min(th, H - y0);
          QImage tile = Paper(w, h);
          paint(tile, QPoint(x0, y0));
          ASSERT_EQ(tile, whole.copy(x0, y0, w, h)) << "tile " << x0 << "," << y0 << " " << w << "x" << h;
        }
      }
    }
  }
}

TEST(CanvasTest, SetClipRectLimitsDrawing) {
  QImage img = Paper(20, 20);
  TCanvas c(img);
  c.SetClipRect(TRect{5, 5, 10, 10});
  c.Brush.Color = clRed;
  c.FillRect(TRect{0, 0, 20, 20});
  c.Pen.Width = 3;
  // This black line of width 3 covers rows 14 to 16, below the clip that ends before row 10, so
  // the expected picture holds the red fill and no black.
  c.MoveTo(0, 15);
  c.LineTo(20, 15);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(Px(img, x, y), x >= 5 && x < 10 && y >= 5 && y < 10 ? ToRgb(clRed) : kPaperRgb);
}

TEST(CanvasTest, TextOutFillsItsCellWithTheBrushAndMovesThePen) {
  QImage img = Paper(200, 60);
  // Logical (0, 0) is image pixel (10, 5) with this origin, which leaves paper to the left and
  // above the cell to check for stray pixels.
  TCanvas c(img, QPoint(-10, -5));
  c.Font = QFont(QStringLiteral("MS Sans Serif"));
  c.Font.setPixelSize(13);
  c.Brush.Color = clYellow;
  const QString s = QStringLiteral("  1.75V");
  const int w = c.TextWidth(s), h = c.TextHeight(s);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // The height belongs to the font and not to the letters, so a descender does not change it.
  EXPECT_EQ(c.TextHeight(QStringLiteral("gV")), h);
  c.TextOut(0, 0, s);
  EXPECT_EQ(c.PenPos(), QPoint(w, 0));
  int ink = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inCell = x >= 10 && x < 10 + w && y >= 5 && y < 5 + h;
      const QRgb p = Px(img, x, y);
      if (!inCell) {
        ASSERT_EQ(p, kPaperRgb) << x << "," << y;
        continue;
      }
      colours.insert(p);
      if (p == qRgb(0, 0, 0)) ++ink;
    }
  // Guards against a cell that is filled but holds no glyphs.
  EXPECT_GT(ink, 10);
  // No antialiasing: only the brush and the text's colour appear.
  EXPECT_EQ(colours, (std::set<QRgb>{ToRgb(clYellow), qRgb(0, 0, 0)}));
}

TEST(CanvasTest, TextIsTheSameWhereverTheImageLies) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(13);
  QImage whole = Paper(120, 30);
  {
    TCanvas c(whole);
    c.Font = font;
    c.TextOut(7, 4, QStringLiteral("-4.5V/div"));
  }
  // The origins cut the text at different places; (11, 0), for one, starts inside the text that
  // begins at x = 7. The 50 by 17 parts stay within the 120 by 30 picture, so the copies compared
  // hold real pixels throughout.
  for (QPoint o : {QPoint(3, 2), QPoint(40, 10), QPoint(11, 0)}) {
    QImage part = Paper(50, 17);
    TCanvas c(part, o);
    c.Font = font;
    c.TextOut(7, 4, QStringLiteral("-4.5V/div"));
    EXPECT_EQ(part, whole.copy(o.x(), o.y(), 50, 17)) << o.x() << "," << o.y();
  }
}

TEST(CanvasTest, DrawCopiesAnImageUnscaledAndClipped) {
  QImage src(4, 3, QImage::Format_RGB32);
  // Red depends on the column and green on the row, so no two source pixels are alike and a shift
  // by one is noticed.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel(x, y, qRgb(x * 50, y * 80, 7));
  QImage img = Paper(10, 10);
  TCanvas c(img, QPoint(100, 200));
  c.Draw(98, 208, src);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Image pixel (0, 0) is logical (100, 200), which is column 2 and row -8 of a source drawn
      // at (98, 208). So source columns 2 and 3 land in columns 0 and 1, and source rows 0 and 1
      // in rows 8 and 9.
      const int sx = x + 2, sy = y - 8;
      const bool in = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
      ASSERT_EQ(Px(img, x, y), in ? Px(src, sx, sy) : kPaperRgb) << x << "," << y;
    }
}

}  // namespace

namespace {

// One step of a drawing: a pen change, a line, a fill, a text, or a clip change.
struct TStep {
  enum { Line, Pen, Fill, Clip, Text } Kind;
  // Their meaning follows Kind: a line's start and end, the four edges of a fill or clip, a text's
  // position in a and b, or a pen's width in a. Style is read for a pen alone; Color is the pen's,
  // or the brush's for a fill or text.
  int a = 0, b = 0, c = 0, d = 0;
  TPenStyle Style = psSolid;
  TColor Color = clBlack;
};

// Also serves the clearing test below, where the steps are replayed without gathering.
struct TRunsCase {
  const char* Name;
  std::vector<TStep> Steps;
};

// Random lines of one pen: many short steep ones, as a dense trace makes, some long, some outside.
std::vector<TStep> RandomLines(unsigned seed, int count, int width, TColor color) {
  std::mt19937 rng(seed);
  // The pen comes first, so the list replaces whatever pen an earlier part of a joined drawing
  // left behind.
  std::vector<TStep> steps{{TStep::Pen, width, 0, 0, 0, psSolid, color}};
  int x = -5, y = int(rng() % 120);
  for (int i = 0; i < count; ++i) {
    // x advances by 0 to 2, about one column per line, and y jumps anywhere from -10 to 129.
    // Several steep lines therefore share a column, and 600 of them run well past the 200 columns
    // of the image.
    const int nx = x + int(rng() % 3), ny = int(rng() % 140) - 10;
    steps.push_back({TStep::Line, x, y, nx, ny});
    x = nx;
    y = ny;
  }
  steps.push_back({TStep::Line, x, y, x + 400, y + 7});  // far out to the right
  return steps;
}

// Keeps the order of the parts, which decides what lies on top; pen, brush and clip carry over
// from one part to the next.
std::vector<TStep> Join(std::initializer_list<std::vector<TStep>> parts) {
  std::vector<TStep> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Leaves gathering to the caller, so the same steps can be replayed either way. A brush set by a
// fill or text stays set and colours the gaps of later dashed lines.
void Replay(TCanvas& c, const std::vector<TStep>& steps) {
  for (const TStep& s : steps) {
    switch (s.Kind) {
      case TStep::Pen:
        c.Pen.Width = s.a;
        c.Pen.Style = s.Style;
        c.Pen.Color = s.Color;
        break;
      case TStep::Line:
        c.MoveTo(s.a, s.b);
        c.LineTo(s.c, s.d);
        break;
      case TStep::Fill:
        c.Brush.Color = s.Color;
        c.FillRect(TRect{s.a, s.b, s.c, s.d});
        break;
      case TStep::Clip:
        c.SetClipRect(TRect{s.a, s.b, s.c, s.d});
        break;
      case TStep::Text:
        c.Brush.Color = s.Color;
        c.TextOut(s.a, s.b, QStringLiteral("Kv 1.5"));
        break;
    }
  }
}

TEST(CanvasTest, GatheredRunsGiveThePictureOfLinesDrawnAtOnce) {
  const TRunsCase cases[] = {
      {"dense thin trace", RandomLines(1, 600, 1, clYellow)},
      {"dense wide trace", RandomLines(2, 600, 3, clAqua)},
      {"wide pen of 5", RandomLines(3, 300, 5, clRed)},
      {"two colours, the second over the first",
       Join({RandomLines(4, 300, 1, clLime), RandomLines(5, 300, 3, clFuchsia)})},
      {"a dashed line between gathered ones goes over them in its order",
       Join({RandomLines(6, 200, 1, clLime),
             {{TStep::Pen, 1, 0, 0, 0, psDash, clBlue}},
             {{TStep::Line, -3, 60, 190, 62}, {TStep::Line, 40, -5, 41, 150}},
             RandomLines(7, 100, 1, clLime)})},
      {"a fill between gathered lines covers those before it",
       Join({RandomLines(8, 200, 3, clLime),
             {{TStep::Fill, 20, 20, 90, 80, psSolid, clNavy}},
             RandomLines(9, 100, 1, clLime)})},
      {"a clip change keeps what was gathered", Join({RandomLines(10, 200, 3, clLime),
                                                      {{TStep::Clip, 30, 10, 150, 100}},
                                                      RandomLines(11, 200, 1, clYellow)})},
      {"runs apart in one column",
       {{TStep::Pen, 1, 0, 0, 0, psSolid, clWhite},
        {TStep::Line, 50, 10, 50, 20},
        {TStep::Line, 50, 40, 50, 45},
        {TStep::Line, 50, 21, 50, 30},
        {TStep::Line, 50, 5, 50, 90}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // With the second origin the image shows columns 17 to 216 and rows -9 to 120, so the same
    // steps meet its edges elsewhere.
    for (QPoint origin : {QPoint(0, 0), QPoint(17, -9)}) {
      QImage direct = Paper(200, 130), gathered = Paper(200, 130);
      {
        TCanvas canvas(direct, origin);
        Replay(canvas, c.Steps);
      }
      {
        TCanvas canvas(gathered, origin);
        // One gathering spans the whole replay, with its changes of pen, fills and clip, so the
        // canvas has to keep the order of drawing across them.
        canvas.BeginRuns();
        Replay(canvas, c.Steps);
        canvas.EndRuns();
      }
      // Counts the differing pixels instead of stopping at the first, so a failure tells how far
      // the pictures are apart.
      int differ = 0;
      for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 200; ++x) differ += Px(direct, x, y) != Px(gathered, x, y);
      EXPECT_EQ(differ, 0) << "origin " << origin.x() << "," << origin.y();
      // The case draws something, so the comparison means something.
      EXPECT_NE(direct, Paper(200, 130));
    }
  }
}

// A canvas made to clear its image first gives the picture of an image cleared before the canvas,
// whatever comes first: a fill of whole rows (which takes the clearing's place there), a fill of
// part of a row, a fill under a narrower clip, lines, text, or nothing at all; on an image whose rows
// lie end to end and on one whose rows are padded.
TEST(CanvasTest, ClearingFirstGivesThePictureOfAClearedImage) {
  // Not used by the steps of the cases, so a pixel wrongly left in it or missing it can be told
  // from a drawn one.
  constexpr TColor kBox = RGB(9, 80, 200);
  const TRunsCase cases[] = {
      {"nothing drawn", {}},
      {"whole rows in the middle, then lines",
       Join({{{TStep::Fill, -50, 30, 400, 70, psSolid, clBlack}}, RandomLines(12, 80, 1, clYellow)})},
      {"whole rows from the top", {{TStep::Fill, -50, -20, 400, 50, psSolid, clNavy}}},
      {"whole rows past the bottom", {{TStep::Fill, 0, 100, 1000, 900, psSolid, clNavy}}},
      {"every row", {{TStep::Fill, -1000, -1000, 1000, 1000, psSolid, clMaroon}}},
      {"part of the rows' width", {{TStep::Fill, 20, 10, 150, 60, psSolid, clNavy}}},
      {"whole rows under a narrower clip",
       {{TStep::Clip, 10, 0, 120, 130}, {TStep::Fill, -50, 5, 400, 90, psSolid, clNavy}}},
      {"a line first, then whole rows",
       {{TStep::Pen, 3, 0, 0, 0, psSolid, clLime},
        {TStep::Line, 0, 0, 190, 120},
        {TStep::Fill, -50, 40, 400, 60, psSolid, clNavy}}},
      {"dashed grid lines", {{TStep::Pen, 1, 0, 0, 0, psDash, clGray}, {TStep::Line, -5, 64, 260, 64}}},
      {"text first", {{TStep::Text, 30, 40, 0, 0, psSolid, clWhite}}},
      {"a fill outside the image", {{TStep::Fill, 500, 500, 600, 600, psSolid, clNavy}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (QPoint origin : {QPoint(0, 0), QPoint(17, -9)}) {
      // Padding is in pixels of 4 bytes: 0 gives rows of 800 bytes end to end, 3 gives rows of 812
      // bytes.
      for (int padding : {0, 3}) {
        const int w = 200, h = 130, bpl = (w + padding) * 4;
        // Both buffers start as the same grey noise value, not the box colour, so a row that was
        // never cleared differs from the reference.
        std::vector<uchar> before(size_t(bpl) * h, 0x5A), deferred(size_t(bpl) * h, 0x5A);
        // The image works directly on the vector's memory and does not own it, so the vectors must
        // outlive the images, and the padding can be inspected through the vector afterwards.
        QImage first(before.data(), w, h, bpl, QImage::Format_RGB32);
        QImage later(deferred.data(), w, h, bpl, QImage::Format_RGB32);
        first.fill(ToRgb(kBox));
        {
          TCanvas canvas(first, origin);
          Replay(canvas, c.Steps);
        }
        {
          // The third argument is the colour to clear to. The case without steps makes no drawing
          // call at all, so the clearing has to be complete by the time this canvas is destroyed
          // at the end of the block.
          TCanvas canvas(later, origin, kBox);
          Replay(canvas, c.Steps);
        }
        EXPECT_EQ(later, first) << "origin " << origin.x() << "," << origin.y() << " padding " << padding;
        // The padding beside the rows is not the image's and stays as it was.
        for (int y = 0; y < h && padding > 0; ++y)
          ASSERT_EQ(deferred[size_t(y) * bpl + size_t(w) * 4], 0x5A) << "row " << y;
      }
    }
  }
}

}  // namespace
