// The min/max summary of long recordings (LongRecordings.h: one channel of 1 M, 24 M and 100 M
// samples, four interleaved channels of 25 M, and the last two again in 16-bit words): its build on
// one core, the repaint of a 1000 x 600 visible part with it at fit (the plot as wide as the view)
// and at zooms 1 %, 10 %, 100 % and 4000 %, scrolled to the middle; opening to the first frame
// before the summary is there; and a drag frame in the window's own widgets once it is. The goals:
// a build of 100 M within 150 ms, every repaint within 1 ms, the first frame within 20 ms whatever
// the length, a drag frame within 2 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <array>
#include <memory>

#include "Fastest.h"
#include "LongRecordings.h"
#include "TwoChannelRecording.h"
#include "geometry/Extent.h"
#include "measure/CodeSummary.h"
#include "picture/RecordingPictures.h"
#include "picture/WavePlot.h"
#include "recording/OpenedRecording.h"
#include "recording/SummaryTask.h"
#include "view/FFPBox.h"
#include "view/PlotOverlay.h"
#include "view/RefHolder.h"
#include "view/ScrollBox.h"

namespace {

using bench::kViewHeight;
using bench::kViewWidth;

const TColorScheme kColors = [] {
  TColorScheme c(clYellow, clAqua, clBlack, clGray, true);
  c.Analog[2] = clFuchsia;
  c.Analog[3] = clLime;
  return c;
}();

// A long recording opened once, its summary, and its plot's width at zoom 100 in the view.
struct TOpenLong {
  std::unique_ptr<TRecording> rec;
  std::unique_ptr<const TCodeSummary> summary;
  int32_t tag = 0;
};

const TOpenLong& Long(int index) {
  static std::array<std::unique_ptr<TOpenLong>, bench::kLongRecordings> open;
  auto& o = open[size_t(index)];
  if (!o) {
    o = std::make_unique<TOpenLong>();
    o->rec = bench::LongRecordings().Open(index);
    o->summary = BuildCodeSummary(*o->rec);
    o->tag = HorzExtentRange(o->rec->TimeScaleOf(), o->rec->SampleRate(), o->rec->SampleCount(), kViewWidth);
  }
  return *o;
}

// The plot's width at a zoom in percent, 0 standing for fit: as wide as the view.
int32_t WidthAt(int32_t tag, int zoom) {
  return zoom == 0 ? kViewWidth : int32_t(int64_t(tag) * zoom / 100);
}

void SetLabel(benchmark::State& state, int index) {
  state.SetLabel(bench::LongRecordingName(index));
}

void BM_SummaryBuild(benchmark::State& state) {
  const int index = int(state.range(0));
  const TOpenLong& o = Long(index);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::unique_ptr<const TCodeSummary> s = BuildCodeSummary(*o.rec);
    bytes = s->Bytes();
    benchmark::DoNotOptimize(s.get());
  }
  uint64_t samples = 0;
  for (int ch = 1; ch <= 4; ++ch) samples += o.rec->Recorded(ch) ? o.rec->SampleCount() : 0;
  state.counters["samples"] = double(samples);
  state.counters["summary_bytes"] = double(bytes);
  SetLabel(state, index);
}

void BM_RepaintWithSummary(benchmark::State& state) {
  const int index = int(state.range(0)), zoom = int(state.range(1)), pen = int(state.range(2));
  const TOpenLong& o = Long(index);
  const int32_t width = WidthAt(o.tag, zoom);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;  // scrolled to the middle
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(img, QPoint(left, 0), clWhite);
    PaintPlot(canvas, *o.rec, {width, kViewHeight, o.tag}, {kColors, pen}, o.summary.get());
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["box_width"] = double(width);
  SetLabel(state, index);
}

// Opening as the window does before its first frame: the reader, the extremes scan, the summary's
// build started on its worker, and the first paint of the visible part, at zoom 100 where the window
// starts (or at fit), scrolled to the middle, without the summary. The worker is stopped untimed.
void BM_OpenToFirstFrame(benchmark::State& state) {
  const int index = int(state.range(0)), zoom = int(state.range(1));
  const int32_t tag = Long(index).tag;
  const int32_t width = WidthAt(tag, zoom);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    std::unique_ptr<TRecording> rec = bench::LongRecordings().Open(index);
    const TExtremes extremes = ScanExtremes(*rec, int32_t(rec->FirstSignalSample()));
    auto task = std::make_unique<TSummaryTask>(*rec);
    {
      TCanvas canvas(img, QPoint(left, 0), clWhite);
      PaintPlot(canvas, *rec, {width, kViewHeight, tag}, {kColors, 3});
    }
    benchmark::DoNotOptimize(extremes[1].Max);
    benchmark::DoNotOptimize(img.constBits());
    state.PauseTiming();
    task.reset();
    rec.reset();
    state.ResumeTiming();
  }
  state.counters["box_width"] = double(width);
  SetLabel(state, index);
}

// A frame of dragging in the window's own widgets with the summary ready: the scroll box moves by 40
// columns and the plot, the voltage strip and the overlay (ruler, cursors and their read-out)
// repaint at once. At fit the plot is as wide as the view and cannot move: the frame is the three
// repaints alone.
void BM_DragFrameWithSummary(benchmark::State& state) {
  const int index = int(state.range(0)), zoom = int(state.range(1));
  QTabWidget tabs;
  tabs.resize(kViewWidth + 130, kViewHeight + 60);
  tabs.show();
  // A holder made of a small file, given the long recording instead, as the window's holder.
  auto ref = TRefHolder::create(&tabs, bench::LongRecordings().SmallFile(), nullptr);
  ref->Recording = bench::LongRecordings().Open(index);
  ref->FindMinMax(int32_t(ref->Recording->FirstSignalSample()));
  ref->StartSummary();
  for (int k = 0; k < 2000 && !ref->Summary(); ++k) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  if (!ref->Summary()) {
    state.SkipWithError("no summary");
    return;
  }
  ref->PaintBox->SetOnPaint([&](TFlickerFreePaintBox* sender, TCanvas& canvas) {
    PaintPlot(canvas, *ref->Recording, PlotGeometryOf(*sender), {kColors, 3}, ref->Summary());
  });
  ref->pbVoltage->SetOnPaint([&](TFlickerFreePaintBox*, TCanvas& canvas) {
    PaintVoltageStrip(StripInput(*ref->Recording, ref->Extremes(), StripGeometryOf(*ref)), canvas, kColors);
  });
  SetHorzExtent(*ref);
  const int32_t tag = ref->PaintBox->UnzoomedWidth();
  const int32_t width = zoom == 0 ? ref->Scrollbox->Width() : WidthAt(tag, zoom);
  ref->Scrollbox->SetHorzRange(width);
  ref->PaintBox->SetWidth(width);
  ref->Scrollbox->SetHorzPosition(std::max(0, ref->Scrollbox->HorzMaxPosition() / 2));
  TPlotOverlay* overlay = TPlotOverlay::Of(*ref);
  overlay->SetShowRuler(true);
  overlay->SetShowCursors(true);
  QApplication::processEvents();

  const int32_t middle = std::max(0, ref->Scrollbox->HorzMaxPosition() / 2);
  int32_t step = 40, position = middle;
  for (auto _ : state) {
    position += step;
    if (position > middle + 2000 || position < middle - 2000) step = -step;
    ref->Scrollbox->SetHorzPosition(std::clamp(position, 0, ref->Scrollbox->HorzMaxPosition()));
    ref->PaintBox->repaint();
    ref->pbVoltage->repaint();
    overlay->repaint();
  }
  state.counters["box_width"] = double(width);
  state.counters["visible_width"] = double(ref->PaintBox->width());
  SetLabel(state, index);
  delete ref->tab.data();
}

}  // namespace

BENCHMARK(BM_SummaryBuild)
    ->ArgNames({"recording"})
    ->DenseRange(0, bench::kLongRecordings - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_RepaintWithSummary)
    ->ArgNames({"recording", "zoom", "pen"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 10, 100, 4000}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_OpenToFirstFrame)
    ->ArgNames({"recording", "zoom"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {100, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_DragFrameWithSummary)
    ->ArgNames({"recording", "zoom"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({3, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
