#include "WavePlot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "RectUtils.h"
#include "measure/ChannelCodes.h"
#include "measure/CodeExtremes.h"
#include "platform/Checked.h"
#include "recording/SampleLevel.h"

namespace {

// The samples per column, on average, from which a channel's columns are reduced with the summary:
// below, the blocks at a column's ends are most of it.
constexpr uint32_t kSummarisedColumn = 4 * kSummaryBlock;

// Puts the canvas's clip back however the paint ends.
class TClipGuard {
 public:
  explicit TClipGuard(TCanvas& c) : FCanvas(c), FSaved(c.ClipRect()) {}
  ~TClipGuard() { FCanvas.SetClipRect(FSaved); }
  TClipGuard(const TClipGuard&) = delete;
  TClipGuard& operator=(const TClipGuard&) = delete;

 private:
  TCanvas& FCanvas;
  TRect FSaved;
};

// The grid's level lines in the pen's colour, from column 0 to Right: a dotted line at each eighth
// of the height and the middle one dashed over it. A line's dots start at column 0 whatever the
// clip lets through, so a part painted on its own continues them exactly.
void PaintLevelLines(TCanvas& Canvas, int32_t Right, int32_t Height) {
  const int32_t hr = Height / 8;
  auto DrawHLine = [&](int32_t h, TPenStyle s) {
    Canvas.Pen.Style = s;
    Canvas.MoveTo(0, h);
    Canvas.LineTo(Right, h);
  };
  for (int32_t k = 1; k <= 7; ++k) DrawHLine(CheckedMul<int32_t>(hr, k), psDot);
  DrawHLine(CheckedMul<int32_t>(hr, 4), psDash);
}

// Gathers the canvas's line pixels while it lives, and writes them however the paint ends.
class TRunsGuard {
 public:
  explicit TRunsGuard(TCanvas& c) : FCanvas(c) { FCanvas.BeginRuns(); }
  ~TRunsGuard() { FCanvas.EndRuns(); }
  TRunsGuard(const TRunsGuard&) = delete;
  TRunsGuard& operator=(const TRunsGuard&) = delete;

 private:
  TCanvas& FCanvas;
};

// The columns of channels that share one block of lanes, found and reduced once for all of them.
// Every channel of a paint walks the same columns in the same order (they follow from the sample
// count, the box, the clip and the pen alone), so the first channel drawn keeps where each column
// ends and reduces its codes in one pass, every lane at once, keeping what each lane's codes give;
// the others read both back in turn. Codes T (uint8_t or uint16_t, unsigned in the host's order) lie
// where they are stored: the block's lane l of sample j at byte Lo + (j * Stride + l) * sizeof(T).
template <class T>
class TLaneColumns {
 public:
  // A column's codes in one lane: its smallest, largest, first and last.
  struct TCodes {
    T Lo, Hi, First, Last;
  };
  using TSummaries = std::array<const TChannelSummaryOf<T>*, 16>;

  // The block's lowest lane at byte lo, lanes lanes of a row of stride codes.
  TLaneColumns(const TMappedSource& bytes, uint32_t lo, uint32_t lanes, uint32_t stride)
      : FBytes(bytes), FLo(lo), FLanes(lanes), FStride(stride) {}

  // Reduces the columns with the summaries of the lanes' channels (Summaries[l] for lane l, none
  // for a lane no channel of the paint takes): a column's whole blocks from them, the rows of all
  // lanes at its two ends in one pass.
  void UseSummaries(const TSummaries& summaries) {
    FSummaries = summaries;
    for (const TChannelSummaryOf<T>* s : summaries)
      if (s) FAnySummary = s;
  }

  // Where the index-th column of a walk that reached sample a ends, when the first walk found it:
  // its first sample beyond, b, and b's column.
  bool Known(size_t index, int64_t a, int64_t& b, int32_t& nextX) const {
    if (index >= FRanges.size() || FRanges[index].First != a) return false;
    b = FRanges[index].Beyond;
    nextX = FRanges[index].NextX;
    return true;
  }

  // Lane `lane`'s codes over the samples [a, b), the index-th column of a channel's walk (nextX
  // is b's column).
  TCodes At(size_t index, int64_t a, int64_t b, int32_t nextX, uint32_t lane) {
    if (index == FRanges.size()) {
      FRanges.push_back({a, b, nextX});
      FCodes.resize(FCodes.size() + FStride);
      Reduce(a, b, &FCodes[index * FStride]);
    }
    if (index < FRanges.size() && FRanges[index].First == a && FRanges[index].Beyond == b)
      return FCodes[index * FStride + lane];
    // Every walk is the first one's; one that strayed would be served column by column.
    return Once(a, b, lane);
  }

  // Whether the columns are reduced with the summaries.
  bool Summarised() const { return FAnySummary != nullptr; }

  // Lane `lane`'s codes over the samples [a, b), reduced for this once and not kept.
  TCodes Once(int64_t a, int64_t b, uint32_t lane) const {
    std::array<TCodes, 16> codes{};
    Reduce(a, b, codes.data());
    return codes[lane];
  }

 private:
  // The rows of samples [from, to), every lane of the block: scan(const T* codes, uint32_t n),
  // n codes from the lowest lane's sample `from` to the highest lane's sample to - 1.
  template <class F>
  void Rows(int64_t from, int64_t to, F&& scan) const {
    const uint64_t codes = uint64_t(to - 1 - from) * FStride + FLanes;
    FBytes.ScanBytes(FLo + uint64_t(from) * FStride * sizeof(T), codes * sizeof(T),
                     [&](const uint8_t* p, uint64_t) {
                       scan(reinterpret_cast<const T*>(p), static_cast<uint32_t>(codes));
                     });
  }

  // One pass from the block's lowest lane's sample a to its highest lane's sample b - 1; with the
  // summaries, one pass over the rows before the first whole block and one over those after the
  // last.
  void Reduce(int64_t a, int64_t b, TCodes* out) const {
    if (FAnySummary) {
      const TSampleRange blocks =
          FAnySummary->WholeBlocks({static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
      if (!blocks.Empty()) return ReduceSummarised(a, b, blocks, out);
    }
    std::array<TCodeSpanOf<T>, 16> spans{};
    const uint32_t last = static_cast<uint32_t>(b - 1 - a) * FStride;
    Rows(a, b, [&](const T* codes, uint32_t n) {
      FoldLaneExtremes(codes, n, FStride, spans.data());
      for (uint32_t l = 0; l < FLanes; ++l) out[l] = {spans[l].Lo, spans[l].Hi, codes[l], codes[last + l]};
    });
  }

  void ReduceSummarised(int64_t a, int64_t b, TSampleRange blocks, TCodes* out) const {
    std::array<TCodeSpanOf<T>, 16> spans{};
    auto fold = [&](const T* codes, uint32_t n) { FoldLaneExtremes(codes, n, FStride, spans.data()); };
    const int64_t first = int64_t(blocks.First) * kSummaryBlock;
    const int64_t beyond = std::min<int64_t>(int64_t(blocks.Last) * kSummaryBlock, FAnySummary->Samples());
    Prefetch(a, b);
    if (a < first) Rows(a, first, fold);
    if (beyond < b) Rows(beyond, b, fold);
    for (uint32_t l = 0; l < FLanes; ++l)
      if (FSummaries[l]) FSummaries[l]->FoldBlocks(blocks, spans[l]);
    Rows(a, a + 1, [&](const T* codes, uint32_t) {
      for (uint32_t l = 0; l < FLanes; ++l) out[l].First = codes[l];
    });
    Rows(b - 1, b, [&](const T* codes, uint32_t) {
      for (uint32_t l = 0; l < FLanes; ++l) out[l] = {spans[l].Lo, spans[l].Hi, out[l].First, codes[l]};
    });
  }

  // A summarised column reads only the rows at its two ends, each far from the last one read, so
  // each would wait for memory. The next columns are about as long as this one: the blocks where
  // the next two end are asked for now, to arrive while this one is drawn. A hint only: the codes
  // are not read, and the range is clipped to the record.
  void Prefetch(int64_t a, int64_t b) const {
    const int64_t n = FAnySummary->Samples();
    for (int64_t k = 1; k <= 2; ++k) {
      const int64_t end = std::min<int64_t>(b + k * (b - a), n) - 1;
      const int64_t block = end - end % kSummaryBlock;
      Rows(block, end + 1, [](const T* codes, uint32_t n) {
        const auto* p = reinterpret_cast<const char*>(codes);
        const size_t bytes = size_t(n) * sizeof(T);
        for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(p + i);
        __builtin_prefetch(p + bytes - 1);
      });
    }
  }

  struct TRange {
    int64_t First, Beyond;
    int32_t NextX;
  };
  const TMappedSource& FBytes;
  const uint32_t FLo, FLanes, FStride;
  TSummaries FSummaries{};
  const TChannelSummaryOf<T>* FAnySummary = nullptr;
  std::vector<TRange> FRanges;
  std::vector<TCodes> FCodes;  // FStride per column
};

// The blocks of lanes of one paint, of codes T, each formed when the first of its channels is drawn.
template <class T>
class TLaneBlocks {
 public:
  struct TPlace {
    TLaneColumns<T>* Block = nullptr;
    uint32_t Lane = 0;
  };

  // Where channel ch, whose N codes lie at `layout` (bytes), is drawn from: the block it shares with
  // the later channels whose codes lie in its lanes, formed now when ch is the first of them drawn.
  // None for a channel whose codes lie alone; only channels of the same plain format whose whole
  // record is in the file join. With Summary (the paint's columns wide enough for it) the block's
  // columns are reduced with the summaries of its channels when every one of them has its own.
  TPlace Of(const TRecording& Recording, TChannel ch, TCodeLayout layout, uint32_t n,
            const TCodeSummary* summary) {
    constexpr uint32_t kWidth = sizeof(T);
    const TCodeFormat format = Recording.Source().Format(ch);
    if (FPlaces[ch - 1].Block || layout.Stride <= kWidth || layout.Stride % kWidth != 0 ||
        layout.Offset % kWidth != 0 || !FoldsInLanes(layout.Stride / kWidth))
      return FPlaces[ch - 1];
    std::array<TCodeLayout, kMaxChannels> layouts{};
    std::array<bool, kMaxChannels> skip{}, member{};
    for (int k = 1; k <= kMaxChannels; ++k) {
      const size_t at = size_t(k - 1);
      if (k == ch) {
        layouts[at] = layout;
      } else if (k > ch && k <= Recording.ChannelCount() && Recording.Recorded(k)) {
        layouts[at] = Recording.CodeLayout(k);
        skip[at] = FirstMissingSample(Recording, layouts[at]) < n || Recording.Source().Format(k) != format ||
                   layouts[at].Offset % kWidth != 0;
      } else {
        skip[at] = true;
      }
    }
    const uint32_t lo = LaneBlock(layouts.data(), layouts.size(), size_t(ch - 1), member.data(), skip.data());
    uint32_t hi = lo;
    for (size_t k = 0; k < layouts.size(); ++k)
      if (member[k]) hi = std::max(hi, layouts[k].Offset);
    FBlocks[ch - 1].emplace(*Recording.Source().Mapped(), lo, (hi - lo) / kWidth + 1, layout.Stride / kWidth);
    typename TLaneColumns<T>::TSummaries summaries{};
    bool summarised = summary != nullptr;
    for (size_t k = 0; k < layouts.size(); ++k)
      if (member[k]) {
        const uint32_t lane = (layouts[k].Offset - lo) / kWidth;
        FPlaces[k] = {&*FBlocks[ch - 1], lane};
        if (summary) summaries[lane] = summary->template ChannelOf<T>(Recording, int(k) + 1);
        summarised = summarised && summaries[lane];
      }
    if (summarised) FBlocks[ch - 1]->UseSummaries(summaries);
    return FPlaces[ch - 1];
  }

 private:
  std::array<TPlace, kMaxChannels> FPlaces{};
  std::array<std::optional<TLaneColumns<T>>, kMaxChannels> FBlocks;
};

// The rows of one channel's 16-bit codes, formed as they are met. Forming a row is the exact
// arithmetic of a sample's conversion, dear beside the rest of a column's work, and a paint meets
// thousands of codes; but a row follows only from the code and a few constants of the channel and
// the box (TRowKey), so rows stay valid from paint to paint while those stay the same (scrolling,
// zooming, the summary arriving). One table of 65,536 rows per channel and thread keeps them, each
// entry stamped: an entry of another stamp is not formed yet, so a change of the constants costs a
// new stamp, not a clearing of the table.
class TRowCache {
 public:
  // The constants a row follows from besides the code, as bit patterns (so that equal keys give
  // equal rows, whatever a NaN or a signed zero among them would compare as).
  using TKey = std::array<uint64_t, 12>;
  static TKey KeyOf(const TCodeLine& Line, double Pos, double PosOrig, double Scale, bool Inverted,
                    TFloatRange Levels, TIntRange Rows) {
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return {bits(Line.Zero),
            bits(Line.CodesPerSpan),
            bits(Line.DivisionsPerSpan),
            bits(Line.Scale),
            bits(Pos),
            bits(PosOrig),
            bits(Scale),
            uint64_t(Inverted),
            bits(Levels.MinVal),
            bits(Levels.MaxVal),
            uint64_t(uint32_t(Rows.MinVal)),
            uint64_t(uint32_t(Rows.MaxVal))};
  }

  // The paint of channel Ch with rows by Key: the rows formed for the same key before stay.
  void Begin(TChannel Ch, const TKey& Key) {
    TTable& t = Tables()[size_t(Ch - 1)];
    if (t.Entries.empty()) t.Entries.assign(size_t(1) << 16, 0);
    if (t.Stamp == 0 || t.Key != Key) {
      if (++t.Stamp == 0) {
        std::fill(t.Entries.begin(), t.Entries.end(), 0);
        t.Stamp = 1;
      }
      t.Key = Key;
    }
    FStamp = t.Stamp;
    FEntries = t.Entries.data();
  }
  // Code's row, Form() giving it when it is not formed yet.
  template <class F>
  int32_t Row(uint16_t Code, F&& Form) const {
    uint64_t& e = FEntries[Code];
    if (uint32_t(e >> 32) == FStamp) return static_cast<int32_t>(uint32_t(e));
    const int32_t y = Form();
    e = (uint64_t(FStamp) << 32) | uint32_t(y);
    return y;
  }

 private:
  struct TTable {
    uint32_t Stamp = 0;  // 0: no key yet
    TKey Key{};
    std::vector<uint64_t> Entries;
  };
  static std::array<TTable, kMaxChannels>& Tables() {
    thread_local std::array<TTable, kMaxChannels> tables;
    return tables;
  }
  uint32_t FStamp = 0;
  uint64_t* FEntries = nullptr;
};

// One written channel of one paint, of codes T (uint8_t or uint16_t). Scale, positions and inversion
// are constants of the file, read once; a sample's y then depends only on its code, so the ys are
// worked out with the same arithmetic as a per-sample conversion, once per code: the 256 of 8-bit
// codes in advance (from the reader's per-code data), those of 16-bit codes from the channel's line
// as they are met. A code whose y cannot be formed keeps its error, raised only if that code is met
// among the samples.
template <class T>
class TChannelPainter {
 public:
  TChannelPainter(TCanvas& canvas, const TRecording& data, TChannel ch, int32_t width, int32_t height,
                  TColor color, TLaneBlocks<T>& blocks, const TCodeSummary* summary)
      : FCanvas(canvas), FData(data), FCh(ch), FWidth(width), FBlocks(blocks), FSummaries(summary) {
    const double chScale4 = data.Scale(ch) * 4;
    FVRange = IntRange(0, height);
    FN = data.SampleCount();
    FLRange = FloatRange(chScale4, -chScale4);
    const double scaleOrig = data.ScaleOrig(ch), scale = data.Scale(ch);
    FScale = scaleOrig != scale ? ToDouble(FDiv(scaleOrig, scale)) : 1.0;
    canvas.Pen.Color = color;
  }

  void Paint() {
    if (FN == 0) return;
    // The last sample index must be a 32-bit integer.
    RangeCheck<int32_t>(int64_t(FN) - 1);
    ReadConstants();
    CheckSamples();
    // Columns of a few blocks or more take their whole blocks from the summary; narrower ones are
    // read where they lie, channels sharing lanes together.
    const bool wide = FYMonotone && FN >= int64_t(kSummarisedColumn) * std::max(FWidth, 1);
    if (FInPlace)
      FLanes =
          FBlocks.Of(FData, FCh, {FOffset, FStride}, static_cast<uint32_t>(FN), wide ? FSummaries : nullptr);
    if (!FLanes.Block && wide && FSummaries) FSummary = FSummaries->template ChannelOf<T>(FData, FCh);
    FFinal = FSummary                                     ? FSummary
             : FLanes.Block && FLanes.Block->Summarised() ? FSummaries->template ChannelOf<T>(FData, FCh)
                                                          : nullptr;
    Draw();
  }

 private:
  // The reads a conversion of sample 0 makes, in their order, so that a damaged header fails here
  // exactly as the first sample would.
  void ReadConstants() {
    FData.SampleData(FCh, 0);
    FPosOrig = FData.PosOrig(FCh);
    FPos = FData.Pos(FCh);
    FInverted = static_cast<bool>(FData.Inverted(FCh));
    if constexpr (sizeof(T) == 1) {
      // The reader's own conversion of a code, at this channel's scale.
      const TCodeTable data = FData.CodeData(FCh);
      FillRows([&](uint32_t code) { return data[code]; });
    } else {
      // The line's data of a code, as the reader converts a single sample. Every step from code to
      // row is monotone, so when the lowest and the highest code have rows every code has one, in
      // order, and each is formed when first met; otherwise every row is formed now, as for 8 bits.
      FLine = FData.CodeLine(FCh);
      FRows.Begin(FCh, TRowCache::KeyOf(FLine, FPos, FPosOrig, FScale, FInverted, FLRange, FVRange));
      try {
        const int32_t lo = Row(0), hi = Row(0xFFFF);
        FYMonotone = true;
        FYFalls = lo > hi;
      } catch (const Exception&) {
        FillRows([&](uint32_t code) { return LineData(FLine, code); });
      }
    }
    // Sample j lies at byte Offset + j * Stride. For DS1000E/D this is the address GetChannelData
    // forms: both add 272, channel 1's sample count for channel 2 of a two-channel file, and j, in
    // 32 bits, and both fail only when the exact sum exceeds 32 bits. Checked below for every sample.
    const TCodeLayout layout = FData.CodeLayout(FCh);
    FOffset = layout.Offset;
    FStride = std::max<uint32_t>(layout.Stride, 1);
    // Plain bytes in the mapping are read where they lie (single codes, blocks of lanes); any other
    // codes through the source's visits.
    FMapped = FData.Source().Mapped();
    const TCodeFormat format = FData.Source().Format(FCh);
    FInPlace = FMapped && format.Native() && format.Bits == 8 * sizeof(T) && FOffset % sizeof(T) == 0 &&
               FStride % sizeof(T) == 0;
  }

  // Every code's row from Data(code), the errors of those that have none kept; whether rows are
  // monotone in the code.
  template <class F>
  void FillRows(F&& Data) {
    const size_t codes = size_t(1) << (8 * sizeof(T));
    FY.assign(codes, 0);
    FErr.assign(codes, nullptr);
    for (uint32_t code = 0; code < codes; ++code) {
      try {
        FY[code] = RowOfData(Data(code));
      } catch (const Exception&) {
        FErr[code] = std::current_exception();
        FAnyErr = true;
      }
    }
    if (!FAnyErr) {
      bool rises = true, falls = true;
      for (size_t code = 1; code < codes; ++code) {
        rises = rises && FY[code - 1] <= FY[code];
        falls = falls && FY[code - 1] >= FY[code];
      }
      FYMonotone = rises || falls;
      FYFalls = !rises;
    }
  }

  int32_t RowOfData(double data) const {
    return MapVal2Range(SampleLevel(data, FPos, FPosOrig, FScale, FInverted), FLRange, FVRange);
  }

  // The row of a code: from the table, or (16-bit codes whose rows were not all formed up front)
  // formed from the line when first met.
  int32_t Row(T code) const {
    if constexpr (sizeof(T) == 1) {
      return FY[code];
    } else {
      if (!FY.empty()) return FY[code];
      return FRows.Row(code, [&] { return RowOfData(LineData(FLine, code)); });
    }
  }

  // A paint of every sample fails at the first sample that cannot be read or whose code has no y.
  // Only samples that can reach the clip are drawn, so that first failure is looked for up front:
  // the readable samples follow from the file's size, and the codes are scanned only when some
  // code cannot be mapped at all.
  void CheckSamples() {
    const uint64_t readable = FData.Source().Held(FCh);
    const uint32_t valid = static_cast<uint32_t>(std::min<uint64_t>(FN, readable));
    if (FAnyErr)
      VisitCodes<T>(FData, FCh, {0, valid}, [&](const T* codes, uint32_t n, uint32_t) {
        for (uint32_t i = 0; i < n; ++i)
          if (const auto& e = FErr[codes[i]]) std::rethrow_exception(e);
      });
    if (valid < FN) FData.SampleData(FCh, valid);  // raises the reader's error for that sample
  }

  // MapVal2Range(j, (0, N), (0, Width)), step by step: the quotient rounded to a double, the
  // extended product and sum rounded to even. Nothing here can fail: 0 <= j < N gives 0 <= x <= W.
  // This runs a few times per column of every paint, so the rounding must not cost a library call
  // that saves and restores the FPU state, nor a switch of the FPU's rounding mode for a truncating
  // conversion: the x87 store rounds in the default mode, to nearest with ties to even, exactly as
  // nearbyintl does there.
  int32_t X(int64_t j) const {
    const double f = static_cast<double>(static_cast<long double>(j) / static_cast<long double>(FN));
    return static_cast<int32_t>(RoundToNearestEvenInt64(static_cast<long double>(FWidth) * f + 0.0L));
  }
  // The code of sample j, by a checked read.
  T Code(int64_t j) const {
    if (FInPlace) {
      const uint64_t at = FOffset + uint64_t(j) * FStride;
      if constexpr (sizeof(T) == 1) {
        return FMapped->ByteAt(at);
      } else {
        T code = 0;
        FMapped->ScanBytes(at, sizeof(T),
                           [&](const uint8_t* p, uint64_t) { std::memcpy(&code, p, sizeof(T)); });
        return code;
      }
    }
    return static_cast<T>(FData.Source().CodeAt(FCh, uint64_t(j)));
  }
  int32_t Y(int64_t j) const { return Row(Code(j)); }

  // The first sample whose column is at or right of col, or FN when there is none; *xAt receives
  // its column when there is one. Columns rise with the index, so the sample is guessed from the
  // inverse of the mapping and confirmed around the guess.
  int64_t FirstSampleAt(int64_t col, int32_t* xAt = nullptr) const {
    if (FWidth <= 0) return col <= 0 ? 0 : FN;
    const long double guess = (static_cast<long double>(col) - 0.5L) * FN / FWidth;
    int64_t j = guess <= 0 ? 0 : guess >= FN ? FN : static_cast<int64_t>(guess);
    int32_t xj = 0;
    bool found = false;
    while (j > 0) {
      const int32_t xp = X(j - 1);
      if (xp < col) break;
      --j;
      xj = xp;
      found = true;
    }
    for (; !found && j < FN; ++j) {
      xj = X(j);
      if (xj >= col) break;
    }
    if (xAt) *xAt = xj;
    return j;
  }

  void Vertex(int32_t x, int32_t y) {
    if (FIsFirst) {
      FCanvas.MoveTo(x, y);
      FIsFirst = false;
    } else {
      FCanvas.LineTo(x, y);
    }
  }

  void Draw() {
    const TRect clip = FCanvas.ClipRect();
    if (clip.Left >= clip.Right || clip.Top >= clip.Bottom) return;
    // A stroke reaches at most Width / 2 pixels beside its column; one more keeps clear of ties.
    const int64_t reach = std::max(FCanvas.Pen.Width, 1) / 2 + 1;
    const int64_t first = FirstSampleAt(int64_t(clip.Left) - reach);
    const int64_t beyond = FirstSampleAt(int64_t(clip.Right) + reach);
    if (first == FN || beyond == 0) return;  // the whole trace lies beside the clip

    // The sample before `first` is the last of its column: the trace arrives there from outside.
    int64_t cur = 0;
    if (first > 0) {
      Vertex(X(first - 1), Y(first - 1));
      cur = first;
    }
    int32_t x = X(cur);
    while (cur < FN) {
      if (cur == beyond) {  // first sample of a column beyond the clip: only the way there counts
        Vertex(x, Y(cur));
        return;
      }
      int32_t nextX = 0;
      int64_t next = 0;
      // A channel drawn after the first of its block of lanes finds the columns where that one did.
      if (!FYMonotone || !FLanes.Block || !FLanes.Block->Known(FColumn, cur, next, nextX))
        next = FirstSampleAt(int64_t(x) + 1, &nextX);
      if (next >= FN) {
        // The trace's final column: its last point is not left by any segment, and a 1-px line
        // leaves out its end pixel, so every sample is drawn as it comes; or, summarised, as
        // DrawFinalColumn draws the same.
        if (FFinal) return DrawFinalColumn(x, cur);
        for (int64_t j = cur; j < FN; ++j) Vertex(x, Y(j));
        return;
      }
      DrawColumn(x, cur, next, nextX);
      cur = next;
      x = nextX;
    }
  }

  // What a column contributes: its first and last point, and its lowest and highest.
  struct TColumn {
    int32_t yFirst, yLast, yMin, yMax;
  };

  // Every sample's y through the table.
  TColumn ScanYs(int64_t a, int64_t b) const {
    TColumn c;
    c.yFirst = c.yLast = c.yMin = c.yMax = Y(a);
    auto visit = [&](int32_t y) {
      c.yMin = std::min(c.yMin, y);
      c.yMax = std::max(c.yMax, y);
    };
    if (b > a + 1)
      VisitCodes<T>(FData, FCh, {static_cast<uint32_t>(a + 1), static_cast<uint32_t>(b)},
                    [&](const T* codes, uint32_t n, uint32_t) {
                      for (uint32_t i = 0; i < n; ++i) visit(Row(codes[i]));
                      c.yLast = Row(codes[n - 1]);
                    });
    return c;
  }

  // When y rises (or falls) with the code, the lowest and highest y belong to the smallest and
  // largest code, so the column is reduced on the bytes themselves, many at a time, where they lie.
  TColumn ScanCodes(int64_t a, int64_t b, int32_t nextX) {
    TCodeSpanOf<T> span;
    T cFirst = 0, cLast = 0;
    if (FSummary) {
      if (FInPlace) PrefetchColumnEnds(a, b);
      span = SummarisedCodeSpan(FData, *FSummary, FCh, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
      cFirst = Code(a);
      cLast = Code(b - 1);
    } else if (FLanes.Block) {
      const typename TLaneColumns<T>::TCodes codes = FLanes.Block->At(FColumn++, a, b, nextX, FLanes.Lane);
      span = {codes.Lo, codes.Hi};
      cFirst = codes.First;
      cLast = codes.Last;
    } else {
      VisitCodes<T>(FData, FCh, {static_cast<uint32_t>(a), static_cast<uint32_t>(b)},
                    [&](const T* bytes, uint32_t n, uint32_t j0) {
                      // A column may come in several pieces (gathered lanes, decoded blocks).
                      FoldCodeExtremes(bytes, n, span);
                      if (j0 == a) cFirst = bytes[0];
                      cLast = bytes[n - 1];
                    });
    }
    TColumn c;
    c.yFirst = Row(cFirst);
    c.yLast = Row(cLast);
    c.yMin = Row(FYFalls ? span.Hi : span.Lo);
    c.yMax = Row(FYFalls ? span.Lo : span.Hi);
    return c;
  }

  // A summarised column reads only the blocks at its two ends, each far from the last one read, so
  // each would wait for memory. The next columns are about as long as this one: the blocks where
  // the next two end are asked for now, to arrive while this one is drawn. A hint only: the bytes
  // are not read, and the range is clipped to the record.
  void PrefetchColumnEnds(int64_t a, int64_t b) const {
    for (int64_t k = 1; k <= 2; ++k) {
      const int64_t end = std::min<int64_t>(b + k * (b - a), FN) - 1;
      const int64_t block = end - end % kSummaryBlock;
      const uint32_t from = FOffset + static_cast<uint32_t>(block) * FStride;
      const uint32_t to = FOffset + static_cast<uint32_t>(end) * FStride;
      FMapped->ScanBytes(from, to - from + 1, [](const uint8_t* p, uint64_t n) {
        for (uint32_t i = 0; i < n; i += 64) __builtin_prefetch(p + i);
        __builtin_prefetch(p + n - 1);
      });
    }
  }

  // The samples [a, b) share column x and are followed by a sample in another column. As one
  // vertical stroke from the lowest to the highest y, joined to the neighbours through the first
  // and the last sample, they cover the same pixels as every sample drawn in turn.
  void DrawColumn(int32_t x, int64_t a, int64_t b, int32_t nextX) {
    DrawColumnOf(x, FYMonotone ? ScanCodes(a, b, nextX) : ScanYs(a, b));
  }

  // The final column [a, FN) of a summarised channel. Its last samples share one row ym (the run
  // [t, FN)); each segment of a 1-px path leaves out only its end pixel, and a segment of no
  // length draws what any other of no length there draws. So the column is the samples [a, t)
  // drawn as a column followed by a sample elsewhere (the segment on to sample t starts at t - 1's
  // point and draws it), then the segment to ym and, when the run holds more than one sample, one
  // segment of no length: the same pixels as every sample in turn, at any pen.
  void DrawFinalColumn(int32_t x, int64_t a) {
    const int32_t ym = Y(FN - 1);
    int64_t t = FN - 1;
    const typename TChannelSummaryOf<T>::TLevel& fine = FFinal->Levels()[0];
    while (t > a) {
      // A whole block whose smallest and largest codes lie on ym lies on it throughout (y is
      // monotone in the code).
      if (t % kSummaryBlock == 0 && t - kSummaryBlock >= a) {
        const size_t block = size_t(t / kSummaryBlock) - 1;
        if (Row(fine.Lo[block]) == ym && Row(fine.Hi[block]) == ym) {
          t -= kSummaryBlock;
          continue;
        }
      }
      if (Y(t - 1) != ym) break;
      --t;
    }
    if (t > a) {
      TColumn c;
      if (FLanes.Block) {
        const typename TLaneColumns<T>::TCodes codes = FLanes.Block->Once(a, t, FLanes.Lane);
        c = {Row(codes.First), Row(codes.Last), Row(FYFalls ? codes.Hi : codes.Lo),
             Row(FYFalls ? codes.Lo : codes.Hi)};
      } else {
        const TCodeSpanOf<T> span =
            SummarisedCodeSpan(FData, *FFinal, FCh, {static_cast<uint32_t>(a), static_cast<uint32_t>(t)});
        c = {Y(a), Y(t - 1), Row(FYFalls ? span.Hi : span.Lo), Row(FYFalls ? span.Lo : span.Hi)};
      }
      DrawColumnOf(x, c);
    }
    Vertex(x, ym);
    if (FN - t >= 2) Vertex(x, ym);
  }

  void DrawColumnOf(int32_t x, const TColumn& c) {
    Vertex(x, c.yFirst);
    if (FCanvas.Pen.Width > 1) {
      // Round-capped strokes are closed: the column's strokes together are the one from the
      // lowest to the highest point, and the next column is joined from the last sample.
      FCanvas.MoveTo(x, c.yMin);
      FCanvas.LineTo(x, c.yMax);
      FCanvas.MoveTo(x, c.yLast);
      return;
    }
    // A 1-px path through the column's samples passes every row from the lowest to the highest and
    // leaves out only its end, the last sample's pixel; the line on to the next column starts
    // there and draws it. So the column is the one run of rows yMin .. yMax, drawn once.
    if (c.yMax < std::numeric_limits<int32_t>::max()) {
      FCanvas.MoveTo(x, c.yMin);
      FCanvas.LineTo(x, c.yMax + 1);
    } else {
      FCanvas.MoveTo(x, c.yMin);
      FCanvas.LineTo(x, c.yMax);
      FCanvas.LineTo(x, c.yLast);
      FCanvas.LineTo(x, c.yMin);
    }
    FCanvas.MoveTo(x, c.yLast);
  }

  TCanvas& FCanvas;
  const TRecording& FData;
  const TChannel FCh;
  const int32_t FWidth;
  TIntRange FVRange;
  TFloatRange FLRange;
  int64_t FN = 0;
  double FScale = 1.0, FPos = 0.0, FPosOrig = 0.0;
  bool FInverted = false;
  uint32_t FOffset = 0;
  uint32_t FStride = 1;
  const TMappedSource* FMapped = nullptr;
  bool FInPlace = false;
  // The block of lanes the codes share with other channels, if they do, and the columns walked so far.
  TLaneBlocks<T>& FBlocks;
  typename TLaneBlocks<T>::TPlace FLanes;
  // The recording's summary, and this channel's when its columns are wide enough for it.
  const TCodeSummary* FSummaries;
  const TChannelSummaryOf<T>* FSummary = nullptr;
  // This channel's summary when its columns are reduced with one, alone or in its block of lanes.
  const TChannelSummaryOf<T>* FFinal = nullptr;
  size_t FColumn = 0;
  // Each code's row when every one is formed up front (8-bit codes; 16-bit codes where some code
  // has none) and, where one has none, its error; otherwise 16-bit codes' rows as they are met.
  std::vector<int32_t> FY;
  TRowCache FRows;
  std::vector<std::exception_ptr> FErr;
  TCodeLine FLine;
  bool FAnyErr = false;
  // Whether y never falls (or never rises) as the code grows, which holds whenever every code maps:
  // each step from code to level to pixel is monotone.
  bool FYMonotone = false;
  bool FYFalls = false;
  bool FIsFirst = true;
};

}  // namespace

void PaintPlot(TCanvas& Canvas, const TRecording& Recording, const TPlotGeometry& Geometry,
               const TPlotStyle& Style, const TCodeSummary* Summary) {
  if (Geometry.UnzoomedWidth == 0) return;
  const int32_t Width = Geometry.Width, Height = Geometry.Height;
  // A whole paint has nothing outside the box to draw on.
  TClipGuard guard(Canvas);
  const TRect clip = Canvas.ClipRect();
  Canvas.SetClipRect(TRect{std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, Width),
                           std::min(clip.Bottom, Height)});

  Canvas.Pen.Style = psClear;
  Canvas.Brush.Color = Style.Colors.BkGnd;
  Canvas.Rectangle(0, 0, Width, Height);
  Canvas.Pen.Style = psSolid;

  if (Style.Colors.Grid) {
    Canvas.Pen.Color = Style.Colors.GridLines;
    Canvas.Pen.Style = psDash;
    const int32_t xc = Width / 2;
    Canvas.MoveTo(xc, 0);
    Canvas.LineTo(xc, Height);
    PaintLevelLines(Canvas, Width, Height);
  }

  Canvas.Pen.Style = psSolid;
  Canvas.Pen.SetWidth(Style.LineWidth);

  TLaneBlocks<uint8_t> blocks;
  TLaneBlocks<uint16_t> blocks16;
  for (const TChannel i : AnalogChannels(Recording)) {
    // A channel's strokes overlap column by column; gathered, each pixel is written once.
    TRunsGuard runs(Canvas);
    if (Recording.Source().Format(i).Bits > 8)
      TChannelPainter<uint16_t>(Canvas, Recording, i, Width, Height, Style.Colors.Trace(i), blocks16, Summary)
          .Paint();
    else
      TChannelPainter<uint8_t>(Canvas, Recording, i, Width, Height, Style.Colors.Trace(i), blocks, Summary)
          .Paint();
  }
}

void PaintPlotPastEnd(TCanvas& Canvas, const TPlotGeometry& Geometry, const TPlotStyle& Style) {
  if (Geometry.UnzoomedWidth == 0) return;
  TClipGuard guard(Canvas);
  const TRect clip = Canvas.ClipRect();
  const TRect past{std::max(clip.Left, Geometry.Width), std::max(clip.Top, 0), clip.Right,
                   std::min(clip.Bottom, Geometry.Height)};
  if (past.Left >= past.Right || past.Top >= past.Bottom) return;
  Canvas.SetClipRect(past);
  Canvas.Brush.Color = Style.Colors.BkGnd;
  Canvas.FillRect(past);
  if (!Style.Colors.Grid) return;
  Canvas.Pen.Color = Style.Colors.GridLines;
  PaintLevelLines(Canvas, past.Right, Geometry.Height);
  Canvas.Pen.Style = psSolid;
}
