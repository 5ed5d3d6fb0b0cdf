#pragma once
// Codes that lie in the file's mapping: sample j of a channel at Offset + j * Stride bytes, one or two
// bytes wide, in either byte order, signed or not. A channel stored alone, unsigned and in the host's
// order is handed straight from the mapping; any other is gathered in pieces on the stack (and turned
// unsigned and into the host's order there). The folds that reduce interleaved 8-bit channels in
// place ask for the layout (Layout, ScanBytes) instead of the codes.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "SampleSource.h"
#include "platform/MappedRegion.h"

// Where a channel's codes lie and how they are stored. Stride is in bytes; 0 puts every sample at
// Offset (a channel that holds one code however long it is).
struct TMappedLayout {
  uint64_t Offset = 0;
  uint64_t Stride = 1;
  TCodeFormat Format{};
  uint64_t Width() const { return Format.Bits > 8 ? 2 : 1; }
  // Whether the codes can be handed straight from the mapping (8-bit: at any offset).
  bool InPlace8() const { return Format.Bits == 8 && !Format.Signed && Stride == 1; }
  friend bool operator==(const TMappedLayout&, const TMappedLayout&) = default;
};

// The samples of a channel at Layout that a file of Length bytes holds whole.
uint64_t HeldSamples(const TMappedLayout& Layout, uint64_t Length);

// Copies n codes that lie Stride bytes apart from `from` to `to`, reading no byte beyond the last
// code: the gathering of an interleaved 8-bit channel's codes into a piece.
void GatherCodes(const uint8_t* from, uint32_t n, uint32_t Stride, uint8_t* to);
// The same for 16-bit codes: each turned into the host's order and unsigned as Format says.
void GatherCodes16(const uint8_t* from, uint32_t n, uint64_t Stride, TCodeFormat Format, uint16_t* to);

class TMappedSource : public TSampleSource {
 public:
  explicit TMappedSource(const TMappedRegion& Region) : FRegion(Region) {}

  // Where channel Ch's codes lie. A reader answers from its header at the moment of the call, with
  // the errors a read of the header raises.
  virtual TMappedLayout Layout(int Ch) const = 0;

  TCodeFormat Format(int Ch) const override { return Layout(Ch).Format; }
  uint64_t Held(int Ch) const override { return HeldSamples(Layout(Ch), FRegion.Length()); }
  bool Changed() const override { return FRegion.Damaged() || LengthChanged(); }
  void Visit8(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint8_t> Visit) const override;
  void Visit16(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint16_t> Visit) const override;
  const TMappedSource* Mapped() const override { return this; }

  // The mapping's length in bytes.
  uint64_t Length() const { return FRegion.Length(); }
  // Raises the reader's error for channel Ch's samples from First on when the file does not hold
  // the Count samples from there.
  void RequireHeld(int Ch, const TMappedLayout& Layout, uint64_t First, uint64_t Count) const {
    const uint64_t held = HeldSamples(Layout, FRegion.Length());
    if (Count > 0 && (First > held || Count > held - First)) RaiseMissing(Ch, std::max(held, First));
  }

  // Hands the Count bytes from Offset on to scan(const uint8_t* bytes, uint64_t Count) where they lie
  // in the mapping, then checks that no read met a lost page: for the folds that read interleaved
  // channels in place. Bytes not all in the file raise the read-past-end error before scan runs.
  // scan must not keep the pointer.
  template <class F>
  void ScanBytes(uint64_t Offset, uint64_t Count, F&& scan) const {
    if (Offset > FRegion.Length() || Count > FRegion.Length() - Offset) [[unlikely]]
      RaiseBeyondEnd(Offset, Count);
    scan(FRegion.Base() + Offset, Count);
    CheckIntact();
  }
  // The byte at Offset, checked as ScanBytes checks: for single codes of channels read in place.
  uint8_t ByteAt(uint64_t Offset) const {
    if (Offset >= FRegion.Length()) [[unlikely]]
      RaiseBeyondEnd(Offset, 1);
    uint8_t b = FRegion.Base()[Offset];
    asm volatile("" : "+r"(b));
    CheckIntact();
    return b;
  }
  // Raises the changed file's error when a read since the mapping was made met a lost page.
  [[gnu::always_inline]] void CheckIntact() const {
    asm volatile("" : : : "memory");
    if (FRegion.Damaged()) [[unlikely]]
      RaiseChanged();
  }

 protected:
  // The reader's own errors: for sample j of channel Ch the file does not hold, for bytes beyond
  // the end, for a file changed underneath. By default the source's own texts.
  [[noreturn]] virtual void RaiseMissing(int Ch, uint64_t j) const;
  [[noreturn]] virtual void RaiseBeyondEnd(uint64_t Offset, uint64_t Count) const;
  [[noreturn]] virtual void RaiseChanged() const;
  // Whether the file's length is no longer the mapping's.
  virtual bool LengthChanged() const { return false; }

  const TMappedRegion& Region() const { return FRegion; }

 private:
  const TMappedRegion& FRegion;
};

// A mapped source of fixed layouts over a file it maps itself: for tests, fuzz targets and tools.
class TFileMappedSource final : public TMappedSource {
 public:
  // Maps Path (raises EFOpenError when it cannot) and reads channel k + 1 at Layouts[k].
  TFileMappedSource(const QString& Path, std::vector<TMappedLayout> Layouts);
  ~TFileMappedSource() override;
  TFileMappedSource(const TFileMappedSource&) = delete;
  TFileMappedSource& operator=(const TFileMappedSource&) = delete;

  TMappedLayout Layout(int Ch) const override;

 protected:
  bool LengthChanged() const override;

 private:
  TMappedRegion FOwnRegion;
  int FFile = -1;
  std::vector<TMappedLayout> FLayouts;
};
