#include "ChannelCodes.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

void GatherCodes(const uint8_t* from, uint32_t n, uint32_t stride, uint8_t* to) {
  uint32_t k = 0;
#ifdef __SSE2__
  // Sixteen codes at a time from two or four lanes, while the sixteen codes' bytes end within the
  // last code's: each code is cut out of its 16- or 32-bit group and the groups are packed down to
  // bytes (a code is below 256, so the saturating packs keep it as it is).
  auto load = [&](uint32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)); };
  const uint64_t bytes = uint64_t(n - (n > 0)) * stride + 1;
  if (stride == 4) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    for (; uint64_t(k) * 4 + 64 <= bytes; k += 16) {
      const uint32_t at = k * 4;
      const __m128i lo = _mm_packs_epi32(_mm_and_si128(load(at), mask), _mm_and_si128(load(at + 16), mask));
      const __m128i hi =
          _mm_packs_epi32(_mm_and_si128(load(at + 32), mask), _mm_and_si128(load(at + 48), mask));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_packus_epi16(lo, hi));
    }
  } else if (stride == 2) {
    const __m128i mask = _mm_set1_epi16(0xFF);
    for (; uint64_t(k) * 2 + 32 <= bytes; k += 16) {
      const uint32_t at = k * 2;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_packus_epi16(_mm_and_si128(load(at), mask), _mm_and_si128(load(at + 16), mask)));
    }
  }
#endif
  for (; k < n; ++k) to[k] = from[uint64_t(k) * stride];
}

bool FoldsInLanes(uint32_t stride) {
  return stride >= 1 && stride <= 16 && 16 % stride == 0;
}

uint32_t LaneBlock(const TCodeLayout* layouts, size_t count, size_t first, bool* inBlock, const bool* skip) {
  for (size_t k = 0; k < count; ++k) inBlock[k] = false;
  const uint32_t stride = std::max<uint32_t>(layouts[first].Stride, 1);
  const uint32_t at = layouts[first].Offset;
  if (!FoldsInLanes(stride)) return at;
  auto candidate = [&](size_t k) {
    return (!skip || !skip[k] || k == first) && std::max<uint32_t>(layouts[k].Stride, 1) == stride;
  };
  // The lowest start at or below the first layout's, within a stride of it; then every start from
  // there within a stride.
  uint32_t lo = at;
  for (size_t k = 0; k < count; ++k)
    if (candidate(k) && layouts[k].Offset <= at && at - layouts[k].Offset < stride)
      lo = std::min(lo, layouts[k].Offset);
  for (size_t k = 0; k < count; ++k)
    inBlock[k] = candidate(k) && layouts[k].Offset >= lo && layouts[k].Offset - lo < stride;
  return lo;
}

void ChannelCodeSpans(const TRecording& rf, const TChannel* channels, size_t count, TSampleRange r,
                      TCodeSpan* spans) {
  for (size_t i = 0; i < count; ++i) spans[i] = TCodeSpan{};
  if (r.Empty()) return;
  std::array<TCodeLayout, kMaxChannels> layouts{};
  for (size_t i = 0; i < count; ++i) {
    const TCodeLayout layout = rf.CodeLayout(channels[i]);
    const uint64_t missing = FirstMissingSample(rf, layout);
    if (r.Last > missing) RaiseMissingSamples(rf, channels[i], std::max<uint64_t>(missing, r.First));
    if (i < layouts.size()) layouts[i] = layout;
  }
  std::array<bool, kMaxChannels> done{}, member{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t stride = std::max<uint32_t>(i < layouts.size() ? layouts[i].Stride : 0, 1);
    if (i >= layouts.size() || !FoldsInLanes(stride)) {
      VisitCodes(rf, channels[i], r,
                 [&](const uint8_t* c, uint32_t n, uint32_t) { FoldCodeExtremes(c, n, spans[i]); });
      continue;
    }
    if (done[i]) continue;
    const size_t known = std::min(count, layouts.size());
    const uint32_t lo = LaneBlock(layouts.data(), known, i, member.data(), done.data());
    uint32_t hi = lo;
    for (size_t k = 0; k < known; ++k)
      if (member[k]) hi = std::max(hi, layouts[k].Offset);
    // Every member's samples lie in the file (checked above), so the bytes from the lowest one's
    // first to the highest one's last do too.
    const uint64_t begin = lo + uint64_t(r.First) * stride;
    const uint64_t span = uint64_t(r.Count() - 1) * stride + (hi - lo) + 1;
    std::array<TCodeSpan, 16> lanes{};
    rf.Bytes().ScanBytes(static_cast<uint32_t>(begin), static_cast<uint32_t>(span),
                         [&](const uint8_t* p, uint32_t n) { FoldLaneExtremes(p, n, stride, lanes.data()); });
    for (size_t k = 0; k < known; ++k)
      if (member[k]) {
        const TCodeSpan& s = lanes[layouts[k].Offset - lo];
        spans[k].Lo = std::min(spans[k].Lo, s.Lo);
        spans[k].Hi = std::max(spans[k].Hi, s.Hi);
        done[k] = true;
      }
  }
}

TCodeSpan ChannelCodeSpan(const TRecording& rf, TChannel ch, TSampleRange r) {
  TCodeSpan span;
  ChannelCodeSpans(rf, &ch, 1, r, &span);
  return span;
}
