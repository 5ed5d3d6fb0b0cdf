/*
 * Finds the lowest and highest sample code of each requested channel over a range.
 * ChannelCodeSpans first has InPlaceLayout tell where a channel's bytes lie, which also raises
 * when samples are missing, and then chooses a path. Channels interleaved at a common stride are
 * grouped by LaneBlock and folded together in one scan of the mapping; the others are read one at
 * a time through VisitCodes. An empty range leaves the spans at their defaults.
 */
#include "ChannelCodes.h"

#include <array>

bool InPlaceLayout(const TRecording& Recording, TChannel ch, uint64_t first, uint64_t count,
                   TCodeLayout& layout) {
  const TSampleSource& source = Recording.Source();
  const TMappedSource* mapped = source.Mapped();
  if (!mapped) {
    const uint64_t held = source.Held(ch);
    // The subtraction runs only once first <= held is known, so it cannot wrap, and first + count
    // is never formed.
    if (count > 0 && (first > held || count > held - first))
      RaiseMissingSamples(Recording, ch, std::max(held, first));
    return false;
  }
  const TMappedLayout at = mapped->Layout(ch);
  mapped->RequireHeld(ch, at, first, count);
  layout = {static_cast<uint32_t>(at.Offset), static_cast<uint32_t>(at.Stride)};
  // The casts above may have dropped high bits, so layout may be used only when this returns true.
  return at.Format.Bits == 8 && !at.Format.Signed && at.Stride > 0 && at.Offset <= UINT32_MAX &&
         at.Stride <= UINT32_MAX;
}

// True for 1, 2, 4, 8 and 16: sixteen bytes then hold a whole number of strides.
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
  // With stride 4 and starts 3, 5, 6 and 8, a first start of 5 gives lo 3; 3, 5 and 6 join, while
  // 8 lies too far from 3.
  for (size_t k = 0; k < count; ++k)
    if (candidate(k) && layouts[k].Offset <= at && at - layouts[k].Offset < stride)
      lo = std::min(lo, layouts[k].Offset);
  for (size_t k = 0; k < count; ++k)
    inBlock[k] = candidate(k) && layouts[k].Offset >= lo && layouts[k].Offset - lo < stride;
  return lo;
}

void ChannelCodeSpans(const TRecording& Recording, const TChannel* channels, size_t count, TSampleRange r,
                      TCodeSpan* spans) {
  for (size_t i = 0; i < count; ++i) spans[i] = TCodeSpan{};
  if (r.Empty()) return;
  std::array<TCodeLayout, kMaxChannels> layouts{};
  std::array<bool, kMaxChannels> done{}, member{}, apart{};
  for (size_t i = 0; i < count; ++i) {
    TCodeLayout layout;
    const bool inPlace = InPlaceLayout(Recording, channels[i], r.First, r.Count(), layout);
    if (i < layouts.size()) {
      layouts[i] = layout;
      // A channel whose codes are not plain bytes in the mapping is reduced on its own, and no block
      // of lanes takes it in.
      apart[i] = done[i] = !inPlace;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t stride = std::max<uint32_t>(i < layouts.size() ? layouts[i].Stride : 0, 1);
    if (i >= layouts.size() || apart[i] || !FoldsInLanes(stride)) {
      VisitCodes(Recording, channels[i], r,
                 [&](const uint8_t* c, uint32_t n, uint32_t) { FoldCodeExtremes(c, n, spans[i]); });
      continue;
    }
    if (done[i]) continue;
    const size_t known = std::min(count, layouts.size());
    // Passing done as the skip list keeps finished channels out; a channel listed twice joins once
    // per entry and shares the scan.
    const uint32_t lo = LaneBlock(layouts.data(), known, i, member.data(), done.data());
    uint32_t hi = lo;
    for (size_t k = 0; k < known; ++k)
      if (member[k]) hi = std::max(hi, layouts[k].Offset);
    // Every member's samples lie in the file (checked above), so the bytes from the lowest one's
    // first to the highest one's last do too.
    const uint64_t begin = lo + uint64_t(r.First) * stride;
    // Three samples at stride 4 with hi - lo of 1 take 2 * 4 + 1 + 1 = 10 bytes; a full 12 could
    // run past the file's end.
    const uint64_t span = uint64_t(r.Count() - 1) * stride + (hi - lo) + 1;
    std::array<TCodeSpan, 16> lanes{};
    Recording.Source().Mapped()->ScanBytes(begin, span, [&](const uint8_t* p, uint64_t n) {
      FoldLaneExtremes(p, static_cast<uint32_t>(n), stride, lanes.data());
    });
    for (size_t k = 0; k < known; ++k)
      if (member[k]) {
        // A member starts less than a stride above lo, so its lane index stays below 16.
        const TCodeSpan& s = lanes[layouts[k].Offset - lo];
        spans[k].Lo = std::min(spans[k].Lo, s.Lo);
        spans[k].Hi = std::max(spans[k].Hi, s.Hi);
        done[k] = true;
      }
  }
}

TCodeSpan ChannelCodeSpan(const TRecording& Recording, TChannel ch, TSampleRange r) {
  TCodeSpan span;
  ChannelCodeSpans(Recording, &ch, 1, r, &span);
  return span;
}
