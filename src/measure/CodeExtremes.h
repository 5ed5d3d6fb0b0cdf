#pragma once
// The smallest and largest of many sample codes: the one reduction behind the extremes scan of an
// opened file, the plot's columns and the pointer read-out's span. The scalar rule is the
// definition; the wider versions must give exactly its result on any codes (tests check every one
// this processor runs against it). Codes are unsigned, 8 or 16 bits, in the processor's byte order.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The smallest and largest code seen; Lo > Hi while none was.
template <class T>
struct TCodeSpanOf {
  T Lo = std::numeric_limits<T>::max();
  T Hi = 0;
  bool Empty() const { return Lo > Hi; }
  friend bool operator==(const TCodeSpanOf&, const TCodeSpanOf&) = default;
};
using TCodeSpan = TCodeSpanOf<uint8_t>;
using TCodeSpan16 = TCodeSpanOf<uint16_t>;

// Lowers Span.Lo and raises Span.Hi to the smallest and largest of the n codes at p.
template <class T>
using TCodeExtremesFoldOf = void (*)(const T* p, size_t n, TCodeSpanOf<T>& Span);
using TCodeExtremesFold = TCodeExtremesFoldOf<uint8_t>;

// The definition, one code at a time.
void FoldCodeExtremesScalar(const uint8_t* p, size_t n, TCodeSpan& Span);
void FoldCodeExtremesScalar16(const uint16_t* p, size_t n, TCodeSpan16& Span);
// The versions this processor runs, the scalar rule first, the widest last.
template <class T>
std::vector<TCodeExtremesFoldOf<T>> AvailableCodeExtremesFoldsOf();
inline std::vector<TCodeExtremesFold> AvailableCodeExtremesFolds() {
  return AvailableCodeExtremesFoldsOf<uint8_t>();
}
// The widest of them: what the program uses.
void FoldCodeExtremes(const uint8_t* p, size_t n, TCodeSpan& Span);
void FoldCodeExtremes(const uint16_t* p, size_t n, TCodeSpan16& Span);

// The same over channels interleaved code by code in Lanes lanes: code i of the n at p belongs to
// lane i % Lanes, and Spans[l] is folded over the codes of lane l. Lanes is 1 to 16; one pass over
// the codes serves every lane, so a channel interleaved with others is reduced where it lies, without
// gathering its codes first. The wide versions keep lanes apart when Lanes divides the codes of
// sixteen bytes (16 of 8 bits, 8 of 16 bits); other counts take the scalar rule.
template <class T>
using TLaneExtremesFoldOf = void (*)(const T* p, size_t n, uint32_t Lanes, TCodeSpanOf<T>* Spans);
using TLaneExtremesFold = TLaneExtremesFoldOf<uint8_t>;

// The definition, one code at a time.
void FoldLaneExtremesScalar(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans);
void FoldLaneExtremesScalar16(const uint16_t* p, size_t n, uint32_t Lanes, TCodeSpan16* Spans);
// The versions this processor runs, the scalar rule first, the widest last.
template <class T>
std::vector<TLaneExtremesFoldOf<T>> AvailableLaneExtremesFoldsOf();
inline std::vector<TLaneExtremesFold> AvailableLaneExtremesFolds() {
  return AvailableLaneExtremesFoldsOf<uint8_t>();
}
// The widest of them.
void FoldLaneExtremes(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans);
void FoldLaneExtremes(const uint16_t* p, size_t n, uint32_t Lanes, TCodeSpan16* Spans);
