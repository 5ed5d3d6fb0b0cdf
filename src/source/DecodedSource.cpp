/*
 * Hands out ranges of codes from decoded blocks. Both visits run Walk, which checks the width and
 * the range, then gets each block the range touches from Block and passes its codes on in copied
 * pieces. Block answers from the cache or has a derived class's DecodeBlock fill a new block.
 * FLock guards the cache and its counters but is not held while a block is decoded or visited, so
 * threads can decode at the same time.
 */
#include "DecodedSource.h"

#include <algorithm>
#include <cstring>

#include "platform/Errors.h"

// A derived class overrides the overload of its channels' width; one left as it is here raises the
// width error.
void TDecodedSource::DecodeBlock(int ch, uint64_t, std::span<uint8_t>) const {
  RaiseWrongCodeWidth(ch, Format(ch).Bits, 8);
}

void TDecodedSource::DecodeBlock(int ch, uint64_t, std::span<uint16_t>) const {
  RaiseWrongCodeWidth(ch, Format(ch).Bits, 16);
}

std::shared_ptr<const TDecodedSource::TBlock> TDecodedSource::Block(int ch, uint64_t k, int bits) const {
  const TKey key{ch, k};
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (auto it = FAt.find(key); it != FAt.end()) {
      // Splicing moves the list node without invalidating iterators, so the one in FAt stays good.
      FUse.splice(FUse.begin(), FUse, it->second);
      return it->second->second;
    }
  }
  const uint64_t per = std::max<uint64_t>(BlockSamples(ch), 1);
  const uint64_t first = k * per;
  // Needs first below Held, or the subtraction wraps; Walk checks its range beforehand. With 1000
  // samples per block and 2500 held, block 2 starts at 2000 and gets 500.
  const uint64_t n = std::min(per, Held(ch) - first);
  auto block = std::make_shared<TBlock>();
  const size_t width = bits > 8 ? 2 : 1;
  block->Bytes.resize(size_t(n) * width);
  if (bits > 8) {
    std::vector<uint16_t> codes(static_cast<size_t>(n));
    DecodeBlock(ch, k, std::span<uint16_t>(codes));
    std::memcpy(block->Bytes.data(), codes.data(), block->Bytes.size());
  } else {
    DecodeBlock(ch, k, std::span<uint8_t>(block->Bytes));
  }
  std::lock_guard<std::mutex> hold(FLock);
  ++FDecodings;
  const size_t size = block->Bytes.size();
  if (size > FCap) return block;                                            // for this visit alone
  // The lock was free during decoding, so the block may be in by now; adding it again would count
  // its bytes twice.
  if (auto it = FAt.find(key); it != FAt.end()) return it->second->second;  // another thread was quicker
  while (FHeld + size > FCap && !FUse.empty()) {
    FHeld -= FUse.back().second->Bytes.size();
    FAt.erase(FUse.back().first);
    FUse.pop_back();
  }
  FUse.emplace_front(key, block);
  FAt[key] = FUse.begin();
  FHeld += size;
  FMostHeld = std::max(FMostHeld, FHeld);
  return block;
}

template <class T>
void TDecodedSource::Walk(int ch, uint64_t first, uint64_t count, TSpanVisit<T> visit) const {
  const int bits = Format(ch).Bits;
  if (bits != int(sizeof(T)) * 8) RaiseWrongCodeWidth(ch, bits, int(sizeof(T)) * 8);
  if (count == 0) return;
  const uint64_t held = Held(ch);
  // Testing first > held beforehand keeps held - first from wrapping. With 100 held, 20 samples
  // from 90 report sample 100 missing, and any from 120 report 120.
  if (first > held || count > held - first) RaiseMissing(ch, std::max(held, first));
  const uint64_t per = std::max<uint64_t>(BlockSamples(ch), 1);
  constexpr uint32_t kPiece = 4096;  // codes per span, copied out of the cache
  alignas(16) T store[16 / sizeof(T) + kPiece];
  T* const buf = store + 16 / sizeof(T);
  for (uint64_t at = first; at < first + count;) {
    const uint64_t k = at / per;
    // The shared pointer keeps the block alive if another thread evicts it during the visit.
    const std::shared_ptr<const TBlock> block = Block(ch, k, bits);
    const uint64_t blockEnd = std::min((k + 1) * per, first + count);
    while (at < blockEnd) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kPiece, blockEnd - at));
      std::memcpy(buf, block->Bytes.data() + (at - k * per) * sizeof(T), n * sizeof(T));
      if (!visit(std::span<const T>(buf, n), at)) return;
      // Saved before the next copy overwrites buf, so the next span finds its preceding code at
      // data()[-1], across blocks too.
      buf[-1] = buf[n - 1];
      at += n;
    }
  }
}

void TDecodedSource::Visit8(int ch, uint64_t first, uint64_t count, TSpanVisit<uint8_t> visit) const {
  Walk<uint8_t>(ch, first, count, visit);
}

void TDecodedSource::Visit16(int ch, uint64_t first, uint64_t count, TSpanVisit<uint16_t> visit) const {
  Walk<uint16_t>(ch, first, count, visit);
}

size_t TDecodedSource::CachedBytes() const {
  std::lock_guard<std::mutex> hold(FLock);
  return FHeld;
}

size_t TDecodedSource::MostCachedBytes() const {
  std::lock_guard<std::mutex> hold(FLock);
  return FMostHeld;
}

uint64_t TDecodedSource::Decodings() const {
  std::lock_guard<std::mutex> hold(FLock);
  return FDecodings;
}
