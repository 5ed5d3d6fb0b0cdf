#include "Measurements.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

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

TMeasurements MeasureChannel(const TRecording& rf, TChannel ch, TSampleRange Range) {
  TMeasurements m;
  m.Channel = int(ch);
  m.Range = SignalRange(rf, Range);
  if (m.Range.Empty()) return m;
  const TChannelVoltage volts(rf, ch);
  const std::array<double, 256>& V = volts.CodeVoltages();

  // Pass 1: the code histogram. Eight tables, so that runs of one code do not wait on their own
  // increments.
  std::array<std::array<uint32_t, 256>, 8> hist{};
  VisitCodes(rf, ch, m.Range, [&](const uint8_t* c, uint32_t n, uint32_t) {
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {  // a word at a time: one load for eight codes
      uint64_t w;
      std::memcpy(&w, c + k, 8);
      ++hist[0][w & 0xFF];
      ++hist[1][(w >> 8) & 0xFF];
      ++hist[2][(w >> 16) & 0xFF];
      ++hist[3][(w >> 24) & 0xFF];
      ++hist[4][(w >> 32) & 0xFF];
      ++hist[5][(w >> 40) & 0xFF];
      ++hist[6][(w >> 48) & 0xFF];
      ++hist[7][w >> 56];
    }
    for (; k < n; ++k) ++hist[0][c[k]];
  });
  std::array<uint64_t, 256> count{};
  double lo = 0, hi = 0;
  bool any = false;
  long double sum = 0, sumSq = 0;
  const long double total = m.Range.Count();
  for (int code = 0; code < 256; ++code) {
    for (const auto& h : hist) count[code] += h[code];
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
  m.Minimum = lo;
  m.Maximum = hi;
  m.PeakToPeak = ToDouble(static_cast<long double>(hi) - lo);
  m.Mean = ToDouble(mean);
  m.Rms = ToDouble(std::sqrt(sumSq / total));
  m.AcRms = ToDouble(std::sqrt(dev / total));

  // The duty cycle from the histogram too.
  const long double pp = static_cast<long double>(hi) - lo;
  const double mid = ToDouble((static_cast<long double>(hi) + lo) / 2);
  uint64_t above = 0;
  for (int code = 0; code < 256; ++code)
    if (V[code] > mid) above += count[code];
  m.DutyCycle = ToDouble(above / total);

  // Every later step compares voltages with fixed levels, so it asks a per-code table of flags.
  const double low = ToDouble(mid - pp / 10), high = ToDouble(mid + pp / 10);
  const double level10 = ToDouble(lo + pp / 10), level90 = ToDouble(lo + pp * 9 / 10);
  enum : uint8_t { fLow = 1, fHigh = 2, fBelowMid = 4, fBelow10 = 8, fBelow90 = 16 };
  std::array<uint8_t, 256> flags{};
  for (int code = 0; code < 256; ++code) {
    const double v = V[code];
    flags[code] = uint8_t((v < low ? fLow : 0) | (v > high ? fHigh : 0) | (v < mid ? fBelowMid : 0) |
                          (v < level10 ? fBelow10 : 0) | (v < level90 ? fBelow90 : 0));
  }
  // The same levels as runs of codes, when they are runs (they are whenever the voltage is
  // monotone in the code, as it is); otherwise every step is taken one by one.
  struct TRuns {
    TCodeRun Low, High, BelowMid;
  };
  std::optional<TRuns> runs;
  {
    std::array<bool, 256> low{}, high{}, belowMid{};
    for (int code = 0; code < 256; ++code) {
      low[code] = flags[code] & fLow;
      high[code] = flags[code] & fHigh;
      belowMid[code] = flags[code] & fBelowMid;
    }
    const auto l = TCodeRun::Of(low), h = TCodeRun::Of(high), b = TCodeRun::Of(belowMid);
    if (l && h && b) runs = TRuns{*l, *h, *b};
  }
  // Where the signal rose through `level` in the step to sample J from the sample before.
  auto riseThrough = [&](const TCodeStep& s, double level) {
    const double prev = V[s.Prev], v = V[s.Cur];
    return static_cast<long double>(s.J - 1) +
           (static_cast<long double>(level) - prev) / (static_cast<long double>(v) - prev);
  };

  // Pass 2: the rising crossings of the middle level, and the first full rising edge. Noise would
  // defeat any branch prediction, so the crossing state is kept in integers and chosen with
  // conditional moves; the edge's branches run only until the edge is found, usually early.
  uint64_t crossings = 0;
  uint64_t lastRise = 0, firstCrossing = 0, lastCrossing = 0;  // packed steps
  uint32_t armed = 0;
  bool riseDone = pp == 0, haveUp10 = false;
  uint64_t up10 = 0;
  std::optional<long double> rise10, rise90;
  VisitCodes(rf, ch, m.Range, [&](const uint8_t* c, uint32_t n, uint32_t j0) {
    uint32_t k = 0;
    if (j0 == m.Range.First) {
      armed = flags[c[0]] & fLow;
      k = 1;
    }
    // The state lives in registers for the piece: through the captured references it would
    // make a round trip to memory on every sample.
    uint64_t count = crossings, last = lastRise, firstC = firstCrossing, lastC = lastCrossing;
    uint32_t arm = armed;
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
    for (; k < n && !riseDone; ++k) {
      const auto [rose, step] = stepAt(k);
      if (rose & fBelow10) {
        up10 = step;
        haveUp10 = true;
      }
      if ((rose & fBelow90) && haveUp10) {
        rise10 = riseThrough(Unpack(up10), level10);
        rise90 = riseThrough(Unpack(step), level90);
        riseDone = true;
      }
    }
    if (!runs) {
      for (; k < n; ++k) (void)stepAt(k);
    } else {
      // Between counts the walk only waits for a code beyond one threshold: below the low one
      // to arm, above the high one to count. Sixty-four codes at a time become bit masks of
      // those two runs and of the rises through the middle level; a count takes the last rise
      // at or before it, from its own block or carried over from the blocks before.
      // Only the sample index: the codes of the two steps that reach the result are read again at
      // the end.
      auto stepOf = [&](uint32_t kk) { return uint64_t(j0 + kk); };
      const TCodeRun &lowRun = runs->Low, &highRun = runs->High, &belowRun = runs->BelowMid;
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
        uint64_t open = valid;  // the bits not yet walked
        for (;;) {
          if (!arm) {
            const uint64_t m = low & open;
            if (!m) break;
            arm = 1;
            open &= (~0ull << __builtin_ctzll(m)) << 1;
          } else {
            const uint64_t m = high & open;
            if (!m) break;
            const int b = __builtin_ctzll(m);
            if (const uint64_t r = rise & ~((~0ull << b) << 1)) last = stepOf(base + 63 - __builtin_clzll(r));
            lastC = last;
            if (count == 0) firstC = lastC;
            ++count;
            arm = 0;
            open &= (~0ull << b) << 1;
          }
        }
        if (rise) last = stepOf(base + 63 - __builtin_clzll(rise));
        base += len;
      }
    }
    crossings = count;
    lastRise = last;
    firstCrossing = firstC;
    lastCrossing = lastC;
    armed = arm;
  });
  TEdges e;
  e.Crossings = crossings;
  if (crossings) {
    // The step's codes, read again: the fast walk keeps only its index. The record was found
    // whole by the walk, so these reads cannot fail.
    auto withCodes = [&](uint64_t s) {
      const uint32_t j = uint32_t(s);
      return TCodeStep{j, CodeAt(rf, ch, j - 1), CodeAt(rf, ch, j)};
    };
    e.FirstCrossing = riseThrough(withCodes(firstCrossing), mid);
    e.LastCrossing = riseThrough(withCodes(lastCrossing), mid);
  }
  e.Rise10 = rise10;
  e.Rise90 = rise90;
  if (e.Crossings >= 2) {
    // In sample intervals first, so that the one rounding to seconds comes last.
    const TSampleClock clock(rf);
    const long double periods = e.Crossings - 1;
    const long double perPeriod = FDiv(e.LastCrossing - e.FirstCrossing, periods);
    m.Period = clock.Duration(perPeriod);
    m.Frequency = ToDouble(FDiv(static_cast<long double>(clock.SamplingFrequency()), perPeriod));
  }
  if (e.Rise10) m.RiseTime = TSampleClock(rf).Duration(*e.Rise90 - *e.Rise10);
  return m;
}

std::vector<TMeasurements> MeasureRecording(const TRecording& rf, TSampleRange Range) {
  std::vector<TMeasurements> all;
  for (int i = 1; i <= rf.ChannelCount(); ++i)
    if (rf.Recorded(TChannel(i))) all.push_back(MeasureChannel(rf, TChannel(i), Range));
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
