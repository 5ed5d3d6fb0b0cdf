#pragma once
// The one way to read a channel's sample codes: through the recording's source (source/
// SampleSource.h), the samples of the whole range checked against the file before any is read and
// the mapping's damage mark checked after (a file cut underneath raises its error instead of a
// crash). The measurements, the extremes scan, the read-outs and the plot's columns read through
// here; single samples through CodeAt. Channels interleaved in one mapping are folded in place where
// they lie (ScanLaneBlock, ChannelCodeSpans), from the layout the mapped source tells.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "CodeExtremes.h"
#include "SampleTime.h"
#include "source/MappedSource.h"
#include "wfm/Recording.h"

// The sample codes of a channel over Range (already clipped to the record): Visit(const T* codes,
// uint32_t count, uint32_t firstIndex) gets them in order, in pieces (one piece where the channel's
// codes lie side by side; pieces of a few thousand, gathered from their lanes, where channels are
// interleaved), and codes[-1] is the code before each piece but the first. T is the channel's code
// type: uint8_t (the default) or uint16_t. A Visit that returns bool stops the walk by returning
// false. A record the file does not hold whole raises the reader's error for the first missing
// sample before any code is visited. Visit must not keep the pointer.
template <class T = uint8_t, class TVisit>
void VisitCodes(const TRecording& Recording, TChannel Ch, TSampleRange Range, TVisit&& Visit);

// The codes of several channels over one Range, each channel's in pieces as VisitCodes hands them:
// Visit(k, codes, count, firstIndex) gets a piece of Channels[k]. Channels that share one block of
// lanes (as LaneBlock finds it, with the first of them) are gathered from one pass over their bytes,
// the pieces of every channel for the same samples one after the other; otherwise the channels come
// one after the other, each as VisitCodes walks it. Every record is checked first, in the order
// given, with VisitCodes' errors.
template <class TVisit>
void VisitLaneCodes(const TRecording& Recording, const TChannel* Channels, size_t Count, TSampleRange Range,
                    TVisit&& Visit);

// The bytes of channels that share one block of lanes over Range (already clipped to the record):
// every record is checked first, in the order given, with VisitCodes' errors; then, when all the
// channels lie in one block of two or more lanes (as LaneBlock finds it with the first of them),
// Scan(const uint8_t* bytes, uint32_t count, uint32_t stride, const uint32_t* lanes) gets the bytes
// from the lowest lane's first sample to the highest lane's last, where byte i belongs to lane
// i % stride and lanes[k] is Channels[k]'s lane, and the answer is true. False, without a call,
// when they do not share such a block or Range is empty. Scan must not keep the pointer.
template <class TScan>
bool ScanLaneBlock(const TRecording& Recording, const TChannel* Channels, size_t Count, TSampleRange Range,
                   TScan&& Scan);

// The code of sample j, read and checked as VisitCodes reads.
uint8_t CodeAt(const TRecording& Recording, TChannel Ch, uint32_t j);

// The smallest and largest code of each of Count channels over Range (already clipped to the
// record): Spans[i] is the span FoldCodeExtremes gives over the codes VisitCodes hands over for
// Channels[i], and the channels' records are checked in that order, with VisitCodes' errors, before
// any code is read. Channels interleaved in one block of lanes are reduced in one pass over its
// bytes, where they lie; the others each on their own.
void ChannelCodeSpans(const TRecording& Recording, const TChannel* Channels, size_t Count, TSampleRange Range,
                      TCodeSpan* Spans);
// The same for one channel.
TCodeSpan ChannelCodeSpan(const TRecording& Recording, TChannel Ch, TSampleRange Range);

// Whether FoldLaneExtremes keeps Stride lanes apart: 1, 2, 4, 8 or 16.
bool FoldsInLanes(uint32_t Stride);
// The block of lanes that the codes at Layouts[First] lie in, among Count layouts: the layouts
// with the same stride (one FoldsInLanes takes) whose codes start within one stride's width of bytes
// from the block's lowest; InBlock[k] says which (none when the stride is not taken, Layouts[First]
// included otherwise), Skip[k] (when given) leaves layout k out. Returns the block's lowest offset:
// a channel's lane in the block is its offset less that.
uint32_t LaneBlock(const TCodeLayout* Layouts, size_t Count, size_t First, bool* InBlock,
                   const bool* Skip = nullptr);

// ---- implementation of the template ----

[[noreturn]] void RaiseMissingSamples(const TRecording& Recording, TChannel Ch, uint64_t FirstMissing);
// The first sample of the channel whose byte the file does not hold.
uint64_t FirstMissingSample(const TRecording& Recording, TCodeLayout Layout);
// The layout of 8-bit unsigned codes of channel Ch in the recording's mapping, for the folds that
// read interleaved channels where they lie; none when its codes are of another kind or not mapped.
// The channel's Count samples from First must lie in the file (the reader's error otherwise).
bool InPlaceLayout(const TRecording& Recording, TChannel Ch, uint64_t First, uint64_t Count,
                   TCodeLayout& Layout);

template <class T, class TVisit>
void VisitCodes(const TRecording& Recording, TChannel ch, TSampleRange r, TVisit&& fn) {
  if (r.Empty()) return;
  Visit<T>(Recording.Source(), ch, r.First, r.Count(), [&](std::span<const T> codes, uint64_t first) {
    const T* c = codes.data();
    const auto n = static_cast<uint32_t>(codes.size());
    const auto j0 = static_cast<uint32_t>(first);
    using TResult = decltype(fn(c, n, j0));
    if constexpr (std::is_same_v<TResult, bool>)
      return fn(c, n, j0);
    else
      return fn(c, n, j0), true;
  });
}

template <class TScan>
bool ScanLaneBlock(const TRecording& Recording, const TChannel* channels, size_t count, TSampleRange r,
                   TScan&& Scan) {
  if (r.Empty() || count == 0) return false;
  std::array<TCodeLayout, kMaxChannels> layouts{};
  bool inPlace = true;
  for (size_t k = 0; k < count; ++k) {
    TCodeLayout layout;
    inPlace = InPlaceLayout(Recording, channels[k], r.First, r.Count(), layout) && inPlace;
    if (k < layouts.size()) layouts[k] = layout;
  }
  const uint32_t stride = std::max<uint32_t>(layouts[0].Stride, 1);
  if (!inPlace || count > layouts.size() || stride == 1) return false;
  std::array<bool, kMaxChannels> member{};
  const uint32_t lo = LaneBlock(layouts.data(), count, 0, member.data());
  uint32_t hi = lo;
  std::array<uint32_t, kMaxChannels> lanes{};
  for (size_t k = 0; k < count; ++k) {
    if (!member[k]) return false;
    hi = std::max(hi, layouts[k].Offset);
    lanes[k] = layouts[k].Offset - lo;
  }
  // Every channel's samples lie in the file (checked above), so the bytes from the lowest lane's
  // first to the highest lane's last do too.
  const uint64_t begin = lo + uint64_t(r.First) * stride;
  const uint64_t span = uint64_t(r.Count() - 1) * stride + (hi - lo) + 1;
  Recording.Source().Mapped()->ScanBytes(begin, span, [&](const uint8_t* p, uint64_t n) {
    Scan(p, static_cast<uint32_t>(n), stride, lanes.data());
  });
  return true;
}

template <class TVisit>
void VisitLaneCodes(const TRecording& Recording, const TChannel* channels, size_t count, TSampleRange r,
                    TVisit&& Visit) {
  const bool together = ScanLaneBlock(
      Recording, channels, count, r, [&](const uint8_t* p, uint32_t, uint32_t stride, const uint32_t* lanes) {
        constexpr uint32_t kPiece = 4096;  // codes per visit and channel: together in the first-level cache
        alignas(16) uint8_t store[kMaxChannels][16 + kPiece];  // store[k][15]: the previous piece's last code
        for (uint32_t done = 0; done < r.Count();) {
          const uint32_t n = std::min(kPiece, r.Count() - done);
          for (size_t k = 0; k < count; ++k) {
            uint8_t* const buf = store[k] + 16;
            GatherCodes(p + lanes[k] + uint64_t(done) * stride, n, stride, buf);
            Visit(k, static_cast<const uint8_t*>(buf), n, r.First + done);
            store[k][15] = buf[n - 1];
          }
          done += n;
        }
      });
  if (!together)
    for (size_t k = 0; k < count; ++k)
      VisitCodes(Recording, channels[k], r,
                 [&](const uint8_t* c, uint32_t n, uint32_t j0) { Visit(k, c, n, j0); });
}
