#include "ChannelCodes.h"

#include <array>

namespace {

// Lane counts whose lanes keep their places in a sixteen-byte register (see FoldLaneExtremes);
// one channel alone is a block of one lane.
bool FoldsInLanes(uint32_t stride) {
  return stride >= 1 && stride <= 16 && 16 % stride == 0;
}

}  // namespace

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
  std::array<bool, kMaxChannels> done{};
  for (size_t i = 0; i < count; ++i) {
    if (i >= layouts.size() || !FoldsInLanes(std::max<uint32_t>(layouts[i].Stride, 1))) {
      VisitCodes(rf, channels[i], r,
                 [&](const uint8_t* c, uint32_t n, uint32_t) { FoldCodeExtremes(c, n, spans[i]); });
      continue;
    }
    if (done[i]) continue;
    // The block of lanes around channel i: the channels of its stride whose codes lie within one
    // stride's width of bytes from the lowest of them.
    const uint32_t stride = std::max<uint32_t>(layouts[i].Stride, 1);
    auto sameStride = [&](size_t k) {
      return k < layouts.size() && !done[k] && std::max<uint32_t>(layouts[k].Stride, 1) == stride;
    };
    uint32_t lo = layouts[i].Offset;
    for (size_t k = 0; k < count; ++k)
      if (sameStride(k) && layouts[k].Offset <= layouts[i].Offset &&
          layouts[i].Offset - layouts[k].Offset < stride)
        lo = std::min(lo, layouts[k].Offset);
    uint32_t hi = lo;
    std::array<bool, kMaxChannels> member{};
    for (size_t k = 0; k < count; ++k)
      if (sameStride(k) && layouts[k].Offset >= lo && layouts[k].Offset - lo < stride) {
        member[k] = true;
        hi = std::max(hi, layouts[k].Offset);
      }
    // Every member's samples lie in the file (checked above), so the bytes from the lowest one's
    // first to the highest one's last do too.
    const uint64_t begin = lo + uint64_t(r.First) * stride;
    const uint64_t span = uint64_t(r.Count() - 1) * stride + (hi - lo) + 1;
    std::array<TCodeSpan, 16> lanes{};
    rf.Bytes().ScanBytes(static_cast<uint32_t>(begin), static_cast<uint32_t>(span),
                         [&](const uint8_t* p, uint32_t n) { FoldLaneExtremes(p, n, stride, lanes.data()); });
    for (size_t k = 0; k < count; ++k)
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
