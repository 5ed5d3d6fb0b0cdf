#pragma once
// The one way to read a run of a channel's sample codes: where they lie in the file's mapping, in
// one piece, the bytes of the whole range checked against the file before any is read and the
// mapping's damage mark checked after (a file cut underneath raises its error instead of a
// crash). The measurements, the extremes scan, the read-outs and the plot's columns read through
// here; single samples go through the reader's own getters.
#include <cstdint>
#include <type_traits>

#include "SampleTime.h"
#include "wfm/RigolWFMFile.h"

// The sample codes of a channel over Range (already clipped to the record): Visit(const uint8_t*
// codes, uint32_t count, uint32_t firstIndex) gets them in order; a Visit that returns bool stops
// the walk by returning false. A record the file does not hold whole raises the reader's error for
// the first missing sample before any code is visited. Visit must not keep the pointer.
template <class TVisit>
void VisitCodes(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, TSampleRange Range, TVisit&& Visit);

// ---- implementation of the template ----

void RaiseMissingSamples(const TRigolWFMFile& RigolFile, TRigolChNum ChNum, uint64_t firstMissing);

template <class TVisit>
void VisitCodes(const TRigolWFMFile& rf, TRigolChNum ch, TSampleRange r, TVisit&& Visit) {
  if (r.Empty()) return;
  const uint64_t start = rf.ChannelDataOffset(ch);
  if (start + r.Last > rf.Size())
    RaiseMissingSamples(rf, ch, rf.Size() > start + r.First ? rf.Size() - start : r.First);
  rf.ScanBytes(static_cast<uint32_t>(start + r.First), r.Count(), [&](const uint8_t* codes, uint32_t n) {
    using TResult = decltype(Visit(codes, n, r.First));
    if constexpr (std::is_same_v<TResult, bool>)
      (void)Visit(codes, n, r.First);
    else
      Visit(codes, n, r.First);
  });
}
