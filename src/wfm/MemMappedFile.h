#pragma once
// A whole file mapped read-only, read by typed little-endian loads at byte offsets. Nothing is
// copied and nothing is cached: every read takes its bytes from the mapping at the moment of the
// call. A read whose bytes do not all lie in the file raises an error and touches nothing outside
// the mapping; so does a read after another program truncated the file (see MappedRegion.h).
#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "GenericFile.h"
#include "platform/Checked.h"
#include "platform/MappedRegion.h"

// A truth value read from one byte that keeps the byte: any non-zero byte is true, and Ord() gives
// the number the file holds (a flag byte of 2 is true and counts 2). The conversion is explicit so
// that arithmetic on flags cannot silently collapse them to 0 and 1.
class TByteBool {
 public:
  constexpr TByteBool() = default;
  constexpr explicit TByteBool(uint8_t v) : FValue(v) {}
  constexpr explicit operator bool() const { return FValue != 0; }
  constexpr uint8_t Ord() const { return FValue; }
  friend constexpr bool operator==(TByteBool, TByteBool) = default;

 private:
  uint8_t FValue = 0;
};

class TMemoryMappedFile : public TGenericFile {
 public:
  TMemoryMappedFile() = default;
  ~TMemoryMappedFile() override;

  void Open(const QString& AFileName) override;
  void Close() override;

  uint32_t Size() const { return static_cast<uint32_t>(FRegion.Length()); }
  // Raises the error of a read from a file another program shortened when the file is no longer as
  // long as when it was opened, or a read met a page it lost: an export asks before it keeps its
  // result, since a cut within the last page reads zeros without any fault.
  void CheckUnchanged() const;
  // Whether the file is no longer as long as when it was opened.
  bool LengthChanged() const;

  TByteBool GetAsBoolean(uint32_t Offset) const { return TByteBool(Read<uint8_t>(Offset)); }
  uint8_t GetAsByte(uint32_t Offset) const { return Read<uint8_t>(Offset); }
  int16_t GetAsSmallint(uint32_t Offset) const { return Read<int16_t>(Offset); }
  uint16_t GetAsWord(uint32_t Offset) const { return Read<uint16_t>(Offset); }
  uint32_t GetAsCardinal(uint32_t Offset) const { return Read<uint32_t>(Offset); }
  float GetAsSingle(uint32_t Offset) const { return Read<float>(Offset); }
  int64_t GetAsInt64(uint32_t Offset) const { return Read<int64_t>(Offset); }
  uint64_t GetAsUINT64(uint32_t Offset) const { return Read<uint64_t>(Offset); }

  // Hands the Count bytes from Offset on to scan(const uint8_t* bytes, uint32_t Count) where they
  // lie in the mapping, then checks them as a read does: for scans of many bytes, which would
  // otherwise pay the checks per load. Bytes not all in the file raise the read-past-end error
  // before scan runs. scan must not keep the pointer.
  template <class F>
  void ScanBytes(uint32_t Offset, uint32_t Count, F&& scan) const {
    uint32_t end;
    if (__builtin_add_overflow(Offset, Count, &end)) [[unlikely]]
      RaiseIntOverflow();
    if (end > FRegion.Length()) [[unlikely]]
      RaiseReadBeyondEnd(Offset, Count);
    scan(static_cast<const uint8_t*>(FRegion.Base() + Offset), Count);
    CheckIntact();
  }

 protected:
  // The typed read without its damage check: bounds-checked, and the load really happens here, even
  // when the caller drops the value (the empty statement takes the loaded register). A caller that
  // makes several loads for one answer checks them all at once with CheckIntact() after the last.
  // With KnownInside the caller has already checked that the bytes lie in the file.
  template <class T, bool KnownInside = false>
  [[gnu::always_inline]] T Load(uint32_t Offset) const {
    if constexpr (!KnownInside) {
      // The sum is formed in 32 bits: beyond that it is an overflow, as the offsets are 32-bit.
      uint32_t end;
      if (__builtin_add_overflow(Offset, uint32_t(sizeof(T)), &end)) [[unlikely]]
        RaiseIntOverflow();
      if (end > FRegion.Length()) [[unlikely]]
        RaiseReadBeyondEnd(Offset, sizeof(T));
    }
    using TBits = std::conditional_t<
        sizeof(T) == 1, uint8_t,
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    static_assert(sizeof(TBits) == sizeof(T));
    TBits bits;
    std::memcpy(&bits, FRegion.Base() + Offset, sizeof bits);  // little-endian host, any alignment
    asm volatile("" : "+r"(bits));
    return std::bit_cast<T>(bits);
  }
  // Raises EReadError when a load since the mapping was made met a page the file no longer has. A
  // SIGBUS during a load is what sets the mark, so the mark is read only after the loads: the
  // memory clobber keeps the compiler from moving any load below it or the mark above it.
  [[gnu::always_inline]] void CheckIntact() const {
    asm volatile("" : : : "memory");
    if (FRegion.Damaged()) [[unlikely]]
      RaiseFileChanged();
  }
  // Integer overflow of an offset sum, reported after the loads made before it were checked, so a
  // fused sequence of loads raises the same error as the same reads made one by one.
  [[noreturn]] void RaiseIntOverflow() const;

 private:
  friend class TReaderSource;  // reads through the same mapping, with the same errors
  template <class T>
  T Read(uint32_t Offset) const {
    const T v = Load<T>(Offset);
    CheckIntact();
    return v;
  }
  // Both first report a damaged mapping, for the same reason as RaiseIntOverflow.
  [[noreturn]] void RaiseReadBeyondEnd(uint32_t Offset, uint32_t Width) const;
  [[noreturn]] void RaiseFileChanged() const;

  TMappedRegion FRegion;
  QString FMappedName;  // kept for error messages after Close empties FileName
};
