// Repaint cost of the waveform plot: a 1000 x 600 visible part of a two-channel recording of
// 1,048,576 samples per channel, at several zoom levels, scrolled to the middle; and the naive
// every-sample reference over the same visible part at zoom 100 for comparison. The same for the
// four-channel DS1000Z recording of 6,000,000 samples per channel, whose record spans four screens
// as the two-channel one does; its goal is a median of 1 ms, without and with the summary of its
// codes. And a four-channel recording of 16-bit codes (12 bits used, interleaved per time step) of
// 6,000,000 samples per channel, drawn the same way.
//
// heap_peak_bytes counts the largest amount of operator-new memory alive during one paint (the
// image itself is allocated beforehand and is the same at every zoom).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "Ds1000zRecordings.h"
#include "TwoChannelRecording.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "geometry/Extent.h"
#include "measure/CodeSummary.h"
#include "picture/WavePlot.h"
#include "recording/OpenedRecording.h"
#include "testkit/Codes16Recording.h"
#include "testkit/NaiveWavePlot.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

std::atomic<bool> gTrackHeap{false};
std::atomic<long long> gHeapLive{0}, gHeapPeak{0};

void CountAlloc(void* p) {
  if (!p || !gTrackHeap.load(std::memory_order_relaxed)) return;
  const long long live = gHeapLive.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                         static_cast<long long>(malloc_usable_size(p));
  long long peak = gHeapPeak.load();
  while (live > peak && !gHeapPeak.compare_exchange_weak(peak, live)) {
  }
}

void CountFree(void* p) {
  if (p && gTrackHeap.load(std::memory_order_relaxed))
    gHeapLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  CountAlloc(p);
  return p;
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  CountFree(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  operator delete(p);
}

namespace {

using bench::kViewHeight;
using bench::kViewWidth;

using TPaintFn = void (*)(int32_t, int32_t, int32_t, TCanvas&, const TRigolWFMFile&, TColor, TColor, TColor,
                          TColor, bool, int);

void RunPaint(benchmark::State& state, TPaintFn paint) {
  bench::TTwoChannelRecording& rec = bench::TwoChannelRecording();
  const int zoom = int(state.range(0));
  const int lineWidth = int(state.range(1));
  const int32_t width = int32_t(int64_t(rec.tag) * zoom / 100);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;  // scrolled to the middle
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  long long peak = 0;
  for (auto _ : state) {
    gHeapLive = 0;
    gHeapPeak = 0;
    gTrackHeap = true;
    {
      // Cleared to the paint box's colour first, as the box does before every paint.
      TCanvas canvas(img, QPoint(left, 0), clWhite);
      paint(width, kViewHeight, rec.tag, canvas, rec.file, clYellow, clAqua, clBlack, clGray, true,
            lineWidth);
    }
    gTrackHeap = false;
    peak = std::max(peak, gHeapPeak.load());
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["box_width"] = double(width);
  state.counters["heap_peak_bytes"] = double(peak);
}

// The four-channel DS1000Z recording, opened as the window opens it, its plot's width at zoom 100
// for the 1000-px view, and the summary of its codes that the window builds once it is open.
struct TFourChannelPlot {
  std::unique_ptr<TRecording> rec = OpenValidRecording(bench::Ds1000zRecordings().FourChannels());
  int32_t tag = HorzExtentRange(rec->TimeScaleOf(), rec->SampleRate(), rec->SampleCount(), kViewWidth);
  std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(*rec);
};

void BM_WavePlotDs1000z(benchmark::State& state) {
  static const TFourChannelPlot plot;
  const int zoom = int(state.range(0));
  const int lineWidth = int(state.range(1));
  const TCodeSummary* summary = state.range(2) ? plot.summary.get() : nullptr;
  const int32_t width = int32_t(int64_t(plot.tag) * zoom / 100);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;  // scrolled to the middle
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(img, QPoint(left, 0), clWhite);
    PaintPlot(canvas, *plot.rec, {width, kViewHeight, plot.tag},
              {{clYellow, clAqua, clBlack, clGray, true}, lineWidth}, summary);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["box_width"] = double(width);
}

// The 16-bit recording: a noisy sine per channel, written once into a temporary folder.
struct TFourChannel16Plot {
  QTemporaryDir dir;
  TCodes16Setup setup = [] {
    TCodes16Setup s;
    s.Channels = 4;
    s.Samples = 6'000'000;
    s.SampleRate = 1e9;
    s.TimeScale = 5e-4;
    return s;
  }();
  QString path = [this] {
    const QString p = dir.filePath(QStringLiteral("four.w16"));
    uint32_t noise = 1;
    WriteCodes16File(p, setup, [&](int ch, uint32_t j) {
      noise = noise * 1664525u + 1013904223u;
      const double phase = double(j) * 6.283185307179586 / 400'000.0 * ch;
      return uint16_t(2048 + 1500 * std::sin(phase) + int(noise >> 26) - 32);
    });
    return p;
  }();
  TCodes16Recording rec{path, setup};
  int32_t tag = HorzExtentRange(rec.TimeScaleOf(), rec.SampleRate(), rec.SampleCount(), kViewWidth);
  std::unique_ptr<const TCodeSummary> summary = BuildCodeSummary(rec);
};

void BM_WavePlot16(benchmark::State& state) {
  static const TFourChannel16Plot plot;
  const int zoom = int(state.range(0));
  const int lineWidth = int(state.range(1));
  const TCodeSummary* summary = state.range(2) ? plot.summary.get() : nullptr;
  const int32_t width = int32_t(int64_t(plot.tag) * zoom / 100);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;  // scrolled to the middle
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(img, QPoint(left, 0), clWhite);
    PaintPlot(canvas, plot.rec, {width, kViewHeight, plot.tag},
              {{clYellow, clAqua, clBlack, clGray, true}, lineWidth}, summary);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["box_width"] = double(width);
}

void BM_WavePlot(benchmark::State& state) {
  RunPaint(state, &FastWaveFilePaint);
}
void BM_NaiveWavePlot(benchmark::State& state) {
  RunPaint(state, &NaiveWaveFilePaint);
}

}  // namespace

BENCHMARK(BM_WavePlot)
    ->ArgNames({"zoom", "pen"})
    ->ArgsProduct({{10, 100, 1000, 4000}, {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_NaiveWavePlot)
    ->ArgNames({"zoom", "pen"})
    ->Args({100, 1})
    ->Args({100, 3})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_WavePlotDs1000z)
    ->ArgNames({"zoom", "pen", "summary"})
    ->ArgsProduct({{10, 100, 1000, 4000}, {1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_WavePlot16)
    ->ArgNames({"zoom", "pen", "summary"})
    ->ArgsProduct({{10, 100, 1000, 4000}, {1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Fastest);
