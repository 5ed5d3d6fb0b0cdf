#pragma once
// TOverviewBar: a thin bar across the top of a file's page with the whole recording in its width,
// each recorded channel's envelope in its colour on the plot's background, and the part the plot
// shows marked. Its envelope lies under the plot's scroll box, column for column of the view's
// width; the part over the strip's panel is blank.
//
// The envelope is the plot itself at the bar's size (PaintPlot: per column the first, lowest,
// highest and last sample, thin traces, no grid), drawn once for a size and colours and kept; a
// frame repaints only the kept picture and the mark, so moving the view never reads the samples.
// Drawn once the recording's summary is ready, it reads the summary instead of every sample.
//
// Mouse: a left press outside the mark centres the view on the place under the pointer; a press on
// the mark grabs it. Dragging then moves the view with the pointer until the release.
//
// The bar belongs to the page and watches the holder, which may go first: it then draws and does
// nothing.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "picture/WavePlot.h"

class TRefHolder;

class TOverviewBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  // Style gives the plot's colours, asked on every paint.
  TOverviewBar(TRefHolder& Holder, std::function<TPlotStyle()> Style);

  // The bar of a holder's page, if it has one.
  static TOverviewBar* Of(const TRefHolder& Holder);

  // The bar's columns where the envelope lies: those under the plot's scroll box.
  int32_t EnvelopeLeft() const;
  int32_t EnvelopeWidth() const;
  // The envelope's columns that the mark covers, [First, Last), relative to EnvelopeLeft.
  struct TMark {
    int32_t First = 0, Last = 0;
  };
  TMark Mark() const;
  // The scroll position that centres the view on the place under envelope column X (a bar
  // column less EnvelopeLeft, with fractions).
  int32_t CentredPosition(double X) const;
  // The envelope drawn anew at the next paint: the recording's volts have changed.
  void Redraw() {
    FEnvelope = QImage();
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TRefHolder* Holder() const { return FAlive.expired() ? nullptr : FHolder; }
  // The envelope's picture for the current size and style, drawn when either changed.
  const QImage& Envelope(const TPlotStyle& Style, int32_t Width, int32_t Height);
  void MoveTo(double X);

  TRefHolder* FHolder;
  std::weak_ptr<const bool> FAlive;
  std::function<TPlotStyle()> FStyle;
  QImage FEnvelope;
  TPlotStyle FEnvelopeStyle;
  bool FEnvelopeFailed = false;
  // The drag under way: the pointer's distance from the mark's centre when it was grabbed.
  bool FDragging = false;
  double FGrabOffset = 0;
};
