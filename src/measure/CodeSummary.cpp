#include "CodeSummary.h"

#include <algorithm>

#include <limits>

#include "ChannelCodes.h"
#ifdef __SSE2__
#include "CodeSse2.h"
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// ---------------------------------------------------------------------------------------------
// One block of every lane

namespace {

template <class T>
void BlockScalar(const T* p, uint32_t Samples, uint32_t Lanes, TCodeSpanOf<T>* Spans) {
  for (uint32_t l = 0; l < Lanes; ++l) {
    TCodeSpanOf<T> s;
    for (uint32_t j = 0; j < Samples; ++j) {
      s.Lo = std::min(s.Lo, p[size_t(j) * Lanes + l]);
      s.Hi = std::max(s.Hi, p[size_t(j) * Lanes + l]);
    }
    Spans[l] = s;
  }
}

}  // namespace

void SummaryBlockScalar(const uint8_t* p, uint32_t Samples, uint32_t Lanes, TCodeSpan* Spans) {
  BlockScalar(p, Samples, Lanes, Spans);
}
void SummaryBlockScalar(const uint16_t* p, uint32_t Samples, uint32_t Lanes, TCodeSpan16* Spans) {
  BlockScalar(p, Samples, Lanes, Spans);
}

namespace {

template <class T>
void SummaryBlockScalarWhole(const T* p, uint32_t Lanes, TCodeSpanOf<T>* Spans) {
  BlockScalar(p, kSummaryBlock, Lanes, Spans);
}

#ifdef __SSE2__
// A whole block is kSummaryBlock * Lanes codes in registers of sixteen bytes, each starting at a
// multiple of sixteen bytes from the block, so code k of every register belongs to lane k % Lanes:
// the registers are folded into one, then in halves while the halves keep the lanes apart, which
// leaves lane l's extremes in code l. Two pairs of accumulators, so that no step waits on the one
// before.
template <class T, uint32_t Lanes>
void SummaryBlockSse2(const T* p, TCodeSpanOf<T>* Spans) {
  using TOps = TSse2Codes<T>;
  constexpr uint32_t kCodes = 16 / sizeof(T);
  static_assert(kCodes % Lanes == 0);
  constexpr uint32_t kRegisters = kSummaryBlock * Lanes / kCodes;
  auto load = [p](uint32_t k) {
    return TOps::In(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kCodes * k)));
  };
  __m128i min0 = load(0), max0 = min0, min1 = load(1), max1 = min1;
  for (uint32_t k = 2; k < kRegisters; k += 2) {
    const __m128i v0 = load(k), v1 = load(k + 1);
    min0 = TOps::Min(min0, v0);
    max0 = TOps::Max(max0, v0);
    min1 = TOps::Min(min1, v1);
    max1 = TOps::Max(max1, v1);
  }
  const __m128i vmin = FoldHalves<T, false>(TOps::Min(min0, min1), Lanes);
  const __m128i vmax = FoldHalves<T, true>(TOps::Max(max0, max1), Lanes);
  if constexpr (Lanes * sizeof(T) <= 4) {
    // The lanes' extremes fit the register's first four bytes.
    const uint32_t lo = static_cast<uint32_t>(_mm_cvtsi128_si32(TOps::In(vmin)));
    const uint32_t hi = static_cast<uint32_t>(_mm_cvtsi128_si32(TOps::In(vmax)));
    for (uint32_t l = 0; l < Lanes; ++l)
      Spans[l] = {T(lo >> (8 * sizeof(T) * l)), T(hi >> (8 * sizeof(T) * l))};
  } else {
    T lo[kCodes], hi[kCodes];
    StoreCodes(vmin, lo);
    StoreCodes(vmax, hi);
    for (uint32_t l = 0; l < Lanes; ++l) Spans[l] = {lo[l], hi[l]};
  }
}

template <class T>
void SummaryBlockSse2Any(const T* p, uint32_t Lanes, TCodeSpanOf<T>* Spans) {
  switch (Lanes) {
    case 1:
      return SummaryBlockSse2<T, 1>(p, Spans);
    case 2:
      return SummaryBlockSse2<T, 2>(p, Spans);
    case 4:
      return SummaryBlockSse2<T, 4>(p, Spans);
    case 8:
      return SummaryBlockSse2<T, 8>(p, Spans);
    case 16:
      if constexpr (sizeof(T) == 1) return SummaryBlockSse2<T, 16>(p, Spans);
      [[fallthrough]];
    default:
      return SummaryBlockScalarWhole(p, Lanes, Spans);
  }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define KURVIX_HAS_AVX2_SUMMARY 1
// 16-bit codes on processors with AVX2, which has unsigned minima and maxima of words and twice the
// register: a whole block is kSummaryBlock * Lanes / 16 registers of sixteen codes, code k of each
// in lane k % Lanes; the two halves of the register hold the same lanes and are folded first, then
// the halves of the half while they keep the lanes apart.
template <uint32_t Lanes>
__attribute__((target("avx2"))) inline void SummaryBlockAvx2(const uint16_t* p, TCodeSpan16* Spans) {
  static_assert(8 % Lanes == 0);
  constexpr uint32_t kRegisters = kSummaryBlock * Lanes / 16;
  const __m256i* const v = reinterpret_cast<const __m256i*>(p);
  __m256i min0 = _mm256_loadu_si256(v), max0 = min0, min1 = _mm256_loadu_si256(v + 1), max1 = min1;
  for (uint32_t k = 2; k < kRegisters; k += 2) {
    const __m256i v0 = _mm256_loadu_si256(v + k), v1 = _mm256_loadu_si256(v + k + 1);
    min0 = _mm256_min_epu16(min0, v0);
    max0 = _mm256_max_epu16(max0, v0);
    min1 = _mm256_min_epu16(min1, v1);
    max1 = _mm256_max_epu16(max1, v1);
  }
  const __m256i wmin = _mm256_min_epu16(min0, min1), wmax = _mm256_max_epu16(max0, max1);
  __m128i vmin = _mm_min_epu16(_mm256_castsi256_si128(wmin), _mm256_extracti128_si256(wmin, 1));
  __m128i vmax = _mm_max_epu16(_mm256_castsi256_si128(wmax), _mm256_extracti128_si256(wmax, 1));
  if constexpr (Lanes <= 4) {
    vmin = _mm_min_epu16(vmin, _mm_srli_si128(vmin, 8));
    vmax = _mm_max_epu16(vmax, _mm_srli_si128(vmax, 8));
  }
  if constexpr (Lanes <= 2) {
    vmin = _mm_min_epu16(vmin, _mm_srli_si128(vmin, 4));
    vmax = _mm_max_epu16(vmax, _mm_srli_si128(vmax, 4));
  }
  if constexpr (Lanes <= 1) {
    vmin = _mm_min_epu16(vmin, _mm_srli_si128(vmin, 2));
    vmax = _mm_max_epu16(vmax, _mm_srli_si128(vmax, 2));
  }
  uint16_t lo[8], hi[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), vmin);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hi), vmax);
  for (uint32_t l = 0; l < Lanes; ++l) Spans[l] = {lo[l], hi[l]};
}

__attribute__((target("avx2"))) void SummaryBlockAvx2Any(const uint16_t* p, uint32_t Lanes,
                                                         TCodeSpan16* Spans) {
  switch (Lanes) {
    case 1:
      return SummaryBlockAvx2<1>(p, Spans);
    case 2:
      return SummaryBlockAvx2<2>(p, Spans);
    case 4:
      return SummaryBlockAvx2<4>(p, Spans);
    case 8:
      return SummaryBlockAvx2<8>(p, Spans);
    default:
      return SummaryBlockScalarWhole(p, Lanes, Spans);
  }
}

// FoldWholeBlocks' loop with the AVX2 block.
template <uint32_t Lanes>
__attribute__((target("avx2"))) void FoldWholeBlocksAvx2(const uint16_t* p, size_t blocks, TCodeSpan16* spans,
                                                         uint16_t* const* lo, uint16_t* const* hi,
                                                         const uint32_t* lanes, size_t members,
                                                         size_t first) {
  for (size_t b = 0; b < blocks; ++b) {
    SummaryBlockAvx2<Lanes>(p + b * kSummaryBlock * Lanes, spans);
    for (size_t k = 0; k < members; ++k) {
      lo[k][first + b] = spans[lanes[k]].Lo;
      hi[k][first + b] = spans[lanes[k]].Hi;
    }
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// The widest version for Lanes, chosen once per build rather than per block.
template <class T, uint32_t Lanes>
void FoldWholeBlocks(const T* p, size_t blocks, TCodeSpanOf<T>* spans, T* const* lo, T* const* hi,
                     const uint32_t* lanes, size_t members, size_t first) {
  for (size_t b = 0; b < blocks; ++b) {
#ifdef __SSE2__
    SummaryBlockSse2<T, Lanes>(p + b * kSummaryBlock * Lanes, spans);
#else
    SummaryBlockScalarWhole(p + b * kSummaryBlock * Lanes, Lanes, spans);
#endif
    for (size_t k = 0; k < members; ++k) {
      lo[k][first + b] = spans[lanes[k]].Lo;
      hi[k][first + b] = spans[lanes[k]].Hi;
    }
  }
}

// Whole blocks of stride lanes at p into the finest levels lo[k], hi[k] of the members (lane lanes[k]),
// from block first on. spans has room for 16 lanes.
template <class T>
void FoldWholeBlocksAny(uint32_t stride, const T* p, size_t blocks, TCodeSpanOf<T>* spans, T* const* lo,
                        T* const* hi, const uint32_t* lanes, size_t members, size_t first) {
#ifdef KURVIX_HAS_AVX2_SUMMARY
  if constexpr (sizeof(T) == 2)
    if (HasAvx2()) switch (stride) {
        case 1:
          return FoldWholeBlocksAvx2<1>(p, blocks, spans, lo, hi, lanes, members, first);
        case 2:
          return FoldWholeBlocksAvx2<2>(p, blocks, spans, lo, hi, lanes, members, first);
        case 4:
          return FoldWholeBlocksAvx2<4>(p, blocks, spans, lo, hi, lanes, members, first);
        case 8:
          return FoldWholeBlocksAvx2<8>(p, blocks, spans, lo, hi, lanes, members, first);
        default:
          break;
      }
#endif
  switch (stride) {
    case 1:
      return FoldWholeBlocks<T, 1>(p, blocks, spans, lo, hi, lanes, members, first);
    case 2:
      return FoldWholeBlocks<T, 2>(p, blocks, spans, lo, hi, lanes, members, first);
    case 4:
      return FoldWholeBlocks<T, 4>(p, blocks, spans, lo, hi, lanes, members, first);
    case 8:
      return FoldWholeBlocks<T, 8>(p, blocks, spans, lo, hi, lanes, members, first);
    case 16:
      if constexpr (sizeof(T) == 1)
        return FoldWholeBlocks<T, 16>(p, blocks, spans, lo, hi, lanes, members, first);
      [[fallthrough]];
    default:
      // Lanes the folds do not keep apart: each member's codes one by one.
      for (size_t b = 0; b < blocks; ++b)
        for (size_t k = 0; k < members; ++k) {
          TCodeSpanOf<T> s;
          for (size_t j = 0; j < kSummaryBlock; ++j) {
            const T code = p[(b * kSummaryBlock + j) * stride + lanes[k]];
            s.Lo = std::min(s.Lo, code);
            s.Hi = std::max(s.Hi, code);
          }
          lo[k][first + b] = s.Lo;
          hi[k][first + b] = s.Hi;
        }
      (void)spans;
  }
}

// The levels above the finest, each block the extremes of kSummaryFanOut blocks below, up to the
// first level of at most kSummaryFanOut blocks (a level above it would never be asked); and below
// the top, each block's extremes from its group's start and to its group's end.
template <class T>
void AddUpperLevels(std::vector<TSummaryLevelOf<T>>& levels) {
  constexpr T kTop = std::numeric_limits<T>::max();
  while (levels.back().Lo.size() > kSummaryFanOut) {
    TSummaryLevelOf<T>& below = levels.back();
    const size_t n = below.Lo.size(), blocks = (n + kSummaryFanOut - 1) / kSummaryFanOut;
    below.PrefixLo.resize(n);
    below.PrefixHi.resize(n);
    below.SuffixLo.resize(n);
    below.SuffixHi.resize(n);
    TSummaryLevelOf<T> up;
    up.BlockSamples = below.BlockSamples * kSummaryFanOut;
    up.Lo.resize(blocks);
    up.Hi.resize(blocks);
    for (size_t b = 0; b < blocks; ++b) {
      const size_t from = b * kSummaryFanOut, to = std::min(n, from + kSummaryFanOut);
      T l = kTop, h = 0;
      for (size_t i = from; i < to; ++i) {
        l = std::min(l, below.Lo[i]);
        h = std::max(h, below.Hi[i]);
        below.PrefixLo[i] = l;
        below.PrefixHi[i] = h;
      }
      up.Lo[b] = l;
      up.Hi[b] = h;
      l = kTop;
      h = 0;
      for (size_t i = to; i-- > from;) {
        l = std::min(l, below.Lo[i]);
        h = std::max(h, below.Hi[i]);
        below.SuffixLo[i] = l;
        below.SuffixHi[i] = h;
      }
    }
    levels.push_back(std::move(up));
  }
}

// Bytes per progress report and cancel check: four million, a few milliseconds.
constexpr size_t kBytesPerStep = size_t(1) << 22;

}  // namespace

template <class T>
std::vector<TSummaryBlockFoldOf<T>> AvailableSummaryBlockFoldsOf() {
  std::vector<TSummaryBlockFoldOf<T>> folds{&SummaryBlockScalarWhole<T>};
#ifdef __SSE2__
  folds.push_back(&SummaryBlockSse2Any<T>);
#endif
#ifdef KURVIX_HAS_AVX2_SUMMARY
  if constexpr (sizeof(T) == 2)
    if (HasAvx2()) folds.push_back(&SummaryBlockAvx2Any);
#endif
  return folds;
}
template std::vector<TSummaryBlockFoldOf<uint8_t>> AvailableSummaryBlockFoldsOf<uint8_t>();
template std::vector<TSummaryBlockFoldOf<uint16_t>> AvailableSummaryBlockFoldsOf<uint16_t>();

// ---------------------------------------------------------------------------------------------
// The summary

template <class T>
TChannelSummaryOf<T>::TChannelSummaryOf(uint32_t Samples, TCodeLayout Layout, std::vector<TLevel> Levels)
    : FSamples(Samples), FLayout(Layout), FLevels(std::move(Levels)) {}

template <class T>
TSampleRange TChannelSummaryOf<T>::WholeBlocks(TSampleRange r) const {
  r.Last = std::min(r.Last, FSamples);
  if (r.Empty()) return {};
  const uint32_t first = r.First / kSummaryBlock + (r.First % kSummaryBlock != 0);
  const uint32_t last =
      r.Last == FSamples ? (FSamples + kSummaryBlock - 1) / kSummaryBlock : r.Last / kSummaryBlock;
  return first < last ? TSampleRange{first, last} : TSampleRange{};
}

template <class T>
void TChannelSummaryOf<T>::FoldBlocks(TSampleRange Blocks, TCodeSpanOf<T>& Span) const {
  size_t i = Blocks.First, j = Blocks.Last;
  T lo = Span.Lo, hi = Span.Hi;
  auto take = [&](T l, T h) {
    lo = std::min(lo, l);
    hi = std::max(hi, h);
  };
  for (size_t level = 0; i < j && level < FLevels.size(); ++level) {
    const TLevel& at = FLevels[level];
    // The groups [i, j) starts and ends in.
    const size_t gi = i / kSummaryFanOut, gj = (j - 1) / kSummaryFanOut;
    if (level + 1 == FLevels.size() || gi == gj) {
      // Within one group (or at the top): block by block, a few at most.
      for (size_t k = i; k < j; ++k) take(at.Lo[k], at.Hi[k]);
      break;
    }
    // The part of the first group from i, and of the last group up to j - 1; the groups between are
    // blocks of the level above.
    size_t up0 = gi, up1 = gj + 1;
    if (i % kSummaryFanOut != 0) {
      take(at.SuffixLo[i], at.SuffixHi[i]);
      up0 = gi + 1;
    }
    if (j % kSummaryFanOut != 0 && j != at.Lo.size()) {
      take(at.PrefixLo[j - 1], at.PrefixHi[j - 1]);
      up1 = gj;
    }
    i = up0;
    j = up1;
  }
  Span.Lo = lo;
  Span.Hi = hi;
}

template <class T>
size_t TChannelSummaryOf<T>::Bytes() const {
  size_t n = 0;
  for (const TLevel& level : FLevels)
    n += level.Lo.size() + level.Hi.size() + level.PrefixLo.size() + level.PrefixHi.size() +
         level.SuffixLo.size() + level.SuffixHi.size();
  return n * sizeof(T);
}

template class TChannelSummaryOf<uint8_t>;
template class TChannelSummaryOf<uint16_t>;

// ---------------------------------------------------------------------------------------------
// Levels from pieces of codes

template <class T>
TSummaryBuilderOf<T>::TSummaryBuilderOf(uint32_t Samples, uint32_t Lanes)
    : FSamples(Samples), FLanes(Lanes), FLevels(Lanes), FPart(Lanes) {
  const size_t blocks = (size_t(Samples) + kSummaryBlock - 1) / kSummaryBlock;
  for (auto& levels : FLevels) {
    levels.resize(1);
    levels[0].BlockSamples = kSummaryBlock;
    levels[0].Lo.resize(blocks);
    levels[0].Hi.resize(blocks);
  }
}

template <class T>
void TSummaryBuilderOf<T>::Add(const T* p, size_t Rows) {
  std::array<T*, 16> lo{}, hi{};
  std::array<uint32_t, 16> lanes{};
  for (uint32_t l = 0; l < FLanes; ++l) {
    lo[l] = FLevels[l][0].Lo.data();
    hi[l] = FLevels[l][0].Hi.data();
    lanes[l] = l;
  }
  while (Rows > 0) {
    const size_t inBlock = FRow % kSummaryBlock;
    if (inBlock == 0 && Rows >= kSummaryBlock) {
      // Whole blocks where they lie, every lane at once.
      const size_t blocks = Rows / kSummaryBlock;
      std::array<TCodeSpanOf<T>, 16> spans{};
      FoldWholeBlocksAny<T>(FLanes, p, blocks, spans.data(), lo.data(), hi.data(), lanes.data(), FLanes,
                            FRow / kSummaryBlock);
      p += blocks * kSummaryBlock * FLanes;
      Rows -= blocks * kSummaryBlock;
      FRow += blocks * kSummaryBlock;
      continue;
    }
    // A piece that begins or ends inside a block: its rows there one by one.
    const size_t take = std::min<size_t>(Rows, kSummaryBlock - inBlock);
    if (inBlock == 0) std::fill(FPart.begin(), FPart.end(), TCodeSpanOf<T>{});
    FoldLaneExtremes(p, take * FLanes, FLanes, FPart.data());
    p += take * FLanes;
    Rows -= take;
    FRow += take;
    if (FRow % kSummaryBlock == 0 || FRow == FSamples)
      for (uint32_t l = 0; l < FLanes; ++l) {
        lo[l][(FRow - 1) / kSummaryBlock] = FPart[l].Lo;
        hi[l][(FRow - 1) / kSummaryBlock] = FPart[l].Hi;
      }
  }
}

template <class T>
std::vector<std::vector<TSummaryLevelOf<T>>> TSummaryBuilderOf<T>::Finish() {
  for (auto& levels : FLevels) AddUpperLevels(levels);
  return std::move(FLevels);
}

template class TSummaryBuilderOf<uint8_t>;
template class TSummaryBuilderOf<uint16_t>;

template <class T>
TChannelSummaryOf<T> SummariseCodes(const T* p, uint32_t n, TCodeLayout Layout) {
  TSummaryBuilderOf<T> builder(n, 1);
  builder.Add(p, n);
  return TChannelSummaryOf<T>(n, Layout, std::move(builder.Finish()[0]));
}
template TChannelSummaryOf<uint8_t> SummariseCodes(const uint8_t*, uint32_t, TCodeLayout);
template TChannelSummaryOf<uint16_t> SummariseCodes(const uint16_t*, uint32_t, TCodeLayout);

template <class T>
TCodeSpanOf<T> SummarisedSpanOfCodes(const TChannelSummaryOf<T>& s, const T* codes, TSampleRange r) {
  TCodeSpanOf<T> span;
  const TSampleRange blocks = s.WholeBlocks(r);
  if (blocks.Empty()) {
    if (!r.Empty()) FoldCodeExtremes(codes + r.First, r.Count(), span);
    return span;
  }
  const uint32_t a = blocks.First * kSummaryBlock;
  const uint32_t b =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t(blocks.Last) * kSummaryBlock, s.Samples()));
  if (r.First < a) FoldCodeExtremes(codes + r.First, a - r.First, span);
  if (b < r.Last) FoldCodeExtremes(codes + b, r.Last - b, span);
  s.FoldBlocks(blocks, span);
  return span;
}
template TCodeSpanOf<uint8_t> SummarisedSpanOfCodes(const TChannelSummaryOf<uint8_t>&, const uint8_t*,
                                                    TSampleRange);
template TCodeSpanOf<uint16_t> SummarisedSpanOfCodes(const TChannelSummaryOf<uint16_t>&, const uint16_t*,
                                                     TSampleRange);

TCodeSummary::TCodeSummary(uint32_t FileSize, TChannels Channels, TChannels16 Channels16)
    : FFileSize(FileSize), FChannels(std::move(Channels)), FChannels16(std::move(Channels16)) {}

template <class TSummary>
const TSummary* TCodeSummary::Matching(const TRecording& Recording, TChannel ch, const TSummary* s) const {
  if (!s || Recording.Bytes().Size() != FFileSize || ch > Recording.ChannelCount() ||
      !Recording.Recorded(ch) || Recording.SampleCount() != s->Samples() ||
      Recording.CodeLayout(ch) != s->Layout() ||
      Recording.Source().Format(ch).Bits != 8 * sizeof(typename decltype(TSummary::TLevel::Lo)::value_type))
    return nullptr;
  return s;
}

const TChannelSummary* TCodeSummary::Channel(const TRecording& Recording, TChannel ch) const {
  return Matching(Recording, ch, FChannels[size_t(ch - 1)].get());
}

const TChannelSummary16* TCodeSummary::Channel16(const TRecording& Recording, TChannel ch) const {
  return Matching(Recording, ch, FChannels16[size_t(ch - 1)].get());
}

size_t TCodeSummary::Bytes() const {
  size_t n = 0;
  for (const auto& c : FChannels)
    if (c) n += c->Bytes();
  for (const auto& c : FChannels16)
    if (c) n += c->Bytes();
  return n;
}

namespace {

// One channel's summary from the codes the source's visits hand over, piece by piece: the way for
// codes that do not lie as plain bytes in the mapping (16-bit, decoded). Progress is told as in
// BuildCodeSummary, `finished` counting the blocks of channels done; false when it stopped.
template <class T>
bool SummariseThroughSource(const TRecording& Recording, TChannel ch, const TSummaryProgress& progress,
                            double total, double& finished,
                            std::unique_ptr<const TChannelSummaryOf<T>>& out) {
  const uint32_t n = Recording.SampleCount();
  TSummaryBuilderOf<T> builder(n, 1);
  const uint64_t step = std::max<uint64_t>(kSummaryBlock, kBytesPerStep / sizeof(T));
  uint64_t told = 0;
  bool stopped = false;
  VisitCodes<T>(Recording, ch, {0, n}, [&](const T* codes, uint32_t count, uint32_t j0) {
    builder.Add(codes, count);
    const uint64_t reached = uint64_t(j0) + count;
    if (progress && reached - told >= step) {
      const double blocks = double(reached - told) / kSummaryBlock;
      told = reached;
      finished += blocks;
      stopped = !progress(finished / total);
      if (stopped) return false;
    }
    return true;
  });
  if (stopped) return false;
  finished += double(uint64_t(n) - told) / kSummaryBlock;
  out = std::make_unique<const TChannelSummaryOf<T>>(n, Recording.CodeLayout(ch),
                                                     std::move(builder.Finish()[0]));
  return true;
}

}  // namespace

std::unique_ptr<const TCodeSummary> BuildCodeSummary(const TRecording& Recording,
                                                     const TSummaryProgress& Progress) {
  const uint32_t n = Recording.SampleCount();
  TCodeSummary::TChannels channels;
  // The channels to summarise, their layouts, and those left out (not recorded, or not held whole).
  std::array<TCodeLayout, kMaxChannels> layouts{}, given{};
  std::array<bool, kMaxChannels> skip{}, done{}, viaSource{};
  size_t todo = 0;
  for (int i = 1; i <= kMaxChannels; ++i) {
    const size_t at = size_t(i - 1);
    skip[at] = n < kSummaryBlock || i > Recording.ChannelCount() || !Recording.Recorded(i);
    if (!skip[at]) {
      given[at] = layouts[at] = Recording.CodeLayout(i);
      layouts[at].Stride = std::max<uint32_t>(layouts[at].Stride, 1);
      if (!Recording.Source().Mapped() || Recording.Source().Format(i) != TCodeFormat{}) {
        // Read through the source's visits below, when the file holds the whole record.
        viaSource[at] = Recording.Source().Held(i) >= n;
        skip[at] = true;
      } else {
        skip[at] = FirstMissingSample(Recording, layouts[at]) < n;
      }
    }
    todo += !skip[at] || viaSource[at];
  }
  const size_t blocks = (size_t(n) + kSummaryBlock - 1) / kSummaryBlock;
  const size_t whole = n / kSummaryBlock == blocks ? blocks : blocks - 1;  // the last may be short
  const double total = double(blocks) * double(todo);
  double finished = 0;  // blocks of channels done, for the progress
  bool stopped = false;

  for (size_t c = 0; c < size_t(kMaxChannels) && !stopped; ++c) {
    if (skip[c] || done[c]) continue;
    // The channels sharing c's block of lanes, read together; a stride the lane folds do not take
    // reads c alone.
    std::array<bool, kMaxChannels> member{};
    std::array<bool, kMaxChannels> away{};
    for (size_t k = 0; k < away.size(); ++k) away[k] = skip[k] || done[k];
    uint32_t lo = LaneBlock(layouts.data(), layouts.size(), c, member.data(), away.data());
    const uint32_t stride = layouts[c].Stride;
    if (!FoldsInLanes(stride)) {
      member = {};
      member[c] = true;
      lo = layouts[c].Offset;
    }
    std::array<size_t, kMaxChannels> who{};
    std::array<uint32_t, kMaxChannels> lanes{};
    std::array<std::vector<TChannelSummary::TLevel>, kMaxChannels> levels;
    std::array<uint8_t*, kMaxChannels> los{}, his{};
    size_t members = 0;
    for (size_t k = 0; k < member.size(); ++k) {
      if (!member[k]) continue;
      who[members] = k;
      lanes[members] = layouts[k].Offset - lo;
      levels[members].resize(1);
      TChannelSummary::TLevel& finest = levels[members][0];
      finest.BlockSamples = kSummaryBlock;
      finest.Lo.resize(blocks);
      finest.Hi.resize(blocks);
      los[members] = finest.Lo.data();
      his[members] = finest.Hi.data();
      ++members;
    }
    // Every member's record lies in the file, so its whole rows of lanes do up to the last sample's
    // row less one; the last, short block is read lane by lane.
    const uint64_t rows = uint64_t(whole) * kSummaryBlock;
    std::array<TCodeSpan, 16> spans{};
    if (whole > 0) {
      const TMappedSource& mapped = *Recording.Source().Mapped();  // held whole, so mapped
      const uint64_t bytes = std::min<uint64_t>(rows * stride, mapped.Length() - lo);
      mapped.ScanBytes(lo, bytes, [&](const uint8_t* p, uint64_t) {
        const size_t step = std::max<size_t>(1, kBytesPerStep / (kSummaryBlock * stride));
        for (size_t b = 0; b < whole && !stopped; b += step) {
          const size_t count = std::min(step, whole - b);
          // A row of lanes the file ends within is the record's very last; it is read lane by lane.
          const size_t safe = (uint64_t(b + count) * kSummaryBlock * stride <= bytes) ? count : count - 1;
          FoldWholeBlocksAny(stride, p + uint64_t(b) * kSummaryBlock * stride, safe, spans.data(), los.data(),
                             his.data(), lanes.data(), members, b);
          for (size_t x = safe; x < count; ++x)
            for (size_t k = 0; k < members; ++k) {
              TCodeSpan s;
              for (uint64_t j = (b + x) * kSummaryBlock; j < (b + x + 1) * kSummaryBlock; ++j) {
                const uint8_t code = p[j * stride + lanes[k]];
                s.Lo = std::min(s.Lo, code);
                s.Hi = std::max(s.Hi, code);
              }
              los[k][b + x] = s.Lo;
              his[k][b + x] = s.Hi;
            }
          finished += double(count) * double(members);
          if (Progress && !Progress(finished / total)) stopped = true;
        }
      });
    }
    if (stopped) break;
    if (whole < blocks)
      for (size_t k = 0; k < members; ++k) {
        TCodeSpan s;
        VisitCodes(
            Recording, TChannel(int(who[k]) + 1), {uint32_t(rows), n},
            [&](const uint8_t* codes, uint32_t count, uint32_t) { FoldCodeExtremes(codes, count, s); });
        los[k][whole] = s.Lo;
        his[k][whole] = s.Hi;
        finished += 1;
      }
    for (size_t k = 0; k < members; ++k) {
      AddUpperLevels(levels[k]);
      channels[who[k]] = std::make_unique<const TChannelSummary>(n, given[who[k]], std::move(levels[k]));
      done[who[k]] = true;
    }
  }
  TCodeSummary::TChannels16 channels16;
  for (size_t c = 0; c < size_t(kMaxChannels) && !stopped; ++c) {
    if (!viaSource[c]) continue;
    const TChannel ch(int(c) + 1);
    stopped = Recording.Source().Format(ch).Bits > 8
                  ? !SummariseThroughSource(Recording, ch, Progress, total, finished, channels16[c])
                  : !SummariseThroughSource(Recording, ch, Progress, total, finished, channels[c]);
  }
  if (stopped) return nullptr;
  if (Progress && !Progress(1.0)) return nullptr;
  return std::make_unique<const TCodeSummary>(Recording.Bytes().Size(), std::move(channels),
                                              std::move(channels16));
}

TCodeSpan SummarisedCodeSpan(const TRecording& Recording, const TCodeSummary* summary, TChannel ch,
                             TSampleRange r) {
  const TChannelSummary* s = summary ? summary->Channel(Recording, ch) : nullptr;
  return s ? SummarisedCodeSpan(Recording, *s, ch, r) : ChannelCodeSpan(Recording, ch, r);
}

namespace {

// SummarisedCodeSpan's rule with the codes beside the whole blocks read through the source's visits.
template <class T>
TCodeSpanOf<T> SummarisedSpanThroughSource(const TRecording& Recording, const TChannelSummaryOf<T>& s,
                                           TChannel ch, TSampleRange r) {
  TCodeSpanOf<T> span;
  auto fold = [&](uint32_t from, uint32_t to) {
    VisitCodes<T>(Recording, ch, {from, to},
                  [&](const T* codes, uint32_t n, uint32_t) { FoldCodeExtremes(codes, n, span); });
  };
  const TSampleRange blocks = s.WholeBlocks(r);
  if (blocks.Empty()) {
    fold(r.First, r.Last);
    return span;
  }
  const uint32_t a = blocks.First * kSummaryBlock;
  const uint32_t b =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t(blocks.Last) * kSummaryBlock, s.Samples()));
  if (r.First < a) fold(r.First, a);
  if (b < r.Last) fold(b, r.Last);
  s.FoldBlocks(blocks, span);
  return span;
}

}  // namespace

TCodeSpan16 ChannelCodeSpan16(const TRecording& Recording, TChannel ch, TSampleRange r) {
  TCodeSpan16 span;
  VisitCodes<uint16_t>(Recording, ch, r, [&](const uint16_t* codes, uint32_t n, uint32_t) {
    FoldCodeExtremes(codes, n, span);
  });
  return span;
}

TCodeSpan16 SummarisedCodeSpan16(const TRecording& Recording, const TCodeSummary* summary, TChannel ch,
                                 TSampleRange r) {
  const TChannelSummary16* s = summary ? summary->Channel16(Recording, ch) : nullptr;
  return s ? SummarisedCodeSpan(Recording, *s, ch, r) : ChannelCodeSpan16(Recording, ch, r);
}

TCodeSpan16 SummarisedCodeSpan(const TRecording& Recording, const TChannelSummary16& s, TChannel ch,
                               TSampleRange r) {
  return SummarisedSpanThroughSource(Recording, s, ch, r);
}

TCodeSpan SummarisedCodeSpan(const TRecording& Recording, const TChannelSummary& s, TChannel ch,
                             TSampleRange r) {
  if (!Recording.Source().Mapped() || Recording.Source().Format(ch) != TCodeFormat{})
    return SummarisedSpanThroughSource(Recording, s, ch, r);
  const TSampleRange blocks = s.WholeBlocks(r);
  if (blocks.Empty()) return ChannelCodeSpan(Recording, ch, r);
  TCodeSpan span;
  const uint32_t a = blocks.First * kSummaryBlock;
  const uint32_t b =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t(blocks.Last) * kSummaryBlock, s.Samples()));
  // The summary is of a file that holds the channel's whole record (TCodeSummary::Channel), so the
  // codes beside the blocks are read where they lie, checked as every scan of the mapping is.
  const uint32_t stride = std::max<uint32_t>(s.Layout().Stride, 1);
  auto fold = [&](uint32_t from, uint32_t to) {
    Recording.Source().Mapped()->ScanBytes(s.Layout().Offset + from * stride, (to - from - 1) * stride + 1,
                                           [&](const uint8_t* p, uint64_t n) {
                                             if (stride == 1) return FoldCodeExtremes(p, n, span);
                                             uint8_t lo = span.Lo, hi = span.Hi;
                                             for (uint32_t i = 0; i < n; i += stride) {
                                               lo = std::min(lo, p[i]);
                                               hi = std::max(hi, p[i]);
                                             }
                                             span = {lo, hi};
                                           });
  };
  if (r.First < a) fold(r.First, a);
  if (b < r.Last) fold(b, r.Last);
  s.FoldBlocks(blocks, span);
  return span;
}
