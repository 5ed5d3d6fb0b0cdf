#include "CodeExtremes.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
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
