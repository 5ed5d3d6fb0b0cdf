#include "CodeExtremes.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KURVIX_HAS_AVX2_FOLD 1
#endif

void FoldCodeExtremesScalar(const uint8_t* p, size_t n, TCodeSpan& Span) {
  uint8_t lo = Span.Lo, hi = Span.Hi;
  for (size_t i = 0; i < n; ++i) {
    lo = std::min(lo, p[i]);
    hi = std::max(hi, p[i]);
  }
  Span.Lo = lo;
  Span.Hi = hi;
}

void FoldLaneExtremesScalar(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans) {
  for (size_t i = 0; i < n; ++i) {
    TCodeSpan& s = Spans[i % Lanes];
    s.Lo = std::min(s.Lo, p[i]);
    s.Hi = std::max(s.Hi, p[i]);
  }
}

#ifdef __SSE2__
namespace {

// Sixteen bytes at a time, the last sixteen overlapping the ones before (a byte counted twice
// changes no extreme), the sixteen lanes folded in halves at the end; the extremes stay in
// registers throughout.
void FoldCodeExtremesSse2(const uint8_t* p, size_t n, TCodeSpan& Span) {
  if (n < 16) return FoldCodeExtremesScalar(p, n, Span);
  __m128i vmin = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), vmax = vmin;
  for (size_t i = 16; i < n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::min(i, n - 16)));
    vmin = _mm_min_epu8(vmin, v);
    vmax = _mm_max_epu8(vmax, v);
  }
  vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 8));
  vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 8));
  vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 4));
  vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 4));
  vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 2));
  vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 2));
  vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 1));
  vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 1));
  Span.Lo = std::min(Span.Lo, static_cast<uint8_t>(_mm_cvtsi128_si32(vmin)));
  Span.Hi = std::max(Span.Hi, static_cast<uint8_t>(_mm_cvtsi128_si32(vmax)));
}

// Sixty-four bytes per step into four pairs of registers, so that no step waits on the one before.
// Every block starts at a multiple of sixteen bytes from p, so byte k of a register belongs to lane
// k % Lanes whenever Lanes divides sixteen; the registers are folded in halves only while the halves
// keep the lanes apart, which leaves lane l's extremes in byte l. Other lane counts take the scalar
// rule.
void FoldLaneExtremesSse2(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans) {
  if (Lanes == 0 || 16 % Lanes != 0 || n < 16) return FoldLaneExtremesScalar(p, n, Lanes, Spans);
  auto load = [p](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  __m128i min0 = _mm_set1_epi8(char(0xFF)), min1 = min0, min2 = min0, min3 = min0;
  __m128i max0 = _mm_setzero_si128(), max1 = max0, max2 = max0, max3 = max0;
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m128i v0 = load(i), v1 = load(i + 16), v2 = load(i + 32), v3 = load(i + 48);
    min0 = _mm_min_epu8(min0, v0);
    max0 = _mm_max_epu8(max0, v0);
    min1 = _mm_min_epu8(min1, v1);
    max1 = _mm_max_epu8(max1, v1);
    min2 = _mm_min_epu8(min2, v2);
    max2 = _mm_max_epu8(max2, v2);
    min3 = _mm_min_epu8(min3, v3);
    max3 = _mm_max_epu8(max3, v3);
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i v = load(i);
    min0 = _mm_min_epu8(min0, v);
    max0 = _mm_max_epu8(max0, v);
  }
  __m128i vmin = _mm_min_epu8(_mm_min_epu8(min0, min1), _mm_min_epu8(min2, min3));
  __m128i vmax = _mm_max_epu8(_mm_max_epu8(max0, max1), _mm_max_epu8(max2, max3));
  if (Lanes <= 8) {
    vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 8));
    vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 8));
  }
  if (Lanes <= 4) {
    vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 4));
    vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 4));
  }
  if (Lanes <= 2) {
    vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 2));
    vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 2));
  }
  if (Lanes <= 1) {
    vmin = _mm_min_epu8(vmin, _mm_srli_si128(vmin, 1));
    vmax = _mm_max_epu8(vmax, _mm_srli_si128(vmax, 1));
  }
  alignas(16) uint8_t lo[16], hi[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lo), vmin);
  _mm_store_si128(reinterpret_cast<__m128i*>(hi), vmax);
  for (uint32_t l = 0; l < Lanes; ++l) {
    Spans[l].Lo = std::min(Spans[l].Lo, lo[l]);
    Spans[l].Hi = std::max(Spans[l].Hi, hi[l]);
  }
  // The tail starts at a multiple of sixteen, so its lanes count from 0 again.
  FoldLaneExtremesScalar(p + i, n - i, Lanes, Spans);
}

#ifdef KURVIX_HAS_AVX2_FOLD
// The same with thirty-two bytes per register, on processors that have the instructions: the two
// halves of a register hold the same lanes and are folded first. Less than 128 bytes left over go
// to the sixteen-byte version, from a multiple of thirty-two, so their lanes count from 0 again.
__attribute__((target("avx2"))) void FoldLaneExtremesAvx2(const uint8_t* p, size_t n, uint32_t Lanes,
                                                          TCodeSpan* Spans) {
  if (Lanes == 0 || 16 % Lanes != 0 || n < 128) return FoldLaneExtremesSse2(p, n, Lanes, Spans);
  const __m256i* const v = reinterpret_cast<const __m256i*>(p);
  __m256i min0 = _mm256_set1_epi8(char(0xFF)), min1 = min0, min2 = min0, min3 = min0;
  __m256i max0 = _mm256_setzero_si256(), max1 = max0, max2 = max0, max3 = max0;
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    const __m256i v0 = _mm256_loadu_si256(v + i / 32), v1 = _mm256_loadu_si256(v + i / 32 + 1),
                  v2 = _mm256_loadu_si256(v + i / 32 + 2), v3 = _mm256_loadu_si256(v + i / 32 + 3);
    min0 = _mm256_min_epu8(min0, v0);
    max0 = _mm256_max_epu8(max0, v0);
    min1 = _mm256_min_epu8(min1, v1);
    max1 = _mm256_max_epu8(max1, v1);
    min2 = _mm256_min_epu8(min2, v2);
    max2 = _mm256_max_epu8(max2, v2);
    min3 = _mm256_min_epu8(min3, v3);
    max3 = _mm256_max_epu8(max3, v3);
  }
  const __m256i vmin = _mm256_min_epu8(_mm256_min_epu8(min0, min1), _mm256_min_epu8(min2, min3));
  const __m256i vmax = _mm256_max_epu8(_mm256_max_epu8(max0, max1), _mm256_max_epu8(max2, max3));
  alignas(16) uint8_t lo[16], hi[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(lo),
                  _mm_min_epu8(_mm256_castsi256_si128(vmin), _mm256_extracti128_si256(vmin, 1)));
  _mm_store_si128(reinterpret_cast<__m128i*>(hi),
                  _mm_max_epu8(_mm256_castsi256_si128(vmax), _mm256_extracti128_si256(vmax, 1)));
  // Lane l's bytes are l, l + Lanes, ... of the sixteen.
  for (uint32_t k = 0; k < 16; ++k) {
    TCodeSpan& s = Spans[k % Lanes];
    s.Lo = std::min(s.Lo, lo[k]);
    s.Hi = std::max(s.Hi, hi[k]);
  }
  FoldLaneExtremesSse2(p + i, n - i, Lanes, Spans);
}
#endif

}  // namespace
#endif

std::vector<TCodeExtremesFold> AvailableCodeExtremesFolds() {
  std::vector<TCodeExtremesFold> folds{&FoldCodeExtremesScalar};
#ifdef __SSE2__
  folds.push_back(&FoldCodeExtremesSse2);
#endif
  return folds;
}

void FoldCodeExtremes(const uint8_t* p, size_t n, TCodeSpan& Span) {
#ifdef __SSE2__
  FoldCodeExtremesSse2(p, n, Span);
#else
  FoldCodeExtremesScalar(p, n, Span);
#endif
}

std::vector<TLaneExtremesFold> AvailableLaneExtremesFolds() {
  std::vector<TLaneExtremesFold> folds{&FoldLaneExtremesScalar};
#ifdef __SSE2__
  folds.push_back(&FoldLaneExtremesSse2);
#ifdef KURVIX_HAS_AVX2_FOLD
  if (__builtin_cpu_supports("avx2")) folds.push_back(&FoldLaneExtremesAvx2);
#endif
#endif
  return folds;
}

void FoldLaneExtremes(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans) {
  static const TLaneExtremesFold widest = AvailableLaneExtremesFolds().back();
  widest(p, n, Lanes, Spans);
}
