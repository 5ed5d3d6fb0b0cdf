#pragma once
// TPlotOverlay: the time ruler and the cursors A and B drawn over the visible part of one file's
// plot, as a widget of its own on top of the plot paint box, so the plot's picture (and every
// export of it) stays untouched. It covers exactly the paint box's widget, takes no mouse events
// itself and draws nothing while both views are off.
//
// Mouse: it watches the plot paint box. A left press within a few pixels of a visible cursor is
// accepted and drags that cursor until the release; a right click or a double click moves the
// nearer cursor to the pointer. Every other press is left unaccepted, so it reaches whatever the
// paint box's parents do with it (panning). Pointer moves over the plot are reported, and where the
// pointer rests is kept, so the read-out at it can follow the view.
//
// The overlay owns nothing but itself; it belongs to the scroll box of the holder's page and watches
// the holder, which may be destroyed before the page: from then on it draws and does nothing.
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "measure/SampleTime.h"
#include "picture/OverlayLook.h"
#include "platform/Color.h"

class TRefHolder;

class TPlotOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit TPlotOverlay(TRefHolder* Holder);

  // The overlay of a holder's page, made on first use.
  static TPlotOverlay* Of(TRefHolder& Holder);

  bool ShowRuler() const { return FShowRuler; }
  void SetShowRuler(bool Value);
  bool ShowCursors() const { return FShowCursors; }
  // Showing the cursors places them at 1/3 and 2/3 of the visible part on a tab that has none yet.
  void SetShowCursors(bool Value);

  // The samples drawn in the visible part of the plot; empty while the plot draws nothing.
  TSampleRange VisibleSamples() const;
  // The time span of the visible part: the times at its left and right edges.
  bool VisibleTimes(double& T0, double& T1) const;
  // The overlay column of a fractional sample position (where the plot draws it).
  std::optional<int32_t> ColumnOf(double Sample) const;
  // The fractional sample position under an overlay column.
  std::optional<double> SampleAt(int32_t Column) const;
  // Sets both cursors to the samples under 1/3 and 2/3 of the visible width.
  void PlaceCursors();
  // Moves cursor A (0) or B (1) to a sample position, kept within the record.
  void MoveCursor(int Which, double Sample);
  // The logical plot column under the pointer while it rests over the plot, for the view as it is
  // now: after a zoom or a scroll the same place of the screen shows another column. None past the
  // record's end.
  std::optional<int32_t> PointerLogicalX() const;
  // The overlay's columns that show the record, from its left edge: all of them but the room past
  // the record's end.
  int32_t DrawnWidth() const;

  // Where a cursor is drawn: its line's column and its name's flag.
  struct TCursorMark {
    int32_t X = 0;
    QRect Flag;
  };
  using TCursorMarks = std::array<std::optional<TCursorMark>, 2>;
  // The marks of A and B (none for a cursor far outside the view or not set), each line on the
  // column of its sample (the last column for the record's last samples, which the plot puts a
  // column past its end), each flag right of its line, or left of it where the view ends first.
  // Two cursors on one column (many samples a column, as at fit) are drawn on two: the one further
  // right (by sample, B where both are equal) a column right of the other, or the other a column
  // left at the view's right edge. Flags that would overlap go side by side: the left cursor's left
  // of its line and the right one's right of its line, or at an edge of the view both on the side
  // that has room, one beside the other. The samples, and so the read-out and the measurements,
  // stay what they are.
  TCursorMarks CursorMarks(const QFontMetrics& Metrics) const;

  // The colour of the plot's background, which the markers' colours follow (OverlayLook.h).
  void SetBackground(TColor Value);
  TColor Background() const { return FBackground; }
  // The plot's trace width, for finding where the traces leave room for the cursors' read-out.
  void SetTraceLineWidth(int Value);
  // Where the cursors' read-out is drawn, and how many trace pixels it covers there; none while
  // the cursors are not shown.
  std::optional<TReadoutPlace> ReadoutPlace();

  static constexpr int kRulerHeight = 20;
  static constexpr int kGrabDistance = 4;

 Q_SIGNALS:
  void cursorsMoved();
  // The logical plot column under the pointer, and its leaving the plot (or the plot's being
  // hidden with its tab).
  void pointerMoved(int32_t LogicalX);
  void pointerLeft();
  // The visible part changed (zoom, scroll, size), seen when it was drawn.
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Drawable() const;
  QStringList ReadoutLines(const QFontMetrics& Metrics) const;
  // The read-out box's distance from the view's sides, and its text's from the box's.
  static constexpr int kReadoutMargin = 4;
  static constexpr int kReadoutPadding = 6;
  void FollowPaintBox();
  // Emits viewChanged when the part of the plot shown is not the one last seen.
  void CheckView();
  int NearestCursor(int32_t Column, int32_t MaxDistance) const;

  // Null once the holder is gone: every use goes through Holder().
  TRefHolder* Holder() const { return FAlive.expired() ? nullptr : FHolder; }
  TRefHolder* FHolder;
  std::weak_ptr<const bool> FAlive;
  bool FShowRuler = false;
  bool FShowCursors = false;
  int FDragging = -1;            // the cursor being dragged, -1 for none
  std::optional<int> FPointerX;  // the pointer's x on the plot's widget while it is over it
  struct TSeen {
    int32_t Left = -1, Width = -1, Visible = -1;
    bool operator==(const TSeen&) const = default;
  } FSeen;
  TColor FBackground = clBlack;
  int FTraceLineWidth = 3;
  // The read-out's place for the view and box it was found for.
  struct TPlaceKey {
    int32_t Left = 0, Width = 0, Height = 0, UnzoomedWidth = 0;
    int LineWidth = 0;
    QSize View, Box;
    int Top = 0, Bottom = 0;
    bool operator==(const TPlaceKey&) const = default;
  } FPlaceKey;
  std::optional<TReadoutPlace> FPlace;
};
