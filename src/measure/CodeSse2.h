#pragma once
// Inside measure: the SSE2 operations the folds of 8- and 16-bit codes share.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// The SSE2 operations on codes of type T. SSE2 compares 16-bit words only as signed numbers, so
// 16-bit codes are folded with their top bit flipped (offset binary to two's complement, an order
// kept), and flipped back when read out; 8-bit codes are taken as they are.
template <class T>
struct TSse2Codes;
template <>
struct TSse2Codes<uint8_t> {
  static __m128i In(__m128i v) { return v; }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
  static __m128i Highest() { return _mm_set1_epi8(char(0xFF)); }
  static __m128i Lowest() { return _mm_setzero_si128(); }
};
template <>
struct TSse2Codes<uint16_t> {
  static __m128i In(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(short(0x8000))); }
  static __m128i Min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
  static __m128i Max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
  static __m128i Highest() { return _mm_set1_epi16(0x7FFF); }
  static __m128i Lowest() { return _mm_set1_epi16(short(0x8000)); }
};

// Folds the halves of a register's extremes together while the halves keep Lanes lanes apart:
// afterwards code l of the register holds lane l's extreme.
template <class T, bool kMax>
__m128i FoldHalves(__m128i v, uint32_t Lanes) {
  auto fold = [](__m128i a, __m128i b) { return kMax ? TSse2Codes<T>::Max(a, b) : TSse2Codes<T>::Min(a, b); };
  if (Lanes * sizeof(T) <= 8) v = fold(v, _mm_srli_si128(v, 8));
  if (Lanes * sizeof(T) <= 4) v = fold(v, _mm_srli_si128(v, 4));
  if (Lanes * sizeof(T) <= 2) v = fold(v, _mm_srli_si128(v, 2));
  if (Lanes * sizeof(T) <= 1) v = fold(v, _mm_srli_si128(v, 1));
  return v;
}

// The codes of a register in the order they lie, flipped back from the folding domain.
template <class T>
void StoreCodes(__m128i v, T* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), TSse2Codes<T>::In(v));
}
