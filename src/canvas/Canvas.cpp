#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#include "QtColor.h"
#include "RowSweep.h"

// Every pixel a line touches is decided by exact integer arithmetic from the line's own end points
// and the pixel's logical coordinates, never from where the image or the clip starts. That is what
// makes a picture painted in tiles identical to one painted whole, and it lets a line that is
// millions of pixels long start its work at the clip edge instead of walking from its far end.

namespace {

using TInt128 = __int128;
using TUInt128 = unsigned __int128;

bool FitsInt64(TInt128 v) {
  return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

// floor(a / b) for b > 0; in 64 bits when both fit, as 128-bit division is slow.
TInt128 FloorDiv(TInt128 a, TInt128 b) {
  if (FitsInt64(a) && FitsInt64(b)) {
    const int64_t aa = static_cast<int64_t>(a), bb = static_cast<int64_t>(b);
    int64_t q = aa / bb;
    if (aa % bb != 0 && aa < 0) --q;
    return q;
  }
  TInt128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

TInt128 CeilDiv(TInt128 a, TInt128 b) {
  return -FloorDiv(-a, b);
}

// floor(sqrt(v)) for v < 2^127: a floating estimate, made exact by integer checks.
TUInt128 ISqrt(TUInt128 v) {
  TUInt128 r;
  if (v >> 64 == 0) {
    r = static_cast<uint64_t>(sqrtl(static_cast<long double>(static_cast<uint64_t>(v))));
  } else {
    r = static_cast<TUInt128>(sqrtl(static_cast<long double>(v)));
  }
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// The first index in [lo, hi) where a monotone predicate (false ... false true ... true) holds, or hi.
template <class Pred>
int64_t FirstTrue(int64_t lo, int64_t hi, Pred pred) {
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (pred(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// n pixels from p on, all v. The C library's fill of wide characters, where they are 32 bits, picks
// the widest stores the processor has and string stores for long stretches, which do not read the
// lines they overwrite: several times faster than a loop of stores over a picture.
void FillPixels(uint32_t* p, int64_t n, uint32_t v) {
  if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), static_cast<size_t>(n));
  } else {
    std::fill_n(p, n, v);
  }
}

uint32_t Rgb(TColor c) {
  return ColorToQColor(c).rgb() | 0xFF000000u;
}

int32_t Saturate32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

bool IsEmpty(const TRect& r) {
  return r.Left >= r.Right || r.Top >= r.Bottom;
}

// Widths up to this get a table of disk half-heights; wider pens compute them on demand.
constexpr int kMaxTabledWidth = 8192;

// Dash patterns of 1-px pens, in pixels from the line's start: dashes 18 on 6 off, dots 3 on 3 off.
constexpr int kDashOn = 18, kDashPeriod = 24, kDotOn = 3, kDotPeriod = 6;

}  // namespace

TCanvas::TCanvas(QImage& image, QPoint origin) : FImage(image), FOrigin(origin) {
  if (FImage.format() != QImage::Format_RGB32 && FImage.format() != QImage::Format_ARGB32 &&
      FImage.format() != QImage::Format_ARGB32_Premultiplied)
    FImage = FImage.convertToFormat(QImage::Format_RGB32);
  FImageRect = TRect{origin.x(), origin.y(), Saturate32(int64_t(origin.x()) + FImage.width()),
                     Saturate32(int64_t(origin.y()) + FImage.height())};
  FClip = FImageRect;
  FBits = FImage.bits();  // detached here, once
  FBpl = FImage.bytesPerLine();
}

TCanvas::TCanvas(QImage& image, QPoint origin, TColor background) : TCanvas(image, origin) {
  FClearPending = true;
  FClearRgb = Rgb(background);
}

TCanvas::~TCanvas() {
  FlushRuns();
  ClearPending();
}

void TCanvas::ClearPending() {
  if (!FClearPending) return;
  FClearPending = false;
  FillRows(0, FImage.height(), FClearRgb);
}

void TCanvas::FillRows(int64_t first, int64_t beyond, uint32_t rgb) {
  if (first >= beyond) return;
  uchar* bits = FBits;
  const qsizetype bpl = FBpl;
  const int64_t width = FImage.width();
  if (bpl == width * 4) {  // the rows lie end to end
    FillPixels(reinterpret_cast<uint32_t*>(bits + first * bpl), (beyond - first) * width, rgb);
    return;
  }
  for (int64_t y = first; y < beyond; ++y)
    FillPixels(reinterpret_cast<uint32_t*>(bits + y * bpl), width, rgb);
}

void TCanvas::SetClipRect(const TRect& r) {
  FlushRuns();  // the runs are kept per column of the clip
  FClip = Intersect(r, FImageRect);
}

QFont TCanvas::TextFont() const {
  QFont f = Font;
  f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
  return f;
}

void TCanvas::FillArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t rgb) {
  x1 = std::max<int64_t>(x1, FClip.Left);
  y1 = std::max<int64_t>(y1, FClip.Top);
  x2 = std::min<int64_t>(x2, FClip.Right);
  y2 = std::min<int64_t>(y2, FClip.Bottom);
  if (x1 >= x2 || y1 >= y2) return;
  FlushRuns();
  if (x1 == FImageRect.Left && x2 == FImageRect.Right && FImageRect.Width() == FImage.width()) {
    // Whole rows: while the clearing is put off, these rows need only this fill.
    const int64_t first = y1 - FImageRect.Top, beyond = y2 - FImageRect.Top;
    if (FClearPending) {
      FClearPending = false;
      FillRows(0, first, FClearRgb);
      FillRows(beyond, FImage.height(), FClearRgb);
    }
    FillRows(first, beyond, rgb);
    return;
  }
  ClearPending();
  uchar* bits = FBits;
  const qsizetype bpl = FBpl;
  for (int64_t y = y1; y < y2; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bits + (y - FImageRect.Top) * bpl);
    FillPixels(row + (x1 - FImageRect.Left), x2 - x1, rgb);
  }
}

void TCanvas::FillRect(const TRect& r) {
  FillArea(r.Left, r.Top, r.Right, r.Bottom, Rgb(Brush.Color));
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // The whole of [x1, x2) x [y1, y2) is filled whatever the pen; the outline, when there is one,
  // runs along the outermost pixels.
  FillArea(x1, y1, x2, y2, Rgb(Brush.Color));
  if (Pen.Style == psClear || x1 == x2 || y1 == y2) return;
  const int64_t r = int64_t(x2) - 1, b = int64_t(y2) - 1;
  if (r == x1 && b == y1) {  // a single pixel: every side of the outline is empty
    FillArea(x1, y1, x1 + 1, y1 + 1, Rgb(Pen.Color));
    return;
  }
  DrawSegment(x1, y1, r, y1);
  DrawSegment(r, y1, r, b);
  DrawSegment(r, b, x1, b);
  DrawSegment(x1, b, x1, y1);
}

uint32_t TCanvas::PenRgb() {
  // A system colour goes through the palette, which is not cheap at thousands of strokes a paint.
  if (Pen.Color != FPenRgbColor || !FPenRgbValid) {
    FPenRgb = Rgb(Pen.Color);
    FPenRgbColor = Pen.Color;
    FPenRgbValid = true;
  }
  return FPenRgb;
}

void TCanvas::BeginRuns() {
  FlushRuns();
  FGathering = true;
}

void TCanvas::EndRuns() {
  FlushRuns();
  FGathering = false;
}

void TCanvas::WriteRun(int64_t x, int64_t ylo, int64_t yhi, uint32_t rgb) {
  const qsizetype bpl = FBpl;
  uchar* p = FBits + (ylo - FImageRect.Top) * bpl + (x - FImageRect.Left) * 4;
  for (int64_t y = ylo; y <= yhi; ++y, p += bpl) *reinterpret_cast<uint32_t*>(p) = rgb;
}

// Every stroke column passes here: the common case, one more run of the colour being gathered,
// is kept small enough to sit in the stroke's loop.
[[gnu::always_inline]] inline void TCanvas::PenRun(int64_t x, int64_t ylo, int64_t yhi, uint32_t rgb) {
  if (!FAnyRun || rgb != FRunRgb) [[unlikely]] {  // a run is gathered only while gathering
    if (!FGathering) {
      WriteRun(x, ylo, yhi, rgb);
      return;
    }
    StartRuns(rgb);
  }
  const size_t c = size_t(x - FClip.Left);
  int32_t& lo = FRunLo[c];
  int32_t& hi = FRunHi[c];
  if (lo > hi) {
    lo = int32_t(ylo);
    hi = int32_t(yhi);
  } else if (ylo <= int64_t(hi) + 1 && yhi + 1 >= lo) {
    lo = std::min(lo, int32_t(ylo));
    hi = std::max(hi, int32_t(yhi));
  } else {
    // Apart from the run gathered so far: that one is written now, and this one gathered.
    WriteRun(x, lo, hi, rgb);
    lo = int32_t(ylo);
    hi = int32_t(yhi);
  }
}

void TCanvas::StartRuns(uint32_t rgb) {
  FlushRuns();
  const size_t columns = size_t(std::max(0, FClip.Width()));
  FRunLo.assign(columns, std::numeric_limits<int32_t>::max());
  FRunHi.assign(columns, std::numeric_limits<int32_t>::min());
  FRunRgb = rgb;
  FAnyRun = true;
}

void TCanvas::FlushRuns() {
  if (!FAnyRun) return;
  FAnyRun = false;
  const int64_t columns = int64_t(FRunLo.size());
  int64_t top = std::numeric_limits<int64_t>::max(), bottom = std::numeric_limits<int64_t>::min();
  int64_t first = columns, last = -1, pixels = 0;
  for (int64_t c = 0; c < columns; ++c) {
    if (FRunLo[size_t(c)] > FRunHi[size_t(c)]) continue;
    top = std::min<int64_t>(top, FRunLo[size_t(c)]);
    bottom = std::max<int64_t>(bottom, FRunHi[size_t(c)]);
    first = std::min(first, c);
    last = c;
    pixels += int64_t(FRunHi[size_t(c)]) - FRunLo[size_t(c)] + 1;
  }
  if (last < 0) return;
  const uint32_t rgb = FRunRgb;
  // Column by column a pixel costs a new cache line and often a new page; row by row the box of
  // the runs is swept once, in order. The sweep pays where the runs fill a good part of their box.
  if (pixels * 8 < (bottom - top + 1) * (last - first + 1)) {
    for (int64_t c = first; c <= last; ++c)
      if (FRunLo[size_t(c)] <= FRunHi[size_t(c)])
        WriteRun(FClip.Left + c, FRunLo[size_t(c)], FRunHi[size_t(c)], rgb);
    return;
  }
  uchar* bits = FBits;
  const qsizetype bpl = FBpl;
  static const TRowSweep sweep = FastestRowSweep();
  const int32_t* los = FRunLo.data();
  const int32_t* his = FRunHi.data();
  for (int64_t y = top; y <= bottom; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(bits + (y - FImageRect.Top) * bpl) + (FClip.Left - FImageRect.Left);
    sweep(row, los, his, first, last, int32_t(y), rgb);
  }
}

void TCanvas::MoveTo(int32_t x, int32_t y) {
  FPenX = x;
  FPenY = y;
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  DrawSegment(FPenX, FPenY, x, y);
  FPenX = x;
  FPenY = y;
}

QPoint TCanvas::PenPos() const {
  return QPoint(static_cast<int>(FPenX), static_cast<int>(FPenY));
}

void TCanvas::DrawSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (Pen.Style == psClear) return;
  ClearPending();
  if (Pen.Width <= 1)
    ThinLine(x0, y0, x1, y1);
  else
    WideLine(x0, y0, x1, y1, Pen.Width);  // wide pens draw solid whatever their style
}

// A 1-px line has one pixel per step along its major axis, the end pixel excluded. Step i of n lies
// at major = m0 + s*i and minor = n0 + floor((2*i*dn + n) / (2*n)): the exact line rounded to the
// nearest pixel, halves towards +infinity. The minor coordinate is monotone in i, so the steps
// inside the clip form one interval found by bisection.
void TCanvas::ThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  if ((dx == 0 && dy == 0) || IsEmpty(FClip)) return;
  if (std::max(x0, x1) < FClip.Left || std::min(x0, x1) >= FClip.Right || std::max(y0, y1) < FClip.Top ||
      std::min(y0, y1) >= FClip.Bottom)
    return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  const int64_t m0 = xMajor ? x0 : y0;
  const int64_t s = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t n0 = xMajor ? y0 : x0;
  const int64_t dn = xMajor ? dy : dx;
  const int64_t mLo = xMajor ? FClip.Left : FClip.Top, mHi = xMajor ? FClip.Right : FClip.Bottom;
  const int64_t nLo = xMajor ? FClip.Top : FClip.Left, nHi = xMajor ? FClip.Bottom : FClip.Right;

  int64_t a, b;  // the steps [a, b) whose major coordinate lies in the clip
  if (s > 0) {
    a = mLo - m0;
    b = mHi - m0;
  } else {
    a = m0 - mHi + 1;
    b = m0 - mLo + 1;
  }
  a = std::max<int64_t>(a, 0);
  b = std::min(b, n);
  if (a >= b) return;

  const TInt128 den = 2 * TInt128(n);
  auto minorAt = [&](int64_t i) { return n0 + int64_t(FloorDiv(2 * TInt128(i) * dn + n, den)); };
  const int64_t minorEnd = n0 + dn;
  if (std::min(n0, minorEnd) < nLo || std::max(n0, minorEnd) >= nHi) {
    if (dn >= 0) {
      a = FirstTrue(a, b, [&](int64_t i) { return minorAt(i) >= nLo; });
      b = FirstTrue(a, b, [&](int64_t i) { return minorAt(i) >= nHi; });
    } else {
      a = FirstTrue(a, b, [&](int64_t i) { return minorAt(i) < nHi; });
      b = FirstTrue(a, b, [&](int64_t i) { return minorAt(i) < nLo; });
    }
    if (a >= b) return;
  }

  // Walk the steps with the remainder of the closed form, as Bresenham does.
  const TInt128 num = 2 * TInt128(a) * dn + n;
  const TInt128 q = FloorDiv(num, den);
  int64_t rem = int64_t(num - q * den);  // in [0, 2n)
  int64_t minor = n0 + int64_t(q);
  const int64_t twoN = 2 * n, twoDn = 2 * dn;
  // Moves minor on to the next step's.
  auto nextStep = [&] {
    rem += twoDn;
    if (rem >= twoN) {
      rem -= twoN;
      ++minor;
    } else if (rem < 0) {
      rem += twoN;
      --minor;
    }
  };

  const uint32_t penRgb = PenRgb();
  uchar* bits = FBits;
  const qsizetype bpl = FBpl;
  const int64_t left = FImageRect.Left, top = FImageRect.Top;
  if (Pen.Style == psSolid && dn == 0) {
    // Straight along an axis: one run of pixels, no minor steps (minor stays n0 since n > 0).
    const int64_t lo = s > 0 ? m0 + a : m0 - (b - 1), hi = s > 0 ? m0 + b : m0 - a + 1;
    if (!xMajor) {
      PenRun(n0, lo, hi - 1, penRgb);
    } else if (FGathering) {
      for (int64_t x = lo; x < hi; ++x) PenRun(x, n0, n0, penRgb);
    } else {
      auto* row = reinterpret_cast<uint32_t*>(bits + (n0 - top) * bpl);
      std::fill(row + (lo - left), row + (hi - left), penRgb);
    }
    return;
  }
  const uint32_t gapRgb = Pen.Style == psSolid ? penRgb : Rgb(Brush.Color);
  const int on = Pen.Style == psDash ? kDashOn : Pen.Style == psDot ? kDotOn : 1;
  const int period = Pen.Style == psDash ? kDashPeriod : Pen.Style == psDot ? kDotPeriod : 1;
  int phase = int(a % period);

  if (dn == 0) {
    // Dashed or dotted along an axis, as the grid's lines are: the pixels follow each other one
    // step apart in memory, with no minor steps to take.
    FlushRuns();  // the gaps' colour goes over what lies beneath
    const int64_t x = xMajor ? m0 + s * a : n0, y = xMajor ? n0 : m0 + s * a;
    auto* p = reinterpret_cast<uint32_t*>(bits + (y - top) * bpl) + (x - left);
    const qsizetype step = xMajor ? s : s * (bpl / qsizetype(sizeof(uint32_t)));
    for (int64_t i = a; i < b; ++i, p += step) {
      *p = phase < on ? penRgb : gapRgb;
      if (++phase == period) phase = 0;
    }
    return;
  }

  if (Pen.Style == psSolid && FGathering && !xMajor) {
    // Steep: the steps of one column follow each other and make one run, and the minor coordinate
    // moves on by one column at a time (|dn| < n). Where it moves on follows from the closed form,
    // so a line costs a division per column it crosses instead of a step per row.
    const int64_t sn = dn > 0 ? 1 : -1;
    const TInt128 twoAbsDn = 2 * TInt128(std::llabs(dn));
    int64_t i = a, column = minor;
    while (i < b) {
      // The first step whose minor lies beyond this column, k columns from n0:
      // for dn > 0, minor >= n0 + k from i >= (2k - 1) n / (2 dn) on;
      // for dn < 0, minor <= n0 - k from i > (2k - 1) n / (2 |dn|) on.
      const int64_t k = sn > 0 ? column + 1 - n0 : n0 - column + 1;
      const TInt128 num2 = TInt128(2 * k - 1) * n;
      const TInt128 next128 = sn > 0 ? CeilDiv(num2, twoAbsDn) : FloorDiv(num2, twoAbsDn) + 1;
      const int64_t next = next128 < b ? int64_t(next128) : b;
      const int64_t first = m0 + s * i, last = m0 + s * (next - 1);
      PenRun(column, std::min(first, last), std::max(first, last), penRgb);
      i = next;
      column += sn;
    }
    return;
  }
  if (Pen.Style == psSolid && FGathering) {
    for (int64_t i = a; i < b; ++i) {
      const int64_t major = m0 + s * i;
      PenRun(major, minor, minor, penRgb);
      nextStep();
    }
    return;
  }
  if (Pen.Style != psSolid) FlushRuns();  // the gaps' colour goes over what lies beneath
  if (Pen.Style == psSolid) {
    for (int64_t i = a; i < b; ++i) {
      const int64_t major = m0 + s * i;
      const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
      reinterpret_cast<uint32_t*>(bits + (y - top) * bpl)[x - left] = penRgb;
      nextStep();
    }
    return;
  }
  for (int64_t i = a; i < b; ++i) {
    const int64_t major = m0 + s * i;
    const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
    reinterpret_cast<uint32_t*>(bits + (y - top) * bpl)[x - left] = phase < on ? penRgb : gapRgb;
    if (++phase == period) phase = 0;
    nextStep();
  }
}

// The largest k >= 0 with 4 * (u^2 + k^2) <= width^2: how far a pen's disk reaches up and down in
// the column u pixels from its centre. |u| must not exceed width / 2.
[[gnu::always_inline]] inline int64_t TCanvas::DiskHalfHeight(int64_t u, int width) {
  u = std::llabs(u);
  if (width == FDiskWidth) [[likely]]
    return FDiskHalf[size_t(u)];
  return DiskHalfHeightSlow(u, width);
}

int64_t TCanvas::DiskHalfHeightSlow(int64_t u, int width) {
  const TUInt128 w2 = TUInt128(width) * TUInt128(width);
  if (width > kMaxTabledWidth) return int64_t(ISqrt((w2 - 4 * TUInt128(u) * TUInt128(u)) / 4));
  FDiskHalf.assign(size_t(width / 2) + 1, 0);
  for (int64_t k = 0; k <= width / 2; ++k)
    FDiskHalf[size_t(k)] = int64_t(ISqrt((w2 - 4 * TUInt128(k) * TUInt128(k)) / 4));
  FDiskWidth = width;
  return FDiskHalf[size_t(u)];
}

// A wide pen covers every pixel whose centre lies within width/2 of the segment: a capsule with
// round caps. Consecutive segments share their end points, so their caps make round joins, and
// the pieces of a stroke cover exactly the stroke. The capsule is the union of the two end disks
// and the band of points that project inside the segment; per column each of them is an interval
// of rows computed exactly in integers, and so is their union, as a capsule is convex.
void TCanvas::WideLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  if ((dx == 0 && dy == 0) || IsEmpty(FClip)) return;
  const int64_t reach = width / 2;
  const int64_t colLo = std::max<int64_t>(std::min(x0, x1) - reach, FClip.Left);
  const int64_t colHi = std::min<int64_t>(std::max(x0, x1) + reach, int64_t(FClip.Right) - 1);
  if (colLo > colHi) return;
  if (std::max(y0, y1) + reach < FClip.Top || std::min(y0, y1) - reach >= FClip.Bottom) return;

  const uint32_t rgb = PenRgb();
  if (dx == 0) {
    // Upright: within the reach, each column's two end disks and the band between them make one
    // run, from the lower end less the disk's half-height there to the upper end plus it.
    const int64_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    for (int64_t px = colLo; px <= colHi; ++px) {
      const int64_t k = DiskHalfHeight(px - x0, width);
      const int64_t lo = std::max<int64_t>(top - k, FClip.Top);
      const int64_t hi = std::min<int64_t>(bottom + k, int64_t(FClip.Bottom) - 1);
      if (lo <= hi) PenRun(px, lo, hi, rgb);
    }
    return;
  }

  // Near the picture, which is where strokes are drawn, every product below fits 64 bits.
  constexpr int64_t kSmall = int64_t(1) << 28;
  const bool small =
      std::max({std::llabs(x0), std::llabs(y0), std::llabs(x1), std::llabs(y1)}) <= kSmall && width <= 4096;
  if (small)
    SlantedColumns<int64_t>(x0, y0, x1, y1, width, colLo, colHi, rgb);
  else
    SlantedColumns<TInt128>(x0, y0, x1, y1, width, colLo, colHi, rgb);
}

namespace {

// floor(a / b) and ceil(a / b) for b > 0, in the type of the operands.
int64_t FloorBy(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
int64_t CeilBy(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return q;
}
TInt128 FloorBy(TInt128 a, TInt128 b) {
  return FloorDiv(a, b);
}
TInt128 CeilBy(TInt128 a, TInt128 b) {
  return CeilDiv(a, b);
}

}  // namespace

template <class I>
void TCanvas::SlantedColumns(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, int64_t colLo,
                             int64_t colHi, uint32_t rgb) {
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t reach = width / 2;
  const TInt128 w2 = TInt128(width) * width;
  const I d2 = I(dx) * dx + I(dy) * dy;
  // The band: |cross| <= (width/2) * |d| with cross = vx*dy - vy*dx. As 2*|cross| is an integer,
  // that is 2*|cross| <= floor(sqrt(width^2 * |d|^2)) = K. For a level segment it is width * |dx|.
  const I K = dy == 0 ? I(width) * std::llabs(dx) : I(ISqrt(TUInt128(w2) * TUInt128(d2)));
  const I twoAdx = 2 * I(std::llabs(dx));
  const int64_t sdy = dx >= 0 ? dy : -dy;

  for (int64_t px = colLo; px <= colHi; ++px) {
    int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
    if (std::llabs(px - x0) <= reach) {
      const int64_t k = DiskHalfHeight(px - x0, width);
      lo = y0 - k;
      hi = y0 + k;
    }
    if (std::llabs(px - x1) <= reach) {
      const int64_t k = DiskHalfHeight(px - x1, width);
      lo = std::min(lo, y1 - k);
      hi = std::max(hi, y1 + k);
    }
    const int64_t vx = px - x0;
    const I A = 2 * I(vx) * sdy;
    I blo = CeilBy(A - K, twoAdx), bhi = FloorBy(A + K, twoAdx);
    // Projection inside the segment: 0 <= vx*dx + vy*dy <= |d|^2.
    const I P = I(vx) * dx;
    if (dy == 0) {
      if (P < 0 || P > d2) blo = bhi + 1;
    } else if (dy > 0) {
      blo = std::max(blo, CeilBy(-P, I(dy)));
      bhi = std::min(bhi, FloorBy(d2 - P, I(dy)));
    } else {
      blo = std::max(blo, CeilBy(P - d2, -I(dy)));
      bhi = std::min(bhi, FloorBy(P, -I(dy)));
    }
    if (blo <= bhi) {
      lo = std::min(lo, y0 + int64_t(blo));
      hi = std::max(hi, y0 + int64_t(bhi));
    }
    lo = std::max<int64_t>(lo, FClip.Top);
    hi = std::min<int64_t>(hi, int64_t(FClip.Bottom) - 1);
    if (lo <= hi) PenRun(px, lo, hi, rgb);
  }
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString& s) {
  const QFont f = TextFont();
  const QFontMetrics fm(f, &FImage);
  const int64_t w = fm.horizontalAdvance(s), h = fm.height();
  FillArea(x, y, x + w, y + h, Rgb(Brush.Color));
  const TRect cell{Saturate32(x), Saturate32(y), Saturate32(x + w), Saturate32(y + h)};
  if (!IsEmpty(Intersect(cell, FClip))) {
    FlushRuns();
    ClearPending();
    {
      QPainter p(&FImage);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setClipRect(
          QRect(FClip.Left - FImageRect.Left, FClip.Top - FImageRect.Top, FClip.Width(), FClip.Height()));
      p.setFont(f);
      p.setPen(QColor::fromRgb(Rgb(FontColor)));
      // The cell meets the image, so its offset from the image's corner is small.
      p.drawText(QPoint(int(int64_t(x) - FImageRect.Left), int(int64_t(y) - FImageRect.Top + fm.ascent())),
                 s);
    }
    FBits = FImage.bits();
  }
  FPenX = Saturate32(x + w);
  FPenY = y;
}

int TCanvas::TextHeight(const QString& s) const {
  Q_UNUSED(s);
  return QFontMetrics(TextFont(), &FImage).height();
}

int TCanvas::TextWidth(const QString& s) const {
  return QFontMetrics(TextFont(), &FImage).horizontalAdvance(s);
}

void TCanvas::Draw(int32_t x, int32_t y, const QImage& src) {
  const QImage img = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
  const int64_t x1 = std::max<int64_t>(x, FClip.Left), y1 = std::max<int64_t>(y, FClip.Top);
  const int64_t x2 = std::min<int64_t>(int64_t(x) + img.width(), FClip.Right);
  const int64_t y2 = std::min<int64_t>(int64_t(y) + img.height(), FClip.Bottom);
  if (x1 >= x2 || y1 >= y2) return;
  FlushRuns();
  ClearPending();
  uchar* bits = FBits;
  const qsizetype bpl = FBpl;
  for (int64_t row = y1; row < y2; ++row) {
    const auto* from = reinterpret_cast<const uint32_t*>(img.constScanLine(int(row - y))) + (x1 - x);
    auto* to = reinterpret_cast<uint32_t*>(bits + (row - FImageRect.Top) * bpl) + (x1 - FImageRect.Left);
    std::memcpy(to, from, size_t(x2 - x1) * 4);
  }
}
