#include "Recording.h"

#include <emmintrin.h>

#include <algorithm>

#include "SampleLevel.h"
#include "platform/Checked.h"
#include "platform/Logger.h"
#include "platform/SysUtils.h"

namespace {

// The smallest and largest byte in [begin, end) of the reader's file, read through the reader's
// checked loads (so a file truncated underneath us still raises its error). Sixteen bytes at a time.
struct TCodeSpan {
  uint8_t Lo = 0xFF, Hi = 0x00;
};

TCodeSpan ScanCodes(const TRigolWFMFile& rf, uint64_t begin, uint64_t end) {
  TCodeSpan span;
  __m128i lo = _mm_set1_epi8(static_cast<char>(0xFF)), hi = _mm_setzero_si128();
  uint64_t at = begin;
  for (; at + 16 <= end; at += 16) {
    const uint64_t a = rf.GetAsUINT64(static_cast<uint32_t>(at));
    const uint64_t b = rf.GetAsUINT64(static_cast<uint32_t>(at + 8));
    const __m128i v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    lo = _mm_min_epu8(lo, v);
    hi = _mm_max_epu8(hi, v);
  }
  alignas(16) uint8_t los[16], his[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
  for (int k = 0; k < 16; ++k) {
    span.Lo = std::min(span.Lo, los[k]);
    span.Hi = std::max(span.Hi, his[k]);
  }
  for (; at < end; ++at) {
    const uint8_t c = rf.GetAsByte(static_cast<uint32_t>(at));
    span.Lo = std::min(span.Lo, c);
    span.Hi = std::max(span.Hi, c);
  }
  return span;
}

}  // namespace

void LogExtremes(const TExtremes& Extremes) {
  for (int i = 1; i <= 2; ++i)
    LogMsg(QStringLiteral("Ch%d: Min/Max: %g/%g"), {i, Extremes[i].Min, Extremes[i].Max});
}

std::unique_ptr<TRigolWFMFile> OpenValidRecording(const QString& sFileName) {
  auto file = std::make_unique<TRigolWFMFile>();
  file->Open(sFileName);
  if (!file->IsValid()) throw Exception(QStringLiteral("Error Invalid File"));
  return file;
}

TExtremes ScanExtremes(const TRigolWFMFile& rf, int32_t Skip) {
  TExtremes extremes;
  for (int i = 1; i <= 2; ++i) {
    const TRigolChNum ch(i);
    if (!rf.GetIsChWritten(ch)) continue;
    TChannelExtremes& e = extremes[ch];
    e.Max = -4294967295.0;
    e.Min = 4294967295.0;
    e.Scanned = false;

    const double chScaleOrig = rf.GetChScaleOrig(ch);
    const double chScale = rf.GetChScale(ch);
    const double Scale = chScaleOrig != chScale ? ToDouble(FDiv(chScaleOrig, chScale)) : 1.0;

    // The sample index is a 32-bit signed integer running Skip .. NoDatapoints - 1.
    const int32_t last = RangeCheck<int32_t>(int64_t(rf.NoDatapoints()) - 1);
    if (last < Skip) continue;
    const uint32_t first = RangeCheck<uint32_t>(Skip);

    const double chPos = rf.GetChPos(ch);
    const double chPosOrig = rf.GetChPosOrig(ch);
    const bool inverted = bool(rf.GetIsChInverted(ch));
    // A sample's displayed value depends only on its code, and it is monotonic in the code (every
    // step is: the code's division, the product with a non-negative scale, the shift, the product
    // with the non-negative Scale, each rounding, and the final negation). So the extremes of the
    // values are the values of the smallest and the largest code; they are formed exactly as the
    // reader and the plot form them.
    auto displayed = [&](uint8_t code) {
      return SampleLevel(wfm::SampleVolts(code, chScale), chPos, chPosOrig, Scale, inverted);
    };

    const uint64_t start = rf.ChannelDataOffset(ch);
    const uint64_t begin = start + first, end = start + uint64_t(last) + 1;
    const uint64_t available = std::min<uint64_t>(end, rf.Size());
    if (begin < available) {
      const TCodeSpan codes = ScanCodes(rf, begin, available);
      for (const uint8_t code : {codes.Lo, codes.Hi}) {
        const double DataPt = displayed(code);
        if (DataPt > e.Max) e.Max = DataPt;
        if (DataPt < e.Min) e.Min = DataPt;
      }
      e.Scanned = true;
    }
    if (available < end) {
      // The first sample the file does not hold: the reader raises its own error for it.
      const uint64_t missing = std::max(begin, available) - start;
      (void)rf.GetChannelData(ch, static_cast<uint32_t>(missing));
      throw EReadError(QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.")
                           .arg(missing)
                           .arg(int(ch)));
    }
  }
  return extremes;
}
