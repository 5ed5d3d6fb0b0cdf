// The code kernels on codes in memory, 8-bit against 16-bit, per code: the extremes fold of one
// channel and of four interleaved lanes, the summary's levels from pieces (one channel and four
// interleaved lanes of 16 M codes each), and the measurements of one channel of 1,048,576 samples
// (the sine and the noise of the render benchmark's recording; 16-bit codes are those 8-bit codes
// times 16 plus random low bits, twelve bits in all). The goal: a 16-bit code at most twice the
// time of an 8-bit one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "measure/CodeExtremes.h"
#include "measure/CodeSummary.h"
#include "measure/Measurements.h"
#include "measure/SampleTime.h"
#include "testkit/WfmWriter.h"

namespace {

constexpr uint32_t kMeasured = 1048576;
constexpr uint32_t kSummarised = 16u << 20;

// Codes of a wave: 8-bit as the testkit makes them, 16-bit with twelve significant bits.
template <class T>
std::vector<T> WaveCodes(TWaveKind kind, uint32_t n, uint32_t seed) {
  const std::vector<uint8_t> c8 =
      GenerateWave(kind, n, kind == TWaveKind::Sine ? 37 : 0, kind == TWaveKind::Sine ? 90 : 60, seed);
  if constexpr (sizeof(T) == 1) {
    return c8;
  } else {
    std::mt19937 rng(seed);
    std::vector<T> c(n);
    for (uint32_t j = 0; j < n; ++j) c[j] = T(c8[j] * 16 + rng() % 16);
    return c;
  }
}

template <class T>
void BM_FoldExtremes(benchmark::State& state) {
  const uint32_t lanes = uint32_t(state.range(0));
  const std::vector<T> codes = WaveCodes<T>(TWaveKind::Noise, kMeasured, 3);
  for (auto _ : state) {
    std::vector<TCodeSpanOf<T>> spans(lanes);
    if (lanes == 1)
      FoldCodeExtremes(codes.data(), codes.size(), spans[0]);
    else
      FoldLaneExtremes(codes.data(), codes.size(), lanes, spans.data());
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["ns_per_code"] = benchmark::Counter(
      double(codes.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class T>
void BM_SummaryLevels(benchmark::State& state) {
  const uint32_t lanes = uint32_t(state.range(0));
  const uint32_t rows = kSummarised / lanes;
  const std::vector<T> codes = WaveCodes<T>(TWaveKind::Noise, kSummarised, 5);
  for (auto _ : state) {
    TSummaryBuilderOf<T> builder(rows, lanes);
    // In pieces of 64 Ki rows, as a reader hands them over.
    for (uint32_t r = 0; r < rows; r += 65536)
      builder.Add(codes.data() + size_t(r) * lanes, std::min(65536u, rows - r));
    auto levels = builder.Finish();
    benchmark::DoNotOptimize(levels.data());
  }
  state.counters["ns_per_code"] = benchmark::Counter(
      double(kSummarised), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class T>
void BM_MeasureCodes(benchmark::State& state) {
  const TWaveKind kind = state.range(0) == 1 ? TWaveKind::Sine : TWaveKind::Noise;
  const std::vector<T> codes = WaveCodes<T>(kind, kMeasured, uint32_t(state.range(0)));
  const TSampleClock clock(kMeasured, 1e6, 0.0);
  const TSampleRange range{15, kMeasured};
  const TCodePieces<T> pieces = [&](TSampleRange r, const auto& piece) {
    for (uint32_t j = r.First; j < r.Last; j += 65536)
      piece(codes.data() + j, std::min(65536u, r.Last - j), j);
  };
  for (auto _ : state) {
    TMeasurements m;
    if constexpr (sizeof(T) == 2)
      m = MeasureCodes<uint16_t>(pieces, range, 2048, 1e-3, clock);
    else
      m = MeasureCodes<uint8_t>(pieces, range, 128, 1e-2, clock);
    benchmark::DoNotOptimize(m.Frequency);
  }
  state.counters["ns_per_code"] = benchmark::Counter(
      double(range.Count()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FoldExtremes<uint8_t>)->ArgName("lanes")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoldExtremes<uint16_t>)->ArgName("lanes")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SummaryLevels<uint8_t>)->ArgName("lanes")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryLevels<uint16_t>)->ArgName("lanes")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureCodes<uint8_t>)->ArgName("sine1_noise2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureCodes<uint16_t>)->ArgName("sine1_noise2")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
