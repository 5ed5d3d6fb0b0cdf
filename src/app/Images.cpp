/*
 * Draws the program's small pictures with QPainter, so that no image files are needed. MainImage
 * picks one of four drawing functions by index and gives each the same empty 16 x 16 pixmap, while
 * AppIcon draws a single design at three sizes.
 */
#include "Images.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// An opened yellow folder.
void DrawOpen(QPainter& p) {
  p.setPen(QColor(0x80, 0x60, 0x00));
  p.setBrush(QColor(0xE8, 0xB8, 0x30));
  p.drawRect(1, 3, 11, 10);  // the back
  p.drawRect(1, 2, 5, 1);    // its tab
  p.setBrush(QColor(0xFF, 0xDC, 0x60));
  QPainterPath front;
  front.moveTo(1.5, 13.5);
  front.lineTo(4.5, 6.5);
  front.lineTo(15.5, 6.5);
  front.lineTo(12.5, 13.5);
  front.closeSubpath();
  // Switched on after the back is drawn: the upright edges stay sharp, and just the slanted front
  // is smoothed.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.drawPath(front);
}

// A sheet with a table of values, marked by a green arrow leaving it.
void DrawExportCSV(QPainter& p) {
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 10, 13);
  p.setPen(QColor(0x50, 0x70, 0xB0));
  // Rows at y = 4, 6, 8, 10 and 12; the line after the loop divides them into two columns.
  for (int y = 4; y <= 12; y += 2) p.drawLine(3, y, 9, y);
  p.drawLine(6, 3, 6, 12);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0xA0, 0x20));
  QPainterPath arrow;
  arrow.moveTo(8, 8);
  arrow.lineTo(12, 8);
  arrow.lineTo(12, 5);
  arrow.lineTo(16, 10);
  arrow.lineTo(12, 15);
  arrow.lineTo(12, 12);
  arrow.lineTo(8, 12);
  arrow.closeSubpath();
  p.drawPath(arrow);
}

// A painter's palette with four paint spots.
void DrawColors(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QColor(0x70, 0x50, 0x30));
  p.setBrush(QColor(0xE0, 0xC8, 0x98));
  QPainterPath board;
  board.addEllipse(QRectF(0.5, 1.5, 15, 13));
  QPainterPath hole;
  hole.addEllipse(QRectF(9, 9, 3.5, 3.5));
  // The hole is cut out of the shape, not painted over it, so whatever lies behind the icon shows
  // through.
  p.drawPath(board.subtracted(hole));
  p.setPen(Qt::NoPen);
  const QColor spots[] = {QColor(0xE0, 0x20, 0x20), QColor(0x20, 0xA0, 0x20), QColor(0x20, 0x40, 0xE0),
                          QColor(0xF0, 0xD0, 0x00)};
  const QPointF at[] = {{4.5, 5.5}, {8.5, 4.5}, {12, 6.5}, {4.5, 10}};
  // Colour i belongs to position i, so the two arrays must keep the same length and order.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(spots[i]);
    p.drawEllipse(at[i], 1.8, 1.8);
  }
}

// A sun: the light scheme.
void DrawLightColors(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0xE0, 0x90, 0x00), 1.4, Qt::SolidLine, Qt::RoundCap));
  const QPointF c(8, 8);
  for (int i = 0; i < 8; ++i) {
    // Eight rays, 45 degrees apart. For i = 2 the angle is 90 degrees, and as y grows downwards
    // the ray runs from (8, 13.2) to (8, 15.2). The disc's radius of 3.8 leaves a gap inside them.
    const double a = i * 3.14159265358979 / 4;
    p.drawLine(c + QPointF(5.2 * std::cos(a), 5.2 * std::sin(a)),
               c + QPointF(7.2 * std::cos(a), 7.2 * std::sin(a)));
  }
  p.setPen(QColor(0xE0, 0x90, 0x00));
  p.setBrush(QColor(0xFF, 0xD8, 0x30));
  p.drawEllipse(c, 3.8, 3.8);
}

}  // namespace

QPixmap MainImage(int index) {
  QPixmap pm(16, 16);
  // A new pixmap's contents are undefined, so it is cleared first; an unknown index then returns a
  // fully transparent picture.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  switch (index) {
    case imgOpen:
      DrawOpen(p);
      break;
    case imgExportCSV:
      DrawExportCSV(p);
      break;
    case imgColors:
      DrawColors(p);
      break;
    case imgLightColors:
      DrawLightColors(p);
      break;
    default:
      break;
  }
  return pm;
}

QIcon MainIcon(int index) {
  return QIcon(MainImage(index));
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // All that follows is in units of a 32 x 32 picture. The factors are 0.5, 1 and 1.5, and the
    // pen widths scale with them.
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    p.setBrush(QColor(0x10, 0x18, 0x20));
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
    p.setPen(QPen(QColor(0x40, 0x48, 0x50), 1));
    for (int x = 9; x < 30; x += 7) p.drawLine(QPointF(x, 6), QPointF(x, 26));
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    QPainterPath trace;
    for (int i = 0; i <= 48; ++i) {
      // Two full sine periods across the screen: 49 points from x = 4 to x = 28, with y between 9
      // and 23. At i = 6 the sine is 1, which gives the first crest at (7, 9).
      const double x = 4 + i * 0.5, y = 16 - 7 * std::sin(i * 3.14159265358979 / 12);
      if (i == 0)
        trace.moveTo(x, y);
      else
        trace.lineTo(x, y);
    }
    p.setPen(QPen(QColor(0xF0, 0xE0, 0x30), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}
