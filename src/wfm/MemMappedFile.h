#pragma once
// A whole file mapped read-only, read by typed little-endian loads at byte offsets. Nothing is
// copied and nothing is cached: every read takes its bytes from the mapping at the moment of the
// call. A read whose bytes do not all lie in the file raises an error and touches nothing outside
// the mapping; so does a read after another program truncated the file (see MappedRegion.h).
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "GenericFile.h"
#include "platform/Checked.h"
#include "platform/MappedRegion.h"

class TMemoryMappedFile : public TGenericFile {
 public:
  TMemoryMappedFile() = default;
  ~TMemoryMappedFile() override;

  void Open(const QString& AFileName) override;
  void Close() override;

  uint32_t Size() const { return static_cast<uint32_t>(FRegion.Length()); }

  bool GetAsBoolean(uint32_t Offset) const { return Read<uint8_t>(Offset) != 0; }
  uint8_t GetAsByte(uint32_t Offset) const { return Read<uint8_t>(Offset); }
  int16_t GetAsSmallint(uint32_t Offset) const { return Read<int16_t>(Offset); }
  uint16_t GetAsWord(uint32_t Offset) const { return Read<uint16_t>(Offset); }
  uint32_t GetAsCardinal(uint32_t Offset) const { return Read<uint32_t>(Offset); }
  float GetAsSingle(uint32_t Offset) const { return Read<float>(Offset); }
  int64_t GetAsInt64(uint32_t Offset) const { return Read<int64_t>(Offset); }
  uint64_t GetAsUINT64(uint32_t Offset) const { return Read<uint64_t>(Offset); }

 private:
  template <class T>
  T Read(uint32_t Offset) const {
    // The sum is formed in 32 bits: beyond that it is an overflow, as the offsets are 32-bit.
    const uint32_t end = CheckedAdd<uint32_t>(Offset, sizeof(T));
    if (end > FRegion.Length()) [[unlikely]]
      RaiseReadBeyondEnd(Offset, sizeof(T));
    T v;
    std::memcpy(&v, FRegion.Base() + Offset, sizeof(T));  // little-endian host
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (FRegion.Damaged()) [[unlikely]]
      RaiseFileChanged();
    return v;
  }
  [[noreturn]] void RaiseReadBeyondEnd(uint32_t Offset, uint32_t Width) const;
  [[noreturn]] void RaiseFileChanged() const;

  TMappedRegion FRegion;
  QString FMappedName;  // kept for error messages after Close empties FileName
};
