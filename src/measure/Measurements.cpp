#include "Measurements.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#include "ChannelCodes.h"
#include "Voltage.h"
#include "platform/Checked.h"

namespace {

// What the second pass finds, in fractional sample indices.
struct TEdges {
  uint64_t Crossings = 0;
  long double FirstCrossing = 0, LastCrossing = 0;
  std::optional<long double> Rise10, Rise90;
};

// A step from sample J - 1 (code Prev) to sample J (code Cur); packed in one integer while the
// walk carries it, so that keeping or replacing it is a conditional move.
struct TCodeStep {
  uint32_t J = 0;
  uint8_t Prev = 0, Cur = 0;
};
inline uint64_t Pack(uint32_t j, uint8_t prev, uint8_t cur) {
  return j | uint64_t(prev) << 32 | uint64_t(cur) << 40;
}
inline TCodeStep Unpack(uint64_t s) {
  return {uint32_t(s), uint8_t(s >> 32), uint8_t(s >> 40)};
}

// A set of sample codes that is one run lo..lo + span (the codes whose voltage lies beyond a level:
// the voltage is monotone in the code, rising or falling), tested sixteen codes at a time.
struct TCodeRun {
  bool Empty = true;
  uint8_t Lo = 0, Span = 0;

  // The run of the codes with In[code], or nothing when they do not form one.
  static std::optional<TCodeRun> Of(const std::array<bool, 256>& In) {
    int first = -1, last = -1;
    for (int code = 0; code < 256; ++code)
      if (In[code]) {
        if (first < 0)
          first = code;
        else if (last != code - 1)
          return std::nullopt;
        last = code;
      }
    if (first < 0) return TCodeRun{};
    return TCodeRun{false, uint8_t(first), uint8_t(last - first)};
  }
  bool Has(uint8_t c) const { return !Empty && uint8_t(c - Lo) <= Span; }
  unsigned Mask(__m128i v) const {
    if (Empty) return 0;
    const __m128i span = _mm_set1_epi8(char(Span));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(char(Lo)));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, span), span)));
  }
  // The first k in [from, to) with codes[k] in the run, or to.
  uint32_t FindFirst(const uint8_t* c, uint32_t from, uint32_t to) const {
    if (Empty) return to;
    uint32_t k = from;
    for (; k + 16 <= to; k += 16)
      if (const unsigned m = Mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k))))
        return k + unsigned(__builtin_ctz(m));
    for (; k < to; ++k)
      if (Has(c[k])) return k;
    return to;
  }
};

}  // namespace

namespace {

// One channel's measurements, made in two walks over its codes, each fed piece by piece in the order
// of the samples: the counting of the codes, then the walk for the crossings and the rising edge.
// The channels of one block of lanes are measured side by side, their pieces gathered together.
class TChannelMeasure {
 public:
  TChannelMeasure(const TRecording& rf, TChannel ch, TSampleRange Range) : FFile(rf), FCh(ch) {
    FM.Channel = int(ch);
    FM.Range = SignalRange(rf, Range);
    if (FM.Range.Empty()) return;
    FVolts.emplace(rf, ch);
  }

  TChannel Channel() const { return FCh; }
  TSampleRange Range() const { return FM.Range; }

  // Pass 1: the code histogram. Eight tables, so that runs of one code do not wait on their own
  // increments.
  void CountCodes(const uint8_t* c, uint32_t n) {
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {  // a word at a time: one load for eight codes
      uint64_t w;
      std::memcpy(&w, c + k, 8);
      ++FHist[0][w & 0xFF];
      ++FHist[1][(w >> 8) & 0xFF];
      ++FHist[2][(w >> 16) & 0xFF];
      ++FHist[3][(w >> 24) & 0xFF];
      ++FHist[4][(w >> 32) & 0xFF];
      ++FHist[5][(w >> 40) & 0xFF];
      ++FHist[6][(w >> 48) & 0xFF];
      ++FHist[7][w >> 56];
    }
    for (; k < n; ++k) ++FHist[0][c[k]];
  }

  // Pass 1 done elsewhere: counts of each code among the channel's samples, added to the histogram.
  void AddCounts(const std::array<uint32_t, 256>& counts) {
    for (int code = 0; code < 256; ++code) FHist[0][code] += counts[code];
  }

  // Between the passes: the values the histogram gives, and the levels the walk compares with.
  void Levels() {
    const std::array<double, 256>& V = FVolts->CodeVoltages();
    std::array<uint64_t, 256> count{};
    double lo = 0, hi = 0;
    bool any = false;
    long double sum = 0, sumSq = 0;
    const long double total = FM.Range.Count();
    for (int code = 0; code < 256; ++code) {
      for (const auto& h : FHist) count[code] += h[code];
      if (!count[code]) continue;
      const double v = V[code];
      if (!any || v < lo) lo = v;
      if (!any || v > hi) hi = v;
      any = true;
      sum += count[code] * static_cast<long double>(v);
      sumSq += count[code] * static_cast<long double>(v) * v;
    }
    const long double mean = sum / total;
    long double dev = 0;
    for (int code = 0; code < 256; ++code)
      if (count[code]) {
        const long double d = V[code] - mean;
        dev += count[code] * d * d;
      }
    FM.Minimum = lo;
    FM.Maximum = hi;
    FM.PeakToPeak = ToDouble(static_cast<long double>(hi) - lo);
    FM.Mean = ToDouble(mean);
    FM.Rms = ToDouble(std::sqrt(sumSq / total));
    FM.AcRms = ToDouble(std::sqrt(dev / total));

    // The duty cycle from the histogram too.
    const long double pp = static_cast<long double>(hi) - lo;
    FMid = ToDouble((static_cast<long double>(hi) + lo) / 2);
    uint64_t above = 0;
    for (int code = 0; code < 256; ++code)
      if (V[code] > FMid) above += count[code];
    FM.DutyCycle = ToDouble(above / total);

    // Every later step compares voltages with fixed levels, so it asks a per-code table of flags.
    const double low = ToDouble(FMid - pp / 10), high = ToDouble(FMid + pp / 10);
    FLevel10 = ToDouble(lo + pp / 10);
    FLevel90 = ToDouble(lo + pp * 9 / 10);
    for (int code = 0; code < 256; ++code) {
      const double v = V[code];
      FFlags[code] = uint8_t((v < low ? fLow : 0) | (v > high ? fHigh : 0) | (v < FMid ? fBelowMid : 0) |
                             (v < FLevel10 ? fBelow10 : 0) | (v < FLevel90 ? fBelow90 : 0));
    }
    // The same levels as runs of codes, when they are runs (they are whenever the voltage is
    // monotone in the code, as it is); otherwise every step is taken one by one.
    std::array<bool, 256> lowIn{}, highIn{}, belowMid{}, below10{}, below90{};
    for (int code = 0; code < 256; ++code) {
      lowIn[code] = FFlags[code] & fLow;
      highIn[code] = FFlags[code] & fHigh;
      belowMid[code] = FFlags[code] & fBelowMid;
      below10[code] = FFlags[code] & fBelow10;
      below90[code] = FFlags[code] & fBelow90;
    }
    const auto l = TCodeRun::Of(lowIn), h = TCodeRun::Of(highIn), b = TCodeRun::Of(belowMid);
    if (l && h && b) FRuns = TRuns{*l, *h, *b};
    const auto b10 = TCodeRun::Of(below10), b90 = TCodeRun::Of(below90);
    if (FRuns && b10 && b90) FEdgeRuns = TEdgeRuns{*b10, *b90};
    FRiseDone = pp == 0;
  }

  // Pass 2: the rising crossings of the middle level, and the first full rising edge. Noise would
  // defeat any branch prediction, so the crossing state is kept in integers and chosen with
  // conditional moves; the edge's branches run only until the edge is found, usually early. c[-1]
  // is the code before the piece, except in the range's first piece.
  void WalkCodes(const uint8_t* c, uint32_t n, uint32_t j0) {
    const uint8_t* const flags = FFlags.data();
    uint32_t k = 0;
    if (j0 == FM.Range.First) {
      FArmed = flags[c[0]] & fLow;
      k = 1;
    }
    // The state lives in registers for the piece: through the members it would make a round trip
    // to memory on every sample.
    uint64_t count = FCrossings, last = FLastRise, firstC = FFirstCrossing, lastC = FLastCrossing;
    uint32_t arm = FArmed;
    // One step: every choice a conditional move.
    auto stepAt = [&](uint32_t kk) {
      const uint8_t prev = c[static_cast<ptrdiff_t>(kk) - 1];
      const uint8_t f = flags[c[kk]];
      const uint8_t rose = flags[prev] & ~f;  // the levels it rose through in this step
      const uint64_t step = Pack(j0 + kk, prev, c[kk]);
      // Selections by mask: the compiler turns a plain ?: here into a branch.
      const uint64_t roseMid = -uint64_t((rose >> 2) & 1);  // fBelowMid is bit 2
      last = (step & roseMid) | (last & ~roseMid);
      const uint32_t counted = arm & (f >> 1);  // fHigh is bit 1
      const uint64_t isCounted = -uint64_t(counted);
      lastC = (last & isCounted) | (lastC & ~isCounted);
      const uint64_t none = -uint64_t(count == 0);
      firstC = (lastC & none) | (firstC & ~none);  // follows lastC until the first count, then stays
      count += counted;
      arm = (f & fLow) | (arm & ~(f >> 1) & 1u);
      return std::pair{rose, step};
    };
    // The edge is looked for step by step, unless the walk below finds it by its masks.
    for (; k < n && !FRiseDone && !FEdgeRuns; ++k) {
      const auto [rose, step] = stepAt(k);
      if (rose & fBelow10) {
        FUp10 = step;
        FHaveUp10 = true;
      }
      if ((rose & fBelow90) && FHaveUp10) {
        FRise10 = RiseThrough(Unpack(FUp10), FLevel10);
        FRise90 = RiseThrough(Unpack(step), FLevel90);
        FRiseDone = true;
      }
    }
    if (!FRuns) {
      for (; k < n; ++k) (void)stepAt(k);
    } else {
      // Between counts the walk only waits for a code beyond one threshold: below the low one
      // to arm, above the high one to count. Sixty-four codes at a time become bit masks of
      // those two runs and of the rises through the middle level; a count takes the last rise
      // at or before it, from its own block or carried over from the blocks before.
      // Only the sample index: the codes of the two steps that reach the result are read again at
      // the end.
      auto stepOf = [&](uint32_t kk) { return uint64_t(j0 + kk); };
      const TCodeRun &lowRun = FRuns->Low, &highRun = FRuns->High, &belowRun = FRuns->BelowMid;
      for (uint32_t base = k; base < n;) {  // codes[base - 1] is at hand: base > 0 in the first piece
        const uint32_t len = std::min<uint32_t>(64, n - base);
        uint64_t low = 0, high = 0, below = 0;
        if (len == 64) {
          for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + base + 16 * q));
            low |= uint64_t(lowRun.Mask(v)) << (16 * q);
            high |= uint64_t(highRun.Mask(v)) << (16 * q);
            below |= uint64_t(belowRun.Mask(v)) << (16 * q);
          }
        } else {
          for (uint32_t q = 0; q < len; ++q) {
            low |= uint64_t(lowRun.Has(c[base + q])) << q;
            high |= uint64_t(highRun.Has(c[base + q])) << q;
            below |= uint64_t(belowRun.Has(c[base + q])) << q;
          }
        }
        const uint64_t valid = len == 64 ? ~0ull : (1ull << len) - 1;
        const uint64_t belowBefore =
            (below << 1) | uint64_t(belowRun.Has(c[static_cast<ptrdiff_t>(base) - 1]));
        const uint64_t rise = belowBefore & ~below & valid;
        // Whether the walk is armed after each step: a code below the low level arms it, one above
        // the high level disarms it (counting when it was armed), others keep the state. So the
        // state after step q is the kind of the last such code at or before q, or the state the
        // block came with; each step's state is carried forward over the steps without one, by
        // doubling (a bit of `known` marks a step whose state is settled). Most blocks of a clean
        // signal hold no code that changes the state, and are passed by.
        if ((arm ? high : low) != 0) {
          uint64_t armedAfter = low, known = low | high;
          for (int span = 1; span < 64; span *= 2) {
            armedAfter |= (armedAfter << span) & ~known;
            known |= known << span;
          }
          armedAfter |= ~known & -uint64_t(arm);
          const uint64_t counted = high & ((armedAfter << 1) | arm) & valid;
          if (counted) {
            // Only the first count ever and the last one reach the result, each from the last rise
            // at or before it, in this block or carried over.
            auto riseUpTo = [&](int b) {
              const uint64_t r = rise & ~((~0ull << b) << 1);
              return r ? stepOf(base + 63 - __builtin_clzll(r)) : last;
            };
            if (count == 0) firstC = riseUpTo(__builtin_ctzll(counted));
            lastC = riseUpTo(63 - __builtin_clzll(counted));
            count += uint64_t(__builtin_popcountll(counted));
          }
          arm = uint32_t((armedAfter >> (len - 1)) & 1);
        }
        if (rise) last = stepOf(base + 63 - __builtin_clzll(rise));
        if (!FRiseDone) FindEdge(c + base, len, j0 + base);
        base += len;
      }
    }
    FCrossings = count;
    FLastRise = last;
    FFirstCrossing = firstC;
    FLastCrossing = lastC;
    FArmed = arm;
  }

  // The first full rising edge among the len (at most 64) steps into c[0..len), sample j the step
  // into c[0], by masks of the runs of codes below the 10 % and the 90 % level: the first rise
  // through 90 % that has a rise through 10 % at or before it (in the same step or an earlier one,
  // of these blocks or one before), from the last such rise through 10 %. As the steps taken one by
  // one find it.
  void FindEdge(const uint8_t* c, uint32_t len, uint32_t j) {
    const TCodeRun &run10 = FEdgeRuns->Below10, &run90 = FEdgeRuns->Below90;
    uint64_t below10 = 0, below90 = 0;
    if (len == 64) {
      for (int q = 0; q < 4; ++q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 16 * q));
        below10 |= uint64_t(run10.Mask(v)) << (16 * q);
        below90 |= uint64_t(run90.Mask(v)) << (16 * q);
      }
    } else {
      for (uint32_t q = 0; q < len; ++q) {
        below10 |= uint64_t(run10.Has(c[q])) << q;
        below90 |= uint64_t(run90.Has(c[q])) << q;
      }
    }
    const uint64_t valid = len == 64 ? ~0ull : (1ull << len) - 1;
    const uint64_t rise10 = ((below10 << 1) | uint64_t(run10.Has(c[-1]))) & ~below10 & valid;
    const uint64_t rise90 = ((below90 << 1) | uint64_t(run90.Has(c[-1]))) & ~below90 & valid;
    auto stepAt = [&](int q) { return Pack(j + uint32_t(q), c[q - 1], c[q]); };
    uint64_t edge = rise90;
    if (!FHaveUp10) edge = rise10 ? edge & (~0ull << __builtin_ctzll(rise10)) : 0;
    if (edge) {
      const int at = __builtin_ctzll(edge);
      if (const uint64_t up = rise10 & ~((~0ull << at) << 1)) FUp10 = stepAt(63 - __builtin_clzll(up));
      FRise10 = RiseThrough(Unpack(FUp10), FLevel10);
      FRise90 = RiseThrough(Unpack(stepAt(at)), FLevel90);
      FRiseDone = true;
    } else if (rise10) {
      FUp10 = stepAt(63 - __builtin_clzll(rise10));
      FHaveUp10 = true;
    }
  }

  // After pass 2: the crossings and the edge in time.
  TMeasurements Result() {
    TEdges e;
    e.Crossings = FCrossings;
    if (FCrossings) {
      // The step's codes, read again: the fast walk keeps only its index. The record was found
      // whole by the walk, so these reads cannot fail.
      auto withCodes = [&](uint64_t s) {
        const uint32_t j = uint32_t(s);
        return TCodeStep{j, CodeAt(FFile, FCh, j - 1), CodeAt(FFile, FCh, j)};
      };
      e.FirstCrossing = RiseThrough(withCodes(FFirstCrossing), FMid);
      e.LastCrossing = RiseThrough(withCodes(FLastCrossing), FMid);
    }
    e.Rise10 = FRise10;
    e.Rise90 = FRise90;
    if (e.Crossings >= 2) {
      // In sample intervals first, so that the one rounding to seconds comes last.
      const TSampleClock clock(FFile);
      const long double periods = e.Crossings - 1;
      const long double perPeriod = FDiv(e.LastCrossing - e.FirstCrossing, periods);
      FM.Period = clock.Duration(perPeriod);
      FM.Frequency = ToDouble(FDiv(static_cast<long double>(clock.SamplingFrequency()), perPeriod));
    }
    if (e.Rise10) FM.RiseTime = TSampleClock(FFile).Duration(*e.Rise90 - *e.Rise10);
    return FM;
  }

 private:
  enum : uint8_t { fLow = 1, fHigh = 2, fBelowMid = 4, fBelow10 = 8, fBelow90 = 16 };
  struct TRuns {
    TCodeRun Low, High, BelowMid;
  };
  struct TEdgeRuns {
    TCodeRun Below10, Below90;
  };

  // Where the signal rose through `level` in the step to sample J from the sample before.
  long double RiseThrough(const TCodeStep& s, double level) const {
    const std::array<double, 256>& V = FVolts->CodeVoltages();
    const double prev = V[s.Prev], v = V[s.Cur];
    return static_cast<long double>(s.J - 1) +
           (static_cast<long double>(level) - prev) / (static_cast<long double>(v) - prev);
  }

  const TRecording& FFile;
  const TChannel FCh;
  TMeasurements FM;
  std::optional<TChannelVoltage> FVolts;
  std::array<std::array<uint32_t, 256>, 8> FHist{};
  double FMid = 0, FLevel10 = 0, FLevel90 = 0;
  std::array<uint8_t, 256> FFlags{};
  std::optional<TRuns> FRuns;
  std::optional<TEdgeRuns> FEdgeRuns;  // only beside FRuns
  // The walk's state between pieces (steps packed as Pack makes them).
  uint64_t FCrossings = 0, FLastRise = 0, FFirstCrossing = 0, FLastCrossing = 0;
  uint32_t FArmed = 0;
  bool FRiseDone = false, FHaveUp10 = false;
  uint64_t FUp10 = 0;
  std::optional<long double> FRise10, FRise90;
};

}  // namespace

TMeasurements MeasureChannel(const TRecording& rf, TChannel ch, TSampleRange Range) {
  TChannelMeasure m(rf, ch, Range);
  if (m.Range().Empty()) return m.Result();
  VisitCodes(rf, ch, m.Range(), [&](const uint8_t* c, uint32_t n, uint32_t) { m.CountCodes(c, n); });
  m.Levels();
  VisitCodes(rf, ch, m.Range(), [&](const uint8_t* c, uint32_t n, uint32_t j0) { m.WalkCodes(c, n, j0); });
  return m.Result();
}

std::vector<TMeasurements> MeasureRecording(const TRecording& rf, TSampleRange Range) {
  std::vector<TMeasurements> all;
  // Channels that share lanes are measured together when the first of them comes, each pass
  // gathering their codes from one read of their bytes; the others' results wait here.
  std::array<std::optional<TMeasurements>, kMaxChannels> measured;
  for (int i = 1; i <= rf.ChannelCount(); ++i) {
    const TChannel ch(i);
    if (!rf.Recorded(ch)) continue;
    if (measured[i - 1]) {
      all.push_back(*measured[i - 1]);
      continue;
    }
    std::vector<TChannelMeasure> group;
    group.reserve(kMaxChannels);
    group.emplace_back(rf, ch, Range);
    const TSampleRange range = group[0].Range();
    if (range.Empty()) {
      all.push_back(group[0].Result());
      continue;
    }
    // The layout, read where the walk of one channel reads it first; only a channel that shares
    // lanes asks about the channels after it.
    const TCodeLayout layout = rf.CodeLayout(ch);
    if (layout.Stride > 1 && FoldsInLanes(layout.Stride)) {
      std::array<TCodeLayout, kMaxChannels> layouts{};
      std::array<bool, kMaxChannels> skip{}, member{};
      for (int k = 1; k <= kMaxChannels; ++k) {
        skip[k - 1] = k < i || (k > i && (k > rf.ChannelCount() || !rf.Recorded(k)));
        if (!skip[k - 1]) layouts[k - 1] = k == i ? layout : rf.CodeLayout(k);
      }
      LaneBlock(layouts.data(), layouts.size(), size_t(i - 1), member.data(), skip.data());
      for (int k = i + 1; k <= kMaxChannels; ++k)
        if (member[k - 1]) group.emplace_back(rf, k, Range);
    }
    std::array<TChannel, kMaxChannels> channels = EachChannel(ch);
    for (size_t k = 0; k < group.size(); ++k) channels[k] = group[k].Channel();
    // The histograms straight from the interleaved bytes where the lanes fit an eight-byte word:
    // byte b of every word belongs to lane b % stride, so each of eight tables holds one lane's codes.
    bool countedLanes = false;
    const bool counted =
        ScanLaneBlock(rf, channels.data(), group.size(), range,
                      [&](const uint8_t* p, uint32_t bytes, uint32_t stride, const uint32_t* lanes) {
                        if (8 % stride != 0) return;
                        std::array<std::array<uint32_t, 256>, 8> hist{};
                        uint32_t at = 0;
                        for (; at + 8 <= bytes; at += 8) {
                          uint64_t w;
                          std::memcpy(&w, p + at, 8);
                          ++hist[0][w & 0xFF];
                          ++hist[1][(w >> 8) & 0xFF];
                          ++hist[2][(w >> 16) & 0xFF];
                          ++hist[3][(w >> 24) & 0xFF];
                          ++hist[4][(w >> 32) & 0xFF];
                          ++hist[5][(w >> 40) & 0xFF];
                          ++hist[6][(w >> 48) & 0xFF];
                          ++hist[7][w >> 56];
                        }
                        for (; at < bytes; ++at) ++hist[at % 8][p[at]];
                        for (size_t k = 0; k < group.size(); ++k)
                          for (uint32_t b = lanes[k]; b < 8; b += stride) group[k].AddCounts(hist[b]);
                        countedLanes = true;
                      });
    if (!counted || !countedLanes)
      VisitLaneCodes(rf, channels.data(), group.size(), range,
                     [&](size_t k, const uint8_t* c, uint32_t n, uint32_t) { group[k].CountCodes(c, n); });
    for (TChannelMeasure& m : group) m.Levels();
    VisitLaneCodes(
        rf, channels.data(), group.size(), range,
        [&](size_t k, const uint8_t* c, uint32_t n, uint32_t j0) { group[k].WalkCodes(c, n, j0); });
    all.push_back(group[0].Result());
    for (size_t k = 1; k < group.size(); ++k) measured[group[k].Channel() - 1] = group[k].Result();
  }
  return all;
}

TRisingCrossings RisingCrossingsByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                             TSampleRange r) {
  double lo = INFINITY, hi = -INFINITY;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    lo = std::min(lo, volts[codes[j]]);
    hi = std::max(hi, volts[codes[j]]);
  }
  const long double pp = static_cast<long double>(hi) - lo;
  const double mid = double((static_cast<long double>(hi) + lo) / 2);
  const double low = double(mid - pp / 10), high = double(mid + pp / 10);
  TRisingCrossings x;
  bool armed = false;
  long double rise = 0;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    const double v = volts[codes[j]];
    if (j > r.First) {
      const double prev = volts[codes[j - 1]];
      if (prev < mid && v >= mid)
        rise = (j - 1) + (static_cast<long double>(mid) - prev) / (static_cast<long double>(v) - prev);
      if (armed && v > high) {
        if (x.Count == 0) x.First = rise;
        x.Last = rise;
        ++x.Count;
      }
    }
    if (v < low)
      armed = true;
    else if (v > high)
      armed = false;
  }
  return x;
}

TRisingEdge FirstRisingEdgeByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                        TSampleRange r) {
  double lo = INFINITY, hi = -INFINITY;
  for (uint32_t j = r.First; j < r.Last; ++j) {
    lo = std::min(lo, volts[codes[j]]);
    hi = std::max(hi, volts[codes[j]]);
  }
  TRisingEdge edge;
  const long double pp = static_cast<long double>(hi) - lo;
  if (r.Empty() || pp == 0) return edge;
  const double level10 = double(lo + pp / 10), level90 = double(lo + pp * 9 / 10);
  auto through = [&](uint32_t j, double level) {
    const double prev = volts[codes[j - 1]], v = volts[codes[j]];
    return (j - 1) + (static_cast<long double>(level) - prev) / (static_cast<long double>(v) - prev);
  };
  bool up10 = false;
  for (uint32_t j = r.First + 1; j < r.Last; ++j) {
    const double prev = volts[codes[j - 1]], v = volts[codes[j]];
    if (prev < level10 && !(v < level10)) {
      edge.From = through(j, level10);
      up10 = true;
    }
    if (up10 && prev < level90 && !(v < level90)) {
      edge.To = through(j, level90);
      edge.Found = true;
      return edge;
    }
  }
  return edge;
}
