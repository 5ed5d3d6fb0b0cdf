#pragma once
// The min/max summary of a recording's codes: per recorded channel, levels of blocks, each block
// holding the smallest and largest code of its samples. The finest level has a block for every
// kSummaryBlock samples (the record's last block may be shorter); each level above has a block for
// every kSummaryFanOut blocks of the one below, formed from them. A recording too long to scan on
// every frame is summarised once, and the smallest and largest code of any range then come from
// the whole blocks inside it and the few samples at its two ends, exactly as a scan of every code
// gives them. The summary takes 6 / kSummaryBlock * 8 / 7 bytes per sample (0.107), below an eighth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CodeExtremes.h"
#include "SampleTime.h"
#include "wfm/Recording.h"

// Samples per block of the finest level, and blocks of a level per block of the next.
constexpr uint32_t kSummaryBlock = 64;
constexpr uint32_t kSummaryFanOut = 8;

// One level: the smallest and the largest code of each of its blocks, in order. Below the top
// level, also the extremes from the first block of its group (the blocks that make one block of the
// level above) up to it, and from it to the group's last, so that the part of a group a range takes
// is one look-up.
template <class T>
struct TSummaryLevelOf {
  uint32_t BlockSamples = 0;  // samples per block
  std::vector<T> Lo, Hi;
  std::vector<T> PrefixLo, PrefixHi, SuffixLo, SuffixHi;  // empty at the top level
};

// The summary of one channel's codes, 8 or 16 bits.
template <class T>
class TChannelSummaryOf {
 public:
  using TLevel = TSummaryLevelOf<T>;

  TChannelSummaryOf(uint32_t Samples, TCodeLayout Layout, std::vector<TLevel> Levels);

  uint32_t Samples() const { return FSamples; }
  TCodeLayout Layout() const { return FLayout; }
  const std::vector<TLevel>& Levels() const { return FLevels; }
  // The bytes its levels take.
  size_t Bytes() const;

  // The whole finest blocks among the samples Range: [First, Last) in blocks (the record's last,
  // shorter block counts as whole when Range reaches the record's end). Empty when there is none.
  TSampleRange WholeBlocks(TSampleRange Range) const;
  // Folds the codes of the finest blocks [First, Last) into Span, taking each level's blocks where
  // the level above has no block that lies wholly inside.
  void FoldBlocks(TSampleRange Blocks, TCodeSpanOf<T>& Span) const;

 private:
  uint32_t FSamples;
  TCodeLayout FLayout;
  std::vector<TLevel> FLevels;
};
extern template class TChannelSummaryOf<uint8_t>;
extern template class TChannelSummaryOf<uint16_t>;
using TChannelSummary = TChannelSummaryOf<uint8_t>;
using TChannelSummary16 = TChannelSummaryOf<uint16_t>;

// The summary's levels made of codes handed over in pieces, whatever reads them: Lanes channels
// interleaved code by code (lane l's sample j at row j, code l of the row), fed as whole rows in
// the order of the samples, in pieces of any length. The finest blocks are folded where they lie,
// every lane at once; the levels above are formed at the end.
template <class T>
class TSummaryBuilderOf {
 public:
  // Samples rows to come, of Lanes codes each (1 to 16).
  TSummaryBuilderOf(uint32_t Samples, uint32_t Lanes);
  // The next Rows rows, at p.
  void Add(const T* p, size_t Rows);
  // Every lane's levels, once all rows were added.
  std::vector<std::vector<TSummaryLevelOf<T>>> Finish();

 private:
  uint32_t FSamples, FLanes;
  size_t FRow = 0;  // rows added
  std::vector<std::vector<TSummaryLevelOf<T>>> FLevels;
  std::vector<TCodeSpanOf<T>> FPart;  // the extremes of the rows added of the block under way
};
extern template class TSummaryBuilderOf<uint8_t>;
extern template class TSummaryBuilderOf<uint16_t>;

// The summary of one channel's n codes at p (one lane).
template <class T>
TChannelSummaryOf<T> SummariseCodes(const T* p, uint32_t n, TCodeLayout Layout = {});

// The smallest and largest of the codes of Range (clipped to the record by the caller), by
// SummarisedCodeSpan's rule over codes that lie in memory: the whole blocks from the summary S of
// those codes, the codes before the first and after the last whole block read from Codes (sample j's
// code at Codes[j]).
template <class T>
TCodeSpanOf<T> SummarisedSpanOfCodes(const TChannelSummaryOf<T>& S, const T* Codes, TSampleRange Range);

// The summaries of a recording's channels, each of its channel's code width. A channel has one when
// it is recorded, holds a block's samples at least (a shorter record is read in a moment) and the
// file holds its whole record.
class TCodeSummary {
 public:
  using TChannels = std::array<std::unique_ptr<const TChannelSummary>, kMaxChannels>;
  using TChannels16 = std::array<std::unique_ptr<const TChannelSummary16>, kMaxChannels>;
  TCodeSummary(uint32_t FileSize, TChannels Channels, TChannels16 Channels16 = {});

  // The summary of Ch when it was made of Recording's codes as they lie now: the same number of
  // samples, the same place in a file of the same size; none otherwise (and none of the other width).
  const TChannelSummary* Channel(const TRecording& Recording, TChannel Ch) const;
  const TChannelSummary16* Channel16(const TRecording& Recording, TChannel Ch) const;
  template <class T>
  const TChannelSummaryOf<T>* ChannelOf(const TRecording& Recording, TChannel Ch) const {
    if constexpr (sizeof(T) == 1)
      return Channel(Recording, Ch);
    else
      return Channel16(Recording, Ch);
  }
  // The bytes every level of every channel takes.
  size_t Bytes() const;

 private:
  template <class TSummary>
  const TSummary* Matching(const TRecording& Recording, TChannel Ch, const TSummary* s) const;
  uint32_t FFileSize;
  TChannels FChannels;
  TChannels16 FChannels16;
};

// Told how far a build has come (0 .. 1); answers false to stop the build.
using TSummaryProgress = std::function<bool(double Fraction)>;

// Summarises every recorded channel whose record the file holds whole, reading each code once: the
// 8-bit channels that share a block of lanes in the mapping in one pass over its bytes, every lane at
// once; 16-bit channels and channels whose codes are decoded through the source's visits. Progress,
// when given, is told every four million bytes read and once at the end; a false answer stops the
// build, which then returns none. Errors of reading (a file cut underneath) pass through.
std::unique_ptr<const TCodeSummary> BuildCodeSummary(const TRecording& Recording,
                                                     const TSummaryProgress& Progress = {});

// The smallest and largest code of channel Ch over Range (clipped to the record by the caller), as
// ChannelCodeSpan gives them: the whole blocks from the summary, the samples before the first and
// after the last whole block read where they lie, with VisitCodes' checks and errors. Without a
// summary of the channel (Summary null or not made of these codes) every code is read.
TCodeSpan SummarisedCodeSpan(const TRecording& Recording, const TCodeSummary* Summary, TChannel Ch,
                             TSampleRange Range);
// The same with the channel's summary, already known to be made of Recording's codes (Summary->Channel).
TCodeSpan SummarisedCodeSpan(const TRecording& Recording, const TChannelSummary& Summary, TChannel Ch,
                             TSampleRange Range);
// The same for a channel of 16-bit codes.
TCodeSpan16 SummarisedCodeSpan16(const TRecording& Recording, const TCodeSummary* Summary, TChannel Ch,
                                 TSampleRange Range);
TCodeSpan16 SummarisedCodeSpan(const TRecording& Recording, const TChannelSummary16& Summary, TChannel Ch,
                               TSampleRange Range);
// The smallest and largest code of a 16-bit channel over Range, every code read through the source.
TCodeSpan16 ChannelCodeSpan16(const TRecording& Recording, TChannel Ch, TSampleRange Range);

// One finest-level block of every lane by its definition, for the tests of the wide versions: the
// smallest and largest of Samples codes at p, lane l's at p[l], p[l + Lanes], ..., for each of Lanes.
void SummaryBlockScalar(const uint8_t* p, uint32_t Samples, uint32_t Lanes, TCodeSpan* Spans);
void SummaryBlockScalar(const uint16_t* p, uint32_t Samples, uint32_t Lanes, TCodeSpan16* Spans);
// The versions of a whole block (kSummaryBlock samples of Lanes lanes, Lanes 1 to 16; the wide
// versions keep lanes apart that divide a register's codes, 16 of 8 bits or 8 of 16) this processor
// runs, the scalar rule first, the widest last.
template <class T>
using TSummaryBlockFoldOf = void (*)(const T* p, uint32_t Lanes, TCodeSpanOf<T>* Spans);
using TSummaryBlockFold = TSummaryBlockFoldOf<uint8_t>;
template <class T>
std::vector<TSummaryBlockFoldOf<T>> AvailableSummaryBlockFoldsOf();
inline std::vector<TSummaryBlockFold> AvailableSummaryBlockFolds() {
  return AvailableSummaryBlockFoldsOf<uint8_t>();
}
