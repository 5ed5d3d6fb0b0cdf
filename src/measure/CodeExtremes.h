#pragma once
// The smallest and largest of many sample codes: the one reduction behind the extremes scan of an
// opened file, the plot's columns and the pointer read-out's span. The scalar rule is the
// definition; the wider versions must give exactly its result on any bytes (tests check every one
// this processor runs against it).
#include <cstddef>
#include <cstdint>
#include <vector>

// The smallest and largest code seen; Lo > Hi while none was.
struct TCodeSpan {
  uint8_t Lo = 0xFF;
  uint8_t Hi = 0x00;
  bool Empty() const { return Lo > Hi; }
  friend bool operator==(const TCodeSpan&, const TCodeSpan&) = default;
};

// Lowers Span.Lo and raises Span.Hi to the smallest and largest of the n bytes at p.
using TCodeExtremesFold = void (*)(const uint8_t* p, size_t n, TCodeSpan& Span);

// The definition, one byte at a time.
void FoldCodeExtremesScalar(const uint8_t* p, size_t n, TCodeSpan& Span);
// The versions this processor runs, the scalar rule first, the widest last.
std::vector<TCodeExtremesFold> AvailableCodeExtremesFolds();
// The widest of them: what the program uses.
void FoldCodeExtremes(const uint8_t* p, size_t n, TCodeSpan& Span);

// The same over channels interleaved byte by byte in Lanes lanes: byte i of the n at p belongs to
// lane i % Lanes, and Spans[l] is folded over the bytes of lane l. Lanes is 1 to 16; one pass over
// the bytes serves every lane, so a channel interleaved with others is reduced where it lies, without
// gathering its codes first.
using TLaneExtremesFold = void (*)(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans);

// The definition, one byte at a time.
void FoldLaneExtremesScalar(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans);
// The versions this processor runs, the scalar rule first, the widest last.
std::vector<TLaneExtremesFold> AvailableLaneExtremesFolds();
// The widest of them.
void FoldLaneExtremes(const uint8_t* p, size_t n, uint32_t Lanes, TCodeSpan* Spans);
