#include "CodeExtremes.h"

#include <algorithm>

#ifdef __SSE2__
#include "CodeSse2.h"
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KURVIX_HAS_AVX2_FOLD 1
#endif

namespace {

template <class T>
void FoldCodesScalar(const T* p, size_t n, TCodeSpanOf<T>& Span) {
  T lo = Span.Lo, hi = Span.Hi;
  for (size_t i = 0; i < n; ++i) {
    lo = std::min(lo, p[i]);
    hi = std::max(hi, p[i]);
  }
  Span.Lo = lo;
  Span.Hi = hi;
}

template <class T>
void FoldLanesScalar(const T* p, size_t n, uint32_t Lanes, TCodeSpanOf<T>* Spans) {
  for (size_t i = 0; i < n; ++i) {
    TCodeSpanOf<T>& s = Spans[i % Lanes];
    s.Lo = std::min(s.Lo, p[i]);
    s.Hi = std::max(s.Hi, p[i]);
  }
}

}  // namespace

void FoldCodeExtremesScalar(const uint8_t* p, size_t n, TCodeSpan& Span) {
  FoldCodesScalar(p, n, Span);
}
void FoldCodeExtremesScalar16(const uint16_t* p, size_t n, TCodeSpan16& Span) {
  FoldCodesScalar(p, n, Span);
}
void FoldLaneExtremesScalar(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans) {
  FoldLanesScalar(p, n, Lanes, Spans);
}
void FoldLaneExtremesScalar16(const uint16_t* p, size_t n, uint32_t Lanes, TCodeSpan16* Spans) {
  FoldLanesScalar(p, n, Lanes, Spans);
}

#ifdef __SSE2__
namespace {

// Sixteen bytes at a time, the last sixteen overlapping the ones before (a code counted twice
// changes no extreme), the register's codes folded in halves at the end; the extremes stay in
// registers throughout.
template <class T>
void FoldCodeExtremesSse2(const T* p, size_t n, TCodeSpanOf<T>& Span) {
  using TOps = TSse2Codes<T>;
  constexpr size_t kCodes = 16 / sizeof(T);
  if (n < kCodes) return FoldCodesScalar(p, n, Span);
  auto load = [p](size_t at) { return TOps::In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at))); };
  __m128i vmin = load(0), vmax = vmin;
  for (size_t i = kCodes; i < n; i += kCodes) {
    const __m128i v = load(std::min(i, n - kCodes));
    vmin = TOps::Min(vmin, v);
    vmax = TOps::Max(vmax, v);
  }
  vmin = FoldHalves<T, false>(vmin, 1);
  vmax = FoldHalves<T, true>(vmax, 1);
  T lo[kCodes], hi[kCodes];
  StoreCodes(vmin, lo);
  StoreCodes(vmax, hi);
  Span.Lo = std::min(Span.Lo, lo[0]);
  Span.Hi = std::max(Span.Hi, hi[0]);
}

// Sixty-four bytes per step into four pairs of registers, so that no step waits on the one before.
// Every block starts at a multiple of sixteen bytes from p, so code k of a register belongs to lane
// k % Lanes whenever Lanes divides the codes of a register; the registers are folded in halves only
// while the halves keep the lanes apart, which leaves lane l's extremes in code l. Other lane
// counts take the scalar rule.
template <class T>
void FoldLaneExtremesSse2(const T* p, size_t n, uint32_t Lanes, TCodeSpanOf<T>* Spans) {
  using TOps = TSse2Codes<T>;
  constexpr size_t kCodes = 16 / sizeof(T);
  if (Lanes == 0 || kCodes % Lanes != 0 || n < kCodes) return FoldLanesScalar(p, n, Lanes, Spans);
  auto load = [p](size_t at) { return TOps::In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at))); };
  __m128i min0 = TOps::Highest(), min1 = min0, min2 = min0, min3 = min0;
  __m128i max0 = TOps::Lowest(), max1 = max0, max2 = max0, max3 = max0;
  size_t i = 0;
  for (; i + 4 * kCodes <= n; i += 4 * kCodes) {
    const __m128i v0 = load(i), v1 = load(i + kCodes), v2 = load(i + 2 * kCodes), v3 = load(i + 3 * kCodes);
    min0 = TOps::Min(min0, v0);
    max0 = TOps::Max(max0, v0);
    min1 = TOps::Min(min1, v1);
    max1 = TOps::Max(max1, v1);
    min2 = TOps::Min(min2, v2);
    max2 = TOps::Max(max2, v2);
    min3 = TOps::Min(min3, v3);
    max3 = TOps::Max(max3, v3);
  }
  for (; i + kCodes <= n; i += kCodes) {
    const __m128i v = load(i);
    min0 = TOps::Min(min0, v);
    max0 = TOps::Max(max0, v);
  }
  const __m128i vmin = FoldHalves<T, false>(TOps::Min(TOps::Min(min0, min1), TOps::Min(min2, min3)), Lanes);
  const __m128i vmax = FoldHalves<T, true>(TOps::Max(TOps::Max(max0, max1), TOps::Max(max2, max3)), Lanes);
  T lo[kCodes], hi[kCodes];
  StoreCodes(vmin, lo);
  StoreCodes(vmax, hi);
  for (uint32_t l = 0; l < Lanes; ++l) {
    Spans[l].Lo = std::min(Spans[l].Lo, lo[l]);
    Spans[l].Hi = std::max(Spans[l].Hi, hi[l]);
  }
  // The tail starts at a multiple of a register's codes, so its lanes count from 0 again.
  FoldLanesScalar(p + i, n - i, Lanes, Spans);
}

#ifdef KURVIX_HAS_AVX2_FOLD
// The same with thirty-two bytes per register, on processors that have the instructions (AVX2 has
// unsigned minima and maxima of 16-bit words too): the two halves of a register hold the same lanes
// and are folded first. Less than 128 bytes left over go to the sixteen-byte version, from a multiple
// of thirty-two bytes, so their lanes count from 0 again.
template <class T>
__attribute__((target("avx2"))) inline __m256i Min256(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1)
    return _mm256_min_epu8(a, b);
  else
    return _mm256_min_epu16(a, b);
}
template <class T>
__attribute__((target("avx2"))) inline __m256i Max256(__m256i a, __m256i b) {
  if constexpr (sizeof(T) == 1)
    return _mm256_max_epu8(a, b);
  else
    return _mm256_max_epu16(a, b);
}

template <class T>
__attribute__((target("avx2"))) void FoldLaneExtremesAvx2(const T* p, size_t n, uint32_t Lanes,
                                                          TCodeSpanOf<T>* Spans) {
  constexpr size_t kCodes = 32 / sizeof(T);  // per register
  if (Lanes == 0 || (kCodes / 2) % Lanes != 0 || n < 4 * kCodes)
    return FoldLaneExtremesSse2(p, n, Lanes, Spans);
  const __m256i* const v = reinterpret_cast<const __m256i*>(p);
  __m256i min0 = _mm256_set1_epi8(char(0xFF)), min1 = min0, min2 = min0, min3 = min0;
  __m256i max0 = _mm256_setzero_si256(), max1 = max0, max2 = max0, max3 = max0;
  size_t i = 0;
  for (; i + 4 * kCodes <= n; i += 4 * kCodes) {
    const size_t r = i / kCodes;
    const __m256i v0 = _mm256_loadu_si256(v + r), v1 = _mm256_loadu_si256(v + r + 1),
                  v2 = _mm256_loadu_si256(v + r + 2), v3 = _mm256_loadu_si256(v + r + 3);
    min0 = Min256<T>(min0, v0);
    max0 = Max256<T>(max0, v0);
    min1 = Min256<T>(min1, v1);
    max1 = Max256<T>(max1, v1);
    min2 = Min256<T>(min2, v2);
    max2 = Max256<T>(max2, v2);
    min3 = Min256<T>(min3, v3);
    max3 = Max256<T>(max3, v3);
  }
  const __m256i vmin = Min256<T>(Min256<T>(min0, min1), Min256<T>(min2, min3));
  const __m256i vmax = Max256<T>(Max256<T>(max0, max1), Max256<T>(max2, max3));
  const __m256i hmin = Min256<T>(vmin, _mm256_permute2x128_si256(vmin, vmin, 1));
  const __m256i hmax = Max256<T>(vmax, _mm256_permute2x128_si256(vmax, vmax, 1));
  T lo[kCodes / 2], hi[kCodes / 2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm256_castsi256_si128(hmin));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), _mm256_castsi256_si128(hmax));
  // Lane l's codes are l, l + Lanes, ... of the sixteen bytes.
  for (uint32_t k = 0; k < kCodes / 2; ++k) {
    TCodeSpanOf<T>& s = Spans[k % Lanes];
    s.Lo = std::min(s.Lo, lo[k]);
    s.Hi = std::max(s.Hi, hi[k]);
  }
  FoldLaneExtremesSse2(p + i, n - i, Lanes, Spans);
}
#endif

}  // namespace
#endif

template <class T>
std::vector<TCodeExtremesFoldOf<T>> AvailableCodeExtremesFoldsOf() {
  std::vector<TCodeExtremesFoldOf<T>> folds;
  if constexpr (sizeof(T) == 1)
    folds.push_back(&FoldCodeExtremesScalar);
  else
    folds.push_back(&FoldCodeExtremesScalar16);
#ifdef __SSE2__
  folds.push_back(&FoldCodeExtremesSse2<T>);
#endif
  return folds;
}
template std::vector<TCodeExtremesFoldOf<uint8_t>> AvailableCodeExtremesFoldsOf<uint8_t>();
template std::vector<TCodeExtremesFoldOf<uint16_t>> AvailableCodeExtremesFoldsOf<uint16_t>();

void FoldCodeExtremes(const uint8_t* p, size_t n, TCodeSpan& Span) {
#ifdef __SSE2__
  FoldCodeExtremesSse2(p, n, Span);
#else
  FoldCodesScalar(p, n, Span);
#endif
}

void FoldCodeExtremes(const uint16_t* p, size_t n, TCodeSpan16& Span) {
#ifdef __SSE2__
  FoldCodeExtremesSse2(p, n, Span);
#else
  FoldCodesScalar(p, n, Span);
#endif
}

template <class T>
std::vector<TLaneExtremesFoldOf<T>> AvailableLaneExtremesFoldsOf() {
  std::vector<TLaneExtremesFoldOf<T>> folds;
  if constexpr (sizeof(T) == 1)
    folds.push_back(&FoldLaneExtremesScalar);
  else
    folds.push_back(&FoldLaneExtremesScalar16);
#ifdef __SSE2__
  folds.push_back(&FoldLaneExtremesSse2<T>);
#ifdef KURVIX_HAS_AVX2_FOLD
  if (__builtin_cpu_supports("avx2")) folds.push_back(&FoldLaneExtremesAvx2<T>);
#endif
#endif
  return folds;
}
template std::vector<TLaneExtremesFoldOf<uint8_t>> AvailableLaneExtremesFoldsOf<uint8_t>();
template std::vector<TLaneExtremesFoldOf<uint16_t>> AvailableLaneExtremesFoldsOf<uint16_t>();

void FoldLaneExtremes(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans) {
  static const TLaneExtremesFoldOf<uint8_t> widest = AvailableLaneExtremesFoldsOf<uint8_t>().back();
  widest(p, n, Lanes, Spans);
}

void FoldLaneExtremes(const uint16_t* p, size_t n, uint32_t Lanes, TCodeSpan16* Spans) {
  static const TLaneExtremesFoldOf<uint16_t> widest = AvailableLaneExtremesFoldsOf<uint16_t>().back();
  widest(p, n, Lanes, Spans);
}
