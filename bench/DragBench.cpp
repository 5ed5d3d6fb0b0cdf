// What a frame of dragging the plot costs in the window's own widgets: the scroll box moves its
// content by a step, as a pointer move of the drag does, and the plot box repaints the visible part
// of the 1,048,576-sample two-channel recording at once (its image, the plot drawn on it, the copy to
// the window's backing store). A drag keeps up with the pointer while this stays well below a
// display frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "TwoChannelRecording.h"
#include "picture/WavePlot.h"
#include "view/FFPBox.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

void BM_DragFrame(benchmark::State& state) {
  bench::TTwoChannelRecording& rec = bench::TwoChannelRecording();
  const int zoom = int(state.range(0));
  const int lineWidth = int(state.range(1));
  QWidget window;
  auto* box = new TScrollBox(&window);
  box->SetColor(clBlack);
  // The visible plot is the render benchmark's 1000 x 600, the scroll bar below it.
  box->setGeometry(0, 0, bench::kViewWidth, bench::kViewHeight + 14);
  auto* plot = new TFlickerFreePaintBox(box);
  const int32_t width = int32_t(int64_t(rec.tag) * zoom / 100);
  plot->SetWidth(width);
  plot->SetUnzoomedWidth(rec.tag);
  plot->SetOnPaint([&](TFlickerFreePaintBox* sender, TCanvas& canvas) {
    PaintPlot(canvas, rec.file, {sender->Width(), PlotDrawingHeight(*sender), sender->UnzoomedWidth()},
              {{clYellow, clAqua, clBlack, clGray, true}, lineWidth});
  });
  box->SetHorzRange(width);
  window.resize(bench::kViewWidth, bench::kViewHeight + 14);
  window.show();
  QApplication::processEvents();

  // Back and forth across the middle of the plot, 40 columns a move.
  const int32_t middle = std::max(0, box->HorzMaxPosition() / 2);
  int32_t step = 40, position = middle;
  for (auto _ : state) {
    position += step;
    if (position > middle + 2000 || position < middle - 2000) step = -step;
    box->SetHorzPosition(std::clamp(position, 0, box->HorzMaxPosition()));
    plot->repaint();
  }
  state.counters["visible_width"] = double(plot->width());
  state.counters["visible_height"] = double(plot->height());
}

}  // namespace

BENCHMARK(BM_DragFrame)
    ->ArgNames({"zoom", "pen"})
    ->ArgsProduct({{10, 100, 1000, 4000}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
