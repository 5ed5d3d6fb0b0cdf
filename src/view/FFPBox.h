#pragma once
// TFlickerFreePaintBox: the drawing surface of the waveform view.
//
// Its width is a logical 32-bit number that may exceed anything a widget can be (Qt stops at
// 16,777,215 px): a zoomed plot is tens of millions of pixels wide. Inside a TScrollBox the real
// widget only ever covers the visible part of the box; the scroll box places it and tells it which
// logical column its left edge shows (Left). Elsewhere the box is an ordinary widget whose logical
// width is its widget width.
//
// Every paint builds the exposed part afresh: an image of the exposed size starts in Color, the
// handler draws on a canvas whose origin is the logical top-left of that part, and the image is
// copied to the screen once. The background is never erased, so nothing flickers; without a handler
// nothing at all is drawn.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "canvas/Canvas.h"
#include "platform/Color.h"

class TFlickerFreePaintBox;
class TScrollBox;

// The paint event: Sender is the box being painted, Canvas the off-screen picture to draw on.
using TFFPaintEvent = std::function<void(TFlickerFreePaintBox* Sender, TCanvas& Canvas)>;

class TFlickerFreePaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TFlickerFreePaintBox(QWidget* parent = nullptr);

  // The logical size. Width may exceed the widget; Height is the widget's (its parent's client
  // height where the parent lays it out).
  int32_t Width() const;
  void SetWidth(int32_t AWidth);
  int32_t Height() const { return height(); }
  // The client rectangle (0, 0, Width, Height).
  TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }

  // The logical column shown at the widget's left edge: the scroll position inside a scroll box,
  // 0 elsewhere.
  int32_t Left() const { return FLeft; }

  // With ParentColor (the default) the box shows its parent's colour: a scroll box's Color, or the
  // background of any other parent. Setting a colour ends that.
  TColor Color() const;
  void SetColor(TColor AColor);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool AParentColor);

  int32_t UnzoomedWidth() const { return FUnzoomedWidth; }
  void SetUnzoomedWidth(int32_t AUnzoomedWidth) { FUnzoomedWidth = AUnzoomedWidth; }

  // Inside a scroll box: whether the widget covers the scroll box's whole client area, also where the
  // logical width ends short of it, so that the handler paints the columns past Width too (the
  // canvas starts in Color there). Off: the widget covers only its logical columns that show, and the
  // scroll box shows its Color beside it.
  bool FillsView() const { return FFillsView; }
  void SetFillsView(bool AFillsView);

  const TFFPaintEvent& OnPaint() const { return FOnFFPaint; }
  void SetOnPaint(TFFPaintEvent AHandler) { FOnFFPaint = std::move(AHandler); }

  // Requests a repaint of what is visible.
  void Invalidate() { update(); }

  // Paints the logical rectangle that starts at logicalOrigin and has img's size into img, as a
  // paint of the screen would: img starts in Color and the handler draws on it. Without a handler
  // img is left untouched and false is returned. The handler's errors propagate.
  bool PaintTo(QImage& img, QPoint logicalOrigin);

 Q_SIGNALS:
  // The part of the logical box that shows changed: its Left, its Width or the widget's size.
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TScrollBox;
  TScrollBox* ScrollHost() const;
  // Called by the hosting scroll box when it places the box.
  void SetLeft(int32_t ALeft);

  TFFPaintEvent FOnFFPaint;
  int32_t FWidth = 0;  // used while hosted by a scroll box; elsewhere the widget's width rules
  int32_t FLeft = 0;
  int32_t FUnzoomedWidth = 0;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FFillsView = false;
};
