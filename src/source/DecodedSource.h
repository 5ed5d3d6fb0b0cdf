#pragma once
// Codes that are not stored plainly: each channel's samples fall into blocks of a fixed number of
// samples (the last may be shorter), and a block is decoded when a visit first needs it, into a cache
// of a fixed number of bytes from which the least recently used blocks make way. The cache never
// holds more than its cap; a block larger than the cap is decoded for its visit alone.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "SampleSource.h"

class TDecodedSource : public TSampleSource {
 public:
  explicit TDecodedSource(size_t CacheBytes) : FCap(CacheBytes) {}

  void Visit8(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint8_t> Visit) const override;
  void Visit16(int Ch, uint64_t First, uint64_t Count, TSpanVisit<uint16_t> Visit) const override;

  // The bytes of decoded blocks the cache holds now, and the most it ever held.
  size_t CachedBytes() const;
  size_t MostCachedBytes() const;
  size_t CacheCap() const { return FCap; }
  // The blocks decoded so far (each decoding counts, a block decoded again after it made way too).
  uint64_t Decodings() const;

 protected:
  // Samples per block of channel Ch (at least 1).
  virtual uint64_t BlockSamples(int Ch) const = 0;
  // Decodes block k of channel Ch into Codes (its samples, the last block's fewer): unsigned, in
  // the host's order. A block the file does not hold whole raises the reader's error.
  virtual void DecodeBlock(int Ch, uint64_t k, std::span<uint8_t> Codes) const;
  virtual void DecodeBlock(int Ch, uint64_t k, std::span<uint16_t> Codes) const;
  // The error for sample j of channel Ch the file does not hold.
  [[noreturn]] virtual void RaiseMissing(int Ch, uint64_t j) const { RaiseSamplesMissing(Ch, j); }

 private:
  struct TBlock {
    std::vector<uint8_t> Bytes;  // the codes, of the channel's width
  };
  using TKey = std::pair<int, uint64_t>;
  // Block k of channel Ch, decoded now or taken from the cache.
  std::shared_ptr<const TBlock> Block(int Ch, uint64_t k, int Bits) const;
  template <class T>
  void Walk(int Ch, uint64_t First, uint64_t Count, TSpanVisit<T> Visit) const;

  const size_t FCap;
  mutable std::mutex FLock;
  mutable std::list<std::pair<TKey, std::shared_ptr<const TBlock>>> FUse;  // most recent first
  mutable std::map<TKey, decltype(FUse)::iterator> FAt;
  mutable size_t FHeld = 0, FMostHeld = 0;
  mutable uint64_t FDecodings = 0;
};
