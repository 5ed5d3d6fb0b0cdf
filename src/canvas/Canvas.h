#pragma once
// A GDI-like canvas over a QImage, with the platform semantics the drawing code relies on:
//  - 1-px lines exclude their end pixel; LineTo moves the current point;
//  - wider pens draw round-capped strokes (every pixel whose centre lies within Width/2 of the
//    segment), so a stroke split into pieces covers exactly the pixels of the whole; like the
//    platform's wide pens they draw solid whatever their style;
//  - a line to the current point itself draws nothing, whatever the pen;
//  - Rectangle fills the whole of [x1, x2) x [y1, y2), also with a clear pen;
//  - gaps of dashed and dotted lines, and the cell behind text, take the brush colour;
//  - no antialiasing.
// Coordinates are logical 32-bit values. The image covers the logical rectangle that starts at
// `origin`; drawing outside it is clipped, and the result inside it is independent of where the
// image lies, so a plot painted in tiles is pixel-identical to one painted whole.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/Color.h"

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

enum TPenStyle { psSolid, psDash, psDot, psClear };

struct TPen {
  TColor Color = clBlack;
  TPenStyle Style = psSolid;
  int Width = 1;
  // As the platform's pen: a negative width is ignored; 0 draws like 1.
  void SetWidth(int w) {
    if (w >= 0) Width = w;
  }
};

struct TBrush {
  TColor Color = clWhite;
};

class TCanvas {
 public:
  // Draws onto `image`; its pixel (0, 0) is the logical point `origin`. The image must outlive the
  // canvas; one not in a 32-bit RGB format is converted to QImage::Format_RGB32 in place.
  explicit TCanvas(QImage& image, QPoint origin = QPoint(0, 0));
  // The same, on an image to be cleared to `background` first. The clearing is put off until
  // something is drawn, so that a fill over whole rows of the image, the usual first step of a
  // paint, takes the place of clearing those rows instead of following it: the picture is the one
  // of clearing first, with each pixel written once. What is left to clear is cleared at the end.
  TCanvas(QImage& image, QPoint origin, TColor background);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;      // starts solid, black, 1 px
  TBrush Brush;  // starts white
  QFont Font;
  TColor FontColor = clBlack;  // the colour TextOut writes its glyphs in

  // The logical rectangle drawing reaches: the image's, or less after SetClipRect.
  TRect ClipRect() const { return FClip; }
  // Limits drawing to r within the image (the image's rectangle when r covers it).
  void SetClipRect(const TRect& r);

  // Fills [x1, x2) x [y1, y2) with the brush; with a pen other than clear, also outlines it.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void FillRect(const TRect& r);
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  QPoint PenPos() const;
  // Text with its top-left corner at (x, y), on a cell of the brush colour; like the platform's
  // canvas, it leaves the current point at (x + TextWidth(s), y).
  void TextOut(int32_t x, int32_t y, const QString& s);
  int TextHeight(const QString& s) const;
  int TextWidth(const QString& s) const;
  // Copies `src` unscaled with its top-left corner at logical (x, y).
  void Draw(int32_t x, int32_t y, const QImage& src);

  // Between these two, the pixels of solid lines are gathered per column of the clip as runs of
  // rows, merged where they touch, and written when EndRuns comes (or when the pen's colour changes,
  // or another kind of drawing needs the pixels in place). The picture is the same as drawing each
  // line at once, since all gathered pixels take one colour; a dense trace whose strokes overlap
  // then writes each pixel once, row by row, instead of several times a column at a time. Calls do
  // not nest.
  void BeginRuns();
  void EndRuns();

 private:
  void FillArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t rgb);
  // The image's rows [first, beyond), counted from its top, whole, in rgb.
  void FillRows(int64_t first, int64_t beyond, uint32_t rgb);
  // Clears the image to the background it was made with, if that is still put off.
  void ClearPending();
  void ThinLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  void WideLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width);
  // The columns colLo .. colHi of a slanted wide line, in integers of type I, wide enough for its
  // products.
  template <class I>
  void SlantedColumns(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width, int64_t colLo, int64_t colHi,
                      uint32_t rgb);
  void DrawSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  int64_t DiskHalfHeight(int64_t u, int width);
  int64_t DiskHalfHeightSlow(int64_t u, int width);  // |u|, the table not built for this width
  // The pen colour's pixel value, remembered for the last colour asked.
  uint32_t PenRgb();
  // Pixels (x, ylo .. yhi) inside the clip in the pen's colour: gathered while runs are gathered,
  // else written.
  void PenRun(int64_t x, int64_t ylo, int64_t yhi, uint32_t rgb);
  // Writes what was gathered and starts gathering runs of colour rgb.
  void StartRuns(uint32_t rgb);
  void WriteRun(int64_t x, int64_t ylo, int64_t yhi, uint32_t rgb);
  void FlushRuns();
  QFont TextFont() const;

  QImage& FImage;
  QPoint FOrigin;
  TRect FImageRect;  // logical rectangle of the whole image
  TRect FClip;       // logical rectangle drawing may touch, inside FImageRect
  // The image's pixels. Asking the image for them checks whether it must be copied first, which
  // costs as much as writing a short run; it is asked once, and again after a painter has had it.
  uchar* FBits = nullptr;
  qsizetype FBpl = 0;
  bool FClearPending = false;
  uint32_t FClearRgb = 0;
  int64_t FPenX = 0, FPenY = 0;
  // Half-heights of a pen's round disk per column offset, for the width they were built for.
  std::vector<int64_t> FDiskHalf;
  int FDiskWidth = -1;
  TColor FPenRgbColor = clBlack;
  uint32_t FPenRgb = 0;
  bool FPenRgbValid = false;
  // The runs gathered, one per clip column (empty while lo > hi), all of colour FRunRgb.
  bool FGathering = false;
  bool FAnyRun = false;
  uint32_t FRunRgb = 0;
  std::vector<int32_t> FRunLo, FRunHi;
};
