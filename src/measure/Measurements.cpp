#include "Measurements.h"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "ChannelCodes.h"
#include "CodeExtremes.h"
#include "Voltage.h"
#include "platform/Checked.h"

namespace {

// A step from sample J - 1 (code Prev) to sample J (code Cur); packed in one integer while the
// walk carries it, so that keeping or replacing it is a conditional move.
template <class T>
struct TCodeStep {
  uint32_t J = 0;
  T Prev = 0, Cur = 0;
};
template <class T>
inline uint64_t Pack(uint32_t j, T prev, T cur) {
  return j | uint64_t(prev) << 32 | uint64_t(cur) << (32 + 8 * sizeof(T));
}
template <class T>
inline TCodeStep<T> Unpack(uint64_t s) {
  return {uint32_t(s), T(s >> 32), T(s >> (32 + 8 * sizeof(T)))};
}

// A set of sample codes that is one run lo..lo + span (the codes whose voltage lies beyond a level:
// the voltage is monotone in the code, rising or falling), tested sixteen bytes of codes at a time.
template <class T>
struct TCodeRun {
  static constexpr uint32_t kPerRegister = 16 / sizeof(T);
  bool Empty = true;
  T Lo = 0, Span = 0;

  // The run of the codes from..to with In(code), or nothing when they do not form one.
  template <class TIn>
  static std::optional<TCodeRun> Of(uint32_t from, uint32_t to, TIn In) {
    int64_t first = -1, last = -1;
    for (uint32_t code = from; code <= to; ++code)
      if (In(code)) {
        if (first < 0)
          first = code;
        else if (last != int64_t(code) - 1)
          return std::nullopt;
        last = code;
      }
    if (first < 0) return TCodeRun{};
    return TCodeRun{false, T(first), T(last - first)};
  }
  bool Has(T c) const { return !Empty && T(c - Lo) <= Span; }
  // Bit k set when code k of the register is in the run (kPerRegister bits).
  unsigned Mask(__m128i v) const {
    if (Empty) return 0;
    if constexpr (sizeof(T) == 1) {
      const __m128i span = _mm_set1_epi8(char(Span));
      const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(char(Lo)));
      return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, span), span)));
    } else {
      return Mask2(v, v) & 0xFFu;
    }
  }
  // The masks of two registers, the first in the low bits: 2 * kPerRegister bits.
  unsigned Mask2(__m128i v0, __m128i v1) const {
    if constexpr (sizeof(T) == 1) {
      return Mask(v0) | Mask(v1) << 16;
    } else {
      if (Empty) return 0;
      // Unsigned d <= Span: nothing left when Span is taken from d with saturation.
      const __m128i lo = _mm_set1_epi16(short(Lo)), span = _mm_set1_epi16(short(Span)),
                    zero = _mm_setzero_si128();
      const __m128i in0 = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v0, lo), span), zero);
      const __m128i in1 = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v1, lo), span), zero);
      return unsigned(_mm_movemask_epi8(_mm_packs_epi16(in0, in1)));
    }
  }
};

// The measurements of one channel's codes of type T, made in two walks over them, each fed piece by
// piece in the order of the samples: the counting of the codes, then the walk for the crossings and
// the rising edge. Only the codes and their volts: the recording, the probe and the clock are the
// caller's.
template <class T>
class TCodeMeasure {
 public:
  static constexpr uint32_t kCodes = uint32_t(1) << (8 * sizeof(T));

  // Range: the samples measured, already those that hold signal, clipped to the record.
  TCodeMeasure(int Channel, TSampleRange Range) {
    FM.Channel = Channel;
    FM.Range = Range;
  }

  TSampleRange Range() const { return FM.Range; }

  // The volts of every code, a table of kCodes.
  void UseVolts(const double* Table) {
    FV.reset(new double[kCodes]);
    std::copy(Table, Table + kCodes, FV.get());
  }
  // The volts on a line, (code - Zero) * VoltsPerCode, for the codes found by the counting.
  void UseLine(double Zero, double VoltsPerCode) {
    UseVoltsOf([Zero, VoltsPerCode](uint32_t code) { return (double(code) - Zero) * VoltsPerCode; });
  }
  // The volts VoltsOf(code) gives, asked for the codes found by the counting only.
  void UseVoltsOf(std::function<double(uint32_t)> VoltsOf) {
    FVoltsOf = std::move(VoltsOf);
    FV.reset(new double[kCodes]);
  }

  // Pass 1: the code histogram. Several tables, so that runs of one code do not wait on their own
  // increments; 16-bit codes also keep their smallest and largest code, so that nothing after this
  // pass looks at codes that were never seen.
  void CountCodes(const T* c, uint32_t n) {
    if constexpr (sizeof(T) == 1) {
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
    } else {
      if (FHist.empty()) FHist.assign(kTables * size_t(kCodes), 0);
      uint32_t* const h = FHist.data();
      uint32_t k = 0;
      for (; k + 4 <= n; k += 4) {  // a word at a time: one load for four codes
        uint64_t w;
        std::memcpy(&w, c + k, 8);
        ++h[w & 0xFFFF];
        ++h[kCodes + ((w >> 16) & 0xFFFF)];
        ++h[(w >> 32) & 0xFFFF];
        ++h[kCodes + (w >> 48)];
      }
      for (; k < n; ++k) ++h[c[k]];
      FoldCodeExtremes(c, n, FSeen);
    }
  }

  // Pass 1 done elsewhere: counts of each code among the channel's samples, added to the histogram.
  void AddCounts(const std::array<uint32_t, 256>& counts) requires(sizeof(T) == 1) {
    for (int code = 0; code < 256; ++code) FHist[0][code] += counts[code];
  }

  // Between the passes: the values the histogram gives, and the levels the walk compares with.
  void Levels() {
    // The codes seen: all 256 of 8 bits (a table that small is looked through whole), the span
    // found by the counting of 16 bits.
    uint32_t from = 0, to = kCodes - 1;
    if constexpr (sizeof(T) == 2) {
      if (FSeen.Empty()) FHist.assign(kTables * size_t(kCodes), 0);
      from = FSeen.Empty() ? 0 : FSeen.Lo;
      to = FSeen.Empty() ? 0 : FSeen.Hi;
    }
    if (FVoltsOf)
      for (uint32_t code = from; code <= to; ++code) FV[code] = FVoltsOf(code);
    const double* const V = FV.get();
    std::vector<uint64_t> count(size_t(to - from) + 1);
    auto countOf = [&](uint32_t code) { return count[code - from]; };
    double lo = 0, hi = 0;
    bool any = false;
    long double sum = 0, sumSq = 0;
    const long double total = FM.Range.Count();
    for (uint32_t code = from; code <= to; ++code) {
      uint64_t& n = count[code - from];
      if constexpr (sizeof(T) == 1)
        for (const auto& h : FHist) n += h[code];
      else
        for (size_t t = 0; t < kTables; ++t) n += FHist[t * kCodes + code];
      if (!n) continue;
      const double v = V[code];
      if (!any || v < lo) lo = v;
      if (!any || v > hi) hi = v;
      any = true;
      sum += n * static_cast<long double>(v);
      sumSq += n * static_cast<long double>(v) * v;
    }
    if constexpr (sizeof(T) == 2) FHist = {};  // 512 KiB, no longer needed
    const long double mean = sum / total;
    long double dev = 0;
    for (uint32_t code = from; code <= to; ++code)
      if (countOf(code)) {
        const long double d = V[code] - mean;
        dev += countOf(code) * d * d;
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
    for (uint32_t code = from; code <= to; ++code)
      if (V[code] > FMid) above += countOf(code);
    FM.DutyCycle = ToDouble(above / total);

    // Every later step compares voltages with fixed levels, so it asks a per-code table of flags
    // (of the codes seen: no other comes).
    const double low = ToDouble(FMid - pp / 10), high = ToDouble(FMid + pp / 10);
    FLevel10 = ToDouble(lo + pp / 10);
    FLevel90 = ToDouble(lo + pp * 9 / 10);
    if constexpr (sizeof(T) == 2) FFlags.assign(kCodes, 0);
    for (uint32_t code = from; code <= to; ++code) {
      const double v = V[code];
      FFlags[code] = uint8_t((v < low ? fLow : 0) | (v > high ? fHigh : 0) | (v < FMid ? fBelowMid : 0) |
                             (v < FLevel10 ? fBelow10 : 0) | (v < FLevel90 ? fBelow90 : 0));
    }
    // The same levels as runs of codes, when they are runs (they are whenever the voltage is
    // monotone in the code, as it is); otherwise every step is taken one by one.
    auto runOf = [&](uint8_t flag) {
      return TCodeRun<T>::Of(from, to, [&](uint32_t code) { return (FFlags[code] & flag) != 0; });
    };
    const auto l = runOf(fLow), h = runOf(fHigh), b = runOf(fBelowMid);
    if (l && h && b) FRuns = TRuns{*l, *h, *b};
    const auto b10 = runOf(fBelow10), b90 = runOf(fBelow90);
    if (FRuns && b10 && b90) FEdgeRuns = TEdgeRuns{*b10, *b90};
    FRiseDone = pp == 0;
  }

  // Pass 2: the rising crossings of the middle level, and the first full rising edge. Noise would
  // defeat any branch prediction, so the crossing state is kept in integers and chosen with
  // conditional moves; the edge's branches run only until the edge is found, usually early. The
  // code before a piece is the last of the piece before, kept here.
  void WalkCodes(const T* c, uint32_t n, uint32_t j0) {
    if (n == 0) return;
    const uint8_t* const flags = FFlags.data();
    // The state lives in registers for the piece: through the members it would make a round trip
    // to memory on every sample.
    uint64_t count = FCrossings, last = FLastRise, firstC = FFirstCrossing, lastC = FLastCrossing;
    uint32_t arm = FArmed;
    // One step: every choice a conditional move.
    auto stepWith = [&](T prev, T cur, uint32_t j) {
      const uint8_t f = flags[cur];
      const uint8_t rose = flags[prev] & ~f;  // the levels it rose through in this step
      const uint64_t step = Pack<T>(j, prev, cur);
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
    auto stepAt = [&](uint32_t kk) { return stepWith(c[kk - 1], c[kk], j0 + kk); };
    // The edge one step at a time.
    auto edgeStep = [&](uint8_t rose, uint64_t step) {
      if (rose & fBelow10) {
        FUp10 = step;
        FHaveUp10 = true;
      }
      if ((rose & fBelow90) && FHaveUp10) {
        FRise10 = RiseThrough(Unpack<T>(FUp10), FLevel10);
        FRise90 = RiseThrough(Unpack<T>(step), FLevel90);
        FRiseDone = true;
      }
    };
    uint32_t k = 1;
    if (j0 == FM.Range.First) {
      arm = flags[c[0]] & fLow;
    } else if (!FRuns || (!FRiseDone && !FEdgeRuns)) {
      // The step into the piece, from the code kept, where steps are taken one by one.
      const auto [rose, step] = stepWith(FPrev, c[0], j0);
      if (!FRiseDone) edgeStep(rose, step);
    } else {
      k = 0;  // the masks below take it, their blocks where the piece's are
    }
    // The code before step kk of the piece.
    auto prevOf = [&](uint32_t kk) { return kk ? c[kk - 1] : FPrev; };
    // The edge is looked for step by step, unless the walk below finds it by its masks.
    for (; k < n && !FRiseDone && !FEdgeRuns; ++k) {
      const auto [rose, step] = stepAt(k);
      edgeStep(rose, step);
    }
    if (!FRuns) {
      for (; k < n; ++k) (void)stepAt(k);
    } else {
      // Between counts the walk only waits for a code beyond one threshold: below the low one
      // to arm, above the high one to count. Sixty-four codes at a time become bit masks of
      // those two runs and of the rises through the middle level; a count takes the last rise
      // at or before it, from its own block or carried over from the blocks before.
      auto stepOf = [&](uint32_t kk) { return Pack<T>(j0 + kk, prevOf(kk), c[kk]); };
      const TCodeRun<T>&lowRun = FRuns->Low, &highRun = FRuns->High, &belowRun = FRuns->BelowMid;
      for (uint32_t base = k; base < n;) {
        const uint32_t len = std::min<uint32_t>(64, n - base);
        uint64_t low = 0, high = 0, below = 0;
        if (len == 64) {
          if constexpr (sizeof(T) == 1) {
            for (uint32_t q = 0; q < 4; ++q) {
              const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + base + 16 * q));
              low |= uint64_t(lowRun.Mask(v)) << (16 * q);
              high |= uint64_t(highRun.Mask(v)) << (16 * q);
              below |= uint64_t(belowRun.Mask(v)) << (16 * q);
            }
          } else {
            for (uint32_t q = 0; q < 4; ++q) {  // two registers of eight codes at a time
              const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + base + 16 * q));
              const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + base + 16 * q + 8));
              low |= uint64_t(lowRun.Mask2(v0, v1)) << (16 * q);
              high |= uint64_t(highRun.Mask2(v0, v1)) << (16 * q);
              below |= uint64_t(belowRun.Mask2(v0, v1)) << (16 * q);
            }
          }
        } else {
          for (uint32_t q = 0; q < len; ++q) {
            low |= uint64_t(lowRun.Has(c[base + q])) << q;
            high |= uint64_t(highRun.Has(c[base + q])) << q;
            below |= uint64_t(belowRun.Has(c[base + q])) << q;
          }
        }
        const uint64_t valid = len == 64 ? ~0ull : (1ull << len) - 1;
        const uint64_t belowBefore = (below << 1) | uint64_t(belowRun.Has(prevOf(base)));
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
        if (!FRiseDone) FindEdge(c + base, len, j0 + base, prevOf(base));
        base += len;
      }
    }
    FCrossings = count;
    FLastRise = last;
    FFirstCrossing = firstC;
    FLastCrossing = lastC;
    FArmed = arm;
    FPrev = c[n - 1];
  }

  // After pass 2: the crossings and the edge in time, on the clock Clock() gives (asked only when
  // a time is needed).
  template <class TClock>
  TMeasurements Result(TClock&& Clock) {
    if (FM.Range.Empty()) return FM;
    long double firstCrossing = 0, lastCrossing = 0;
    if (FCrossings) {
      firstCrossing = RiseThrough(Unpack<T>(FFirstCrossing), FMid);
      lastCrossing = RiseThrough(Unpack<T>(FLastCrossing), FMid);
    }
    if (FCrossings >= 2) {
      // In sample intervals first, so that the one rounding to seconds comes last.
      const TSampleClock clock = Clock();
      const long double periods = FCrossings - 1;
      const long double perPeriod = FDiv(lastCrossing - firstCrossing, periods);
      FM.Period = clock.Duration(perPeriod);
      FM.Frequency = ToDouble(FDiv(static_cast<long double>(clock.SamplingFrequency()), perPeriod));
    }
    if (FRise10) FM.RiseTime = Clock().Duration(*FRise90 - *FRise10);
    return FM;
  }

 private:
  enum : uint8_t { fLow = 1, fHigh = 2, fBelowMid = 4, fBelow10 = 8, fBelow90 = 16 };
  struct TRuns {
    TCodeRun<T> Low, High, BelowMid;
  };
  struct TEdgeRuns {
    TCodeRun<T> Below10, Below90;
  };
  // Histogram tables of 16-bit codes, side by side in one block.
  static constexpr size_t kTables = 2;

  // The first full rising edge among the len (at most 64) steps into c[0..len), sample j the step
  // into c[0], by masks of the runs of codes below the 10 % and the 90 % level: the first rise
  // through 90 % that has a rise through 10 % at or before it (in the same step or an earlier one,
  // of these blocks or one before), from the last such rise through 10 %. As the steps taken one by
  // one find it. Prev is the code before c[0].
  void FindEdge(const T* c, uint32_t len, uint32_t j, T Prev) {
    const TCodeRun<T>&run10 = FEdgeRuns->Below10, &run90 = FEdgeRuns->Below90;
    constexpr uint32_t kPer = TCodeRun<T>::kPerRegister;
    uint64_t below10 = 0, below90 = 0;
    if (len == 64) {
      for (uint32_t q = 0; q < 64 / kPer; q += 2) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + kPer * q));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + kPer * (q + 1)));
        below10 |= uint64_t(run10.Mask2(v0, v1)) << (kPer * q);
        below90 |= uint64_t(run90.Mask2(v0, v1)) << (kPer * q);
      }
    } else {
      for (uint32_t q = 0; q < len; ++q) {
        below10 |= uint64_t(run10.Has(c[q])) << q;
        below90 |= uint64_t(run90.Has(c[q])) << q;
      }
    }
    const uint64_t valid = len == 64 ? ~0ull : (1ull << len) - 1;
    const uint64_t rise10 = ((below10 << 1) | uint64_t(run10.Has(Prev))) & ~below10 & valid;
    const uint64_t rise90 = ((below90 << 1) | uint64_t(run90.Has(Prev))) & ~below90 & valid;
    auto stepAt = [&](int q) { return Pack<T>(j + uint32_t(q), q ? c[q - 1] : Prev, c[q]); };
    uint64_t edge = rise90;
    if (!FHaveUp10) edge = rise10 ? edge & (~0ull << __builtin_ctzll(rise10)) : 0;
    if (edge) {
      const int at = __builtin_ctzll(edge);
      if (const uint64_t up = rise10 & ~((~0ull << at) << 1)) FUp10 = stepAt(63 - __builtin_clzll(up));
      FRise10 = RiseThrough(Unpack<T>(FUp10), FLevel10);
      FRise90 = RiseThrough(Unpack<T>(stepAt(at)), FLevel90);
      FRiseDone = true;
    } else if (rise10) {
      FUp10 = stepAt(63 - __builtin_clzll(rise10));
      FHaveUp10 = true;
    }
  }

  // Where the signal rose through `level` in the step to sample J from the sample before.
  long double RiseThrough(const TCodeStep<T>& s, double level) const {
    const double prev = FV[s.Prev], v = FV[s.Cur];
    return static_cast<long double>(s.J - 1) +
           (static_cast<long double>(level) - prev) / (static_cast<long double>(v) - prev);
  }

  TMeasurements FM;
  std::unique_ptr<double[]> FV;  // volts by code
  std::function<double(uint32_t)> FVoltsOf;
  // 8 tables of 256 counts for 8 bits; kTables of 65,536 for 16 bits, made on the first piece.
  std::conditional_t<sizeof(T) == 1, std::array<std::array<uint32_t, 256>, 8>, std::vector<uint32_t>> FHist{};
  TCodeSpanOf<T> FSeen;  // the codes counted (16 bits)
  double FMid = 0, FLevel10 = 0, FLevel90 = 0;
  std::conditional_t<sizeof(T) == 1, std::array<uint8_t, 256>, std::vector<uint8_t>> FFlags{};
  std::optional<TRuns> FRuns;
  std::optional<TEdgeRuns> FEdgeRuns;  // only beside FRuns
  // The walk's state between pieces (steps packed as Pack makes them).
  uint64_t FCrossings = 0, FLastRise = 0, FFirstCrossing = 0, FLastCrossing = 0;
  uint32_t FArmed = 0;
  T FPrev = 0;
  bool FRiseDone = false, FHaveUp10 = false;
  uint64_t FUp10 = 0;
  std::optional<long double> FRise10, FRise90;
};

// One channel of a recording measured: its signal range, its volts by way of the probe, its clock.
// The channels of one block of lanes are measured side by side, their pieces gathered together.
class TChannelMeasure {
 public:
  TChannelMeasure(const TRecording& Recording, TChannel ch, TSampleRange Range)
      : FFile(Recording), FCh(ch), FCore(int(ch), SignalRange(Recording, Range)) {
    if (FCore.Range().Empty()) return;
    FCore.UseVolts(TChannelVoltage(Recording, ch).CodeVoltages().data());
  }

  TChannel Channel() const { return FCh; }
  TSampleRange Range() const { return FCore.Range(); }
  void CountCodes(const uint8_t* c, uint32_t n) { FCore.CountCodes(c, n); }
  void AddCounts(const std::array<uint32_t, 256>& counts) { FCore.AddCounts(counts); }
  void Levels() { FCore.Levels(); }
  void WalkCodes(const uint8_t* c, uint32_t n, uint32_t j0) { FCore.WalkCodes(c, n, j0); }
  TMeasurements Result() {
    return FCore.Result([&] { return TSampleClock(FFile); });
  }

 private:
  const TRecording& FFile;
  const TChannel FCh;
  TCodeMeasure<uint8_t> FCore;
};

}  // namespace

template <class T>
TMeasurements MeasureCodes(const TCodePieces<T>& Pieces, TSampleRange Range, double Zero, double VoltsPerCode,
                           const TSampleClock& Clock, int Channel) {
  TCodeMeasure<T> m(Channel, Range);
  if (Range.Empty()) return m.Result([&] { return Clock; });
  m.UseLine(Zero, VoltsPerCode);
  Pieces(Range, [&](const T* c, uint32_t n, uint32_t) { m.CountCodes(c, n); });
  m.Levels();
  Pieces(Range, [&](const T* c, uint32_t n, uint32_t j0) { m.WalkCodes(c, n, j0); });
  return m.Result([&] { return Clock; });
}
template TMeasurements MeasureCodes(const TCodePieces<uint8_t>&, TSampleRange, double, double,
                                    const TSampleClock&, int);
template TMeasurements MeasureCodes(const TCodePieces<uint16_t>&, TSampleRange, double, double,
                                    const TSampleClock&, int);

namespace {

// A channel of 16-bit codes: its volts exactly as its line gives them (the codes seen only), its
// pieces as the source hands them.
TMeasurements MeasureWideChannel(const TRecording& Recording, TChannel ch, TSampleRange Range) {
  TCodeMeasure<uint16_t> m(int(ch), SignalRange(Recording, Range));
  const TSampleRange r = m.Range();
  if (!r.Empty()) {
    const TChannelVoltage volts(Recording.VoltsLine(ch));
    m.UseVoltsOf([volts](uint32_t code) { return volts.OfCode(code); });
    VisitCodes<uint16_t>(Recording, ch, r,
                         [&](const uint16_t* c, uint32_t n, uint32_t) { m.CountCodes(c, n); });
    m.Levels();
    VisitCodes<uint16_t>(Recording, ch, r,
                         [&](const uint16_t* c, uint32_t n, uint32_t j0) { m.WalkCodes(c, n, j0); });
  }
  return m.Result([&] { return TSampleClock(Recording); });
}

bool WideCodes(const TRecording& Recording, TChannel ch) {
  return Recording.Source().Format(ch).Bits > 8;
}

// Channels of 16-bit codes measured side by side, as MeasureWideChannel measures each: every pass
// walks the range in pieces and hands each channel its codes of the piece in turn, so that channels
// interleaved in the mapping are read from memory once a pass rather than once a channel. Each
// channel's line and record are checked first, in order, with the errors a walk of it raises.
std::vector<TMeasurements> MeasureWideChannels(const TRecording& Recording,
                                               const std::vector<TChannel>& Channels, TSampleRange Range) {
  std::vector<std::unique_ptr<TCodeMeasure<uint16_t>>> m;
  for (const TChannel ch : Channels) {
    m.push_back(std::make_unique<TCodeMeasure<uint16_t>>(int(ch), SignalRange(Recording, Range)));
    const TSampleRange r = m.back()->Range();
    if (r.Empty()) continue;
    const TChannelVoltage volts(Recording.VoltsLine(ch));
    m.back()->UseVoltsOf([volts](uint32_t code) { return volts.OfCode(code); });
    // The record checked as a walk of it checks it (before its first piece, where this one stops).
    VisitCodes<uint16_t>(Recording, ch, r, [](const uint16_t*, uint32_t, uint32_t) { return false; });
  }
  // Every channel's signal range is the same (it depends on the recording alone).
  const TSampleRange r = m.empty() ? TSampleRange{} : m[0]->Range();
  constexpr uint32_t kPiece = 16384;  // samples a piece: every channel's rows of it stay in the cache
  auto pass = [&](auto&& visit) {
    for (uint32_t first = r.First; first < r.Last; first += std::min(kPiece, r.Last - first)) {
      const TSampleRange piece{first, first + std::min(kPiece, r.Last - first)};
      for (size_t k = 0; k < m.size(); ++k)
        VisitCodes<uint16_t>(Recording, Channels[k], piece,
                             [&](const uint16_t* c, uint32_t n, uint32_t j0) { visit(*m[k], c, n, j0); });
    }
  };
  if (!r.Empty()) {
    pass([](TCodeMeasure<uint16_t>& c, const uint16_t* p, uint32_t n, uint32_t) { c.CountCodes(p, n); });
    for (auto& c : m) c->Levels();
    pass(
        [](TCodeMeasure<uint16_t>& c, const uint16_t* p, uint32_t n, uint32_t j0) { c.WalkCodes(p, n, j0); });
  }
  std::vector<TMeasurements> all;
  for (auto& c : m) all.push_back(c->Result([&] { return TSampleClock(Recording); }));
  return all;
}

// The layout of a channel's 8-bit codes where they lie in the mapping, for measuring the channels of
// one block of lanes together; a stride of 1 (measured alone) for any other channel.
TCodeLayout LanesLayout(const TRecording& Recording, TChannel ch) {
  const TMappedSource* mapped = Recording.Source().Mapped();
  if (!mapped || WideCodes(Recording, ch)) return {};
  const TMappedLayout at = mapped->Layout(ch);
  if (at.Format.Signed || at.Offset > UINT32_MAX || at.Stride > UINT32_MAX) return {};
  return {static_cast<uint32_t>(at.Offset), static_cast<uint32_t>(at.Stride)};
}

}  // namespace

TMeasurements MeasureChannel(const TRecording& Recording, TChannel ch, TSampleRange Range) {
  if (WideCodes(Recording, ch)) return MeasureWideChannel(Recording, ch, Range);
  TChannelMeasure m(Recording, ch, Range);
  if (m.Range().Empty()) return m.Result();
  VisitCodes(Recording, ch, m.Range(), [&](const uint8_t* c, uint32_t n, uint32_t) { m.CountCodes(c, n); });
  m.Levels();
  VisitCodes(Recording, ch, m.Range(),
             [&](const uint8_t* c, uint32_t n, uint32_t j0) { m.WalkCodes(c, n, j0); });
  return m.Result();
}

std::vector<TMeasurements> MeasureRecording(const TRecording& Recording, TSampleRange Range) {
  std::vector<TMeasurements> all;
  // Channels that share lanes are measured together when the first of them comes, each pass
  // gathering their codes from one read of their bytes; the others' results wait here.
  std::array<std::optional<TMeasurements>, kMaxChannels> measured;
  for (int i = 1; i <= Recording.ChannelCount(); ++i) {
    const TChannel ch(i);
    if (!Recording.Recorded(ch)) continue;
    if (measured[i - 1]) {
      all.push_back(*measured[i - 1]);
      continue;
    }
    if (WideCodes(Recording, ch)) {
      // This and every later channel of 16-bit codes, together.
      std::vector<TChannel> wide;
      for (int k = i; k <= Recording.ChannelCount(); ++k)
        if (Recording.Recorded(k) && WideCodes(Recording, k)) wide.push_back(k);
      const std::vector<TMeasurements> results = MeasureWideChannels(Recording, wide, Range);
      for (size_t k = 0; k < wide.size(); ++k) measured[size_t(wide[k] - 1)] = results[k];
      all.push_back(results[0]);
      continue;
    }
    std::vector<TChannelMeasure> group;
    group.reserve(kMaxChannels);
    group.emplace_back(Recording, ch, Range);
    const TSampleRange range = group[0].Range();
    if (range.Empty()) {
      all.push_back(group[0].Result());
      continue;
    }
    // The layout, read where the walk of one channel reads it first; only a channel that shares
    // lanes asks about the channels after it.
    const TCodeLayout layout = LanesLayout(Recording, ch);
    if (layout.Stride > 1 && FoldsInLanes(layout.Stride)) {
      std::array<TCodeLayout, kMaxChannels> layouts{};
      std::array<bool, kMaxChannels> skip{}, member{};
      for (int k = 1; k <= kMaxChannels; ++k) {
        skip[k - 1] = k < i || (k > i && (k > Recording.ChannelCount() || !Recording.Recorded(k)));
        if (!skip[k - 1]) layouts[k - 1] = k == i ? layout : LanesLayout(Recording, k);
      }
      LaneBlock(layouts.data(), layouts.size(), size_t(i - 1), member.data(), skip.data());
      for (int k = i + 1; k <= kMaxChannels; ++k)
        if (member[k - 1]) group.emplace_back(Recording, k, Range);
    }
    std::array<TChannel, kMaxChannels> channels = EachChannel(ch);
    for (size_t k = 0; k < group.size(); ++k) channels[k] = group[k].Channel();
    // The histograms straight from the interleaved bytes where the lanes fit an eight-byte word:
    // byte b of every word belongs to lane b % stride, so each of eight tables holds one lane's codes.
    bool countedLanes = false;
    const bool counted =
        ScanLaneBlock(Recording, channels.data(), group.size(), range,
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
      VisitLaneCodes(Recording, channels.data(), group.size(), range,
                     [&](size_t k, const uint8_t* c, uint32_t n, uint32_t) { group[k].CountCodes(c, n); });
    for (TChannelMeasure& m : group) m.Levels();
    VisitLaneCodes(
        Recording, channels.data(), group.size(), range,
        [&](size_t k, const uint8_t* c, uint32_t n, uint32_t j0) { group[k].WalkCodes(c, n, j0); });
    all.push_back(group[0].Result());
    for (size_t k = 1; k < group.size(); ++k) measured[group[k].Channel() - 1] = group[k].Result();
  }
  return all;
}

namespace {

template <class T, class TVolts>
TRisingCrossings CrossingsByDefinition(const T* codes, const TVolts& volts, TSampleRange r) {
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

template <class T, class TVolts>
TRisingEdge EdgeByDefinition(const T* codes, const TVolts& volts, TSampleRange r) {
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

}  // namespace

TRisingCrossings RisingCrossingsByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                             TSampleRange r) {
  return CrossingsByDefinition(codes, volts, r);
}
TRisingCrossings RisingCrossingsByDefinition(const uint16_t* codes, const std::vector<double>& volts,
                                             TSampleRange r) {
  return CrossingsByDefinition(codes, volts, r);
}
TRisingEdge FirstRisingEdgeByDefinition(const uint8_t* codes, const std::array<double, 256>& volts,
                                        TSampleRange r) {
  return EdgeByDefinition(codes, volts, r);
}
TRisingEdge FirstRisingEdgeByDefinition(const uint16_t* codes, const std::vector<double>& volts,
                                        TSampleRange r) {
  return EdgeByDefinition(codes, volts, r);
}
