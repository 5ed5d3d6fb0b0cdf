/*
 * Fills the pixels of one image row whose column run covers y, in a scalar loop and in block
 * versions that give the same pixels. The block versions take whole blocks from first on and leave
 * the remaining columns to SweepTail. The choice between them is made from a list ordered by
 * width.
 */
#include "RowSweep.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KURVIX_HAS_AVX2_SWEEP 1
#endif

namespace {

// Both ends count, so c == last is still tested; c > last does nothing, as after blocks that ended
// exactly at last.
void SweepTail(uint32_t* row, const int32_t* lo, const int32_t* hi, int64_t c, int64_t last, int32_t y,
               uint32_t v) {
  for (; c <= last; ++c)
    if (lo[c] <= y && y <= hi[c]) row[c] = v;
}

void SweepRowPlain(uint32_t* row, const int32_t* lo, const int32_t* hi, int64_t first, int64_t last,
                   int32_t y, uint32_t v) {
  SweepTail(row, lo, hi, first, last, y, v);
}

#ifdef __SSE2__
// Four pixels at a time: a pixel is outside where lo > y or y > hi, and keeps its value there.
void SweepRowSse2(uint32_t* row, const int32_t* lo, const int32_t* hi, int64_t first, int64_t last, int32_t y,
                  uint32_t v) {
  int64_t c = first;
  const __m128i y4 = _mm_set1_epi32(y), v4 = _mm_set1_epi32(static_cast<int>(v));
  // A block runs only while c + 3 is within last: for 0 to 9, blocks start at 0 and 4 and the tail
  // takes 8 and 9.
  for (; c + 4 <= last + 1; c += 4) {
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + c));
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + c));
    const __m128i out = _mm_or_si128(_mm_cmpgt_epi32(l, y4), _mm_cmpgt_epi32(y4, h));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
    // Each lane of out is all ones or all zeros, so the masks pick old or v whole. Kept pixels are
    // stored back too.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c),
                     _mm_or_si128(_mm_and_si128(out, old), _mm_andnot_si128(out, v4)));
  }
  SweepTail(row, lo, hi, c, last, y, v);
}
#endif

#ifdef KURVIX_HAS_AVX2_SWEEP
// Eight at a time, on processors that have the instructions.
__attribute__((target("avx2"))) void SweepRowAvx2(uint32_t* row, const int32_t* lo, const int32_t* hi,
                                                  int64_t first, int64_t last, int32_t y, uint32_t v) {
  int64_t c = first;
  const __m256i y8 = _mm256_set1_epi32(y), v8 = _mm256_set1_epi32(static_cast<int>(v));
  for (; c + 8 <= last + 1; c += 8) {
    const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + c));
    const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi + c));
    const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi32(l, y8), _mm256_cmpgt_epi32(y8, h));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + c));
    // blendv takes its second source where the mask is set, so old must come after v8.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + c), _mm256_blendv_epi8(v8, old, out));
  }
  SweepTail(row, lo, hi, c, last, y, v);
}
#endif

}  // namespace

std::vector<TRowSweep> AvailableRowSweeps() {
  std::vector<TRowSweep> sweeps{&SweepRowPlain};
#ifdef __SSE2__
  sweeps.push_back(&SweepRowSse2);
#endif
#ifdef KURVIX_HAS_AVX2_SWEEP
  // Asked at run time, because the AVX2 code is built in even when the processor cannot execute
  // it.
  if (__builtin_cpu_supports("avx2")) sweeps.push_back(&SweepRowAvx2);
#endif
  return sweeps;
}

TRowSweep FastestRowSweep() {
  // The plain sweep is added unconditionally, so back() has an element.
  return AvailableRowSweeps().back();
}
