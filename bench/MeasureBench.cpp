// Measurements: all of them over one channel of 1,048,576 samples; and, in the setting of the
// render benchmark (a 1000 x 600 visible part of a two-channel recording of 1,048,576 samples,
// scrolled to the middle), a repaint followed by the measurements of the visible part of both
// channels, which is what the measurements panel adds to every scroll; and the search for the
// corner of the cursors' read-out where the traces leave room for it, which a repaint of the
// cursors adds once the view has moved (here no corner is free, so all four are looked at). And the
// measurements of every channel of the four-channel DS1000Z recording (6,000,000 samples each), as
// `kurvix --measure` makes them after opening it.
#include <benchmark/benchmark.h>

#include "Ds1000zRecordings.h"
#include "TwoChannelRecording.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "measure/Measurements.h"
#include "picture/OverlayLook.h"
#include "picture/PlotSamples.h"
#include "picture/WavePlot.h"
#include "recording/OpenedRecording.h"
#include "testkit/WfmWriter.h"
#include "wfm/RigolWFMFile.h"

namespace {

using bench::kSamples;
using bench::kViewHeight;
using bench::kViewWidth;

void BM_MeasureChannel(benchmark::State& state) {
  bench::TTwoChannelRecording& rec = bench::TwoChannelRecording();
  const TRigolChNum ch(int(state.range(0)));
  for (auto _ : state) {
    const TMeasurements m = MeasureChannel(rec.file, ch, {0, kSamples});
    benchmark::DoNotOptimize(m.Frequency);
  }
  state.counters["samples"] = kSamples;
}

void BM_MeasureDs1000zRecording(benchmark::State& state) {
  static const std::unique_ptr<TRecording> rec =
      OpenValidRecording(bench::Ds1000zRecordings().FourChannels());
  for (auto _ : state) {
    const std::vector<TMeasurements> all = MeasureRecording(*rec, {0, rec->SampleCount()});
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["samples"] = 4.0 * rec->SampleCount();
}

// The same of the four-channel 16-bit recording of as many samples.
void BM_Measure16Recording(benchmark::State& state) {
  static const std::unique_ptr<TRecording> rec = bench::Ds1000zRecordings().Open16(4);
  for (auto _ : state) {
    const std::vector<TMeasurements> all = MeasureRecording(*rec, {0, rec->SampleCount()});
    benchmark::DoNotOptimize(all.data());
  }
  state.counters["samples"] = 4.0 * rec->SampleCount();
}

void BM_RepaintAndMeasureVisible(benchmark::State& state) {
  bench::TTwoChannelRecording& rec = bench::TwoChannelRecording();
  const int zoom = int(state.range(0));
  const int32_t width = int32_t(int64_t(rec.tag) * zoom / 100);
  const int visible = std::min(width, kViewWidth);
  const int32_t left = (width - visible) / 2;
  const TSampleRange range = SamplesInColumns(width, kSamples, left, left + visible);
  QImage img(visible, kViewHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    {
      // Cleared to the paint box's colour first, as the box does before every paint.
      TCanvas canvas(img, QPoint(left, 0), clWhite);
      PaintPlot(canvas, rec.file, {width, kViewHeight, rec.tag},
                {{clYellow, clAqua, clBlack, clGray, true}, 1});
    }
    const std::vector<TMeasurements> all = MeasureRecording(rec.file, range);
    benchmark::DoNotOptimize(all.data());
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["visible_samples"] = range.Count();
}

void BM_PlaceCursorReadout(benchmark::State& state) {
  bench::TTwoChannelRecording& rec = bench::TwoChannelRecording();
  const int zoom = int(state.range(0));
  // Never narrower than the view and one column, as the window's zoom keeps it.
  const int32_t width = std::max<int32_t>(int32_t(int64_t(rec.tag) * zoom / 100), kViewWidth + 1);
  const int32_t left = (width - kViewWidth) / 2;
  TPlotView plot{&rec.file, width, kViewHeight, rec.tag, left, 3};
  int64_t covered = 0;
  for (auto _ : state) {
    const TReadoutPlace p =
        PlaceReadout(plot, QSize(kViewWidth, kViewHeight), QSize(450, 56), 4, 24, 24, TCorner::BottomRight);
    covered = p.TracePixels;
    benchmark::DoNotOptimize(p.Box);
  }
  state.counters["covered_px"] = double(covered);
}

}  // namespace

BENCHMARK(BM_MeasureChannel)
    ->ArgNames({"ch"})
    ->Args({1})
    ->Args({2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_MeasureDs1000zRecording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_Measure16Recording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_RepaintAndMeasureVisible)
    ->ArgNames({"zoom"})
    ->Args({10})
    ->Args({100})
    ->Args({1000})
    ->Args({4000})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
BENCHMARK(BM_PlaceCursorReadout)
    ->ArgNames({"zoom"})
    ->Args({10})
    ->Args({100})
    ->Args({1000})
    ->Args({4000})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Fastest);
