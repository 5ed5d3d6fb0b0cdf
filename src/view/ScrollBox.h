#pragma once
// TScrollBox: the plot area of a file's tab. A borderless area with a horizontal scroll bar only,
// whose range is set explicitly (the width of the content, never derived from the children) and
// whose position stays within 0 .. max(0, range - client width).
//
// Its TFlickerFreePaintBox children are docked at the left of the content: a child of logical width
// w is shown from content column `position`, so its widget covers only the visible part of the
// client area (see FFPBox.h); the rest of the client area shows Color. A child that fills the view
// (FillsView) covers the whole client area instead and paints past its width itself. A child with
// ParentColor takes Color and is repainted when it changes.
//
// The box itself never scrolls by the wheel: wheel events, over the bar too, pass on to the parents
// unhandled (the window's navigation, which sees them first, scrolls by sideways turns).
//
// Dragging with the left button pans: the content follows the pointer, column for column, within
// the range. The box sees only the presses its children leave unaccepted (a paint box that handles
// a press of its own, such as grabbing a cursor, keeps the drag), and it takes the keyboard focus on
// a click so that the window's navigation keys reach it.
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/Color.h"

class QScrollBar;
class TFlickerFreePaintBox;

class TScrollBox : public QWidget {
  Q_OBJECT

 public:
  explicit TScrollBox(QWidget* parent = nullptr);

  TColor Color() const { return FColor; }
  void SetColor(TColor AColor);

  // The width of the content; a negative range is kept at 0.
  int32_t HorzRange() const { return FHorzRange; }
  void SetHorzRange(int32_t ARange);
  // The first content column shown, kept within 0 .. HorzMaxPosition().
  int32_t HorzPosition() const { return FHorzPosition; }
  void SetHorzPosition(int32_t APosition);
  int32_t HorzMaxPosition() const;

  // The widget's width, and the area left for the content: the whole width, and the height less
  // the scroll bar while it shows (it shows while the range exceeds the client width).
  int32_t Width() const { return width(); }
  int32_t ClientWidth() const { return width(); }
  int32_t ClientHeight() const;
  bool HorzScrollBarVisible() const;

  QScrollBar* HorzScrollBar() const { return FBar; }

  // Places the paint box children for the current size, range and position.
  void LayoutContents();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClampPosition();
  void SyncScrollBar();

  QScrollBar* FBar = nullptr;
  TColor FColor = clBlack;
  int32_t FHorzRange = 0;
  int32_t FHorzPosition = 0;
  bool FSyncing = false;
  // The drag under way: where the pointer and the position were when the button went down.
  bool FDragging = false;
  int32_t FDragStartX = 0;
  int32_t FDragStartPosition = 0;
};
