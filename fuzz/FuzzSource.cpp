// libFuzzer target: the sources of samples. Each input is a file and the layout it is read at, taken
// from its first bytes; its last byte picks the part (the replay programs run both):
// - mapped: 8- or 16-bit codes, signed or not, either byte order, at an offset and a stride (0 to
//   15 bytes) of the input's bytes, over ranges the input gives, each range's codes compared with
//   the plain rule;
// - decoded: the input read as a delta-coded recording (testkit) of one to four channels with
//   blocks and a cache as the input says, its visits compared with the plain decoding and the
//   cache with its cap.
// A range the file does not hold must raise one of our errors; a wrong code aborts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Errors.h"
#include "source/MappedSource.h"
#include "testkit/DeltaRecording.h"

namespace {

// The input's bytes from `at` as a little-endian number of n bytes; zeros past its end.
uint64_t Take(const uint8_t* data, size_t size, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i)
    if (at + size_t(i) < size) v |= uint64_t(data[at + size_t(i)]) << (8 * i);
  return v;
}

// Four ranges from bytes 4..19: each a first sample and a count, reaching somewhat beyond Held.
template <class F>
void Ranges(const uint8_t* data, size_t size, uint64_t held, F&& each) {
  for (int k = 0; k < 4; ++k) {
    const uint64_t room = held == UINT64_MAX ? 1u << 20 : held + 8;
    const uint64_t first = Take(data, size, 4 + size_t(k) * 4, 2) % room;
    const uint64_t count = Take(data, size, 6 + size_t(k) * 4, 2) % (room + 1);
    each(k == 3 && held == UINT64_MAX ? first + (uint64_t(1) << 33) : first, count);
  }
}

void RunMapped(const QString& path, const uint8_t* data, size_t size) {
  const uint8_t kind = uint8_t(Take(data, size, 0, 1));
  TMappedLayout layout;
  layout.Format = {uint8_t(kind & 1 ? 16 : 8), bool(kind & 2), bool(kind & 4)};
  layout.Offset = Take(data, size, 1, 1) % 64;
  layout.Stride = Take(data, size, 2, 1) % 16;
  try {
    const TFileMappedSource source(path, {layout});
    const uint64_t held = source.Held(1);
    Ranges(data, size, held, [&](uint64_t first, uint64_t count) {
      uint64_t next = first;
      auto check = [&](auto codes, uint64_t at) {
        if (at != next) std::abort();
        for (size_t i = 0; i < codes.size(); ++i) {
          const uint8_t* p = data + layout.Offset + (at + i) * layout.Stride;
          uint16_t plain = layout.Format.Bits == 8   ? p[0]
                           : layout.Format.BigEndian ? uint16_t(p[0] << 8 | p[1])
                                                     : uint16_t(p[1] << 8 | p[0]);
          if (layout.Format.Signed) plain ^= layout.Format.Bits == 8 ? 0x80 : 0x8000;
          if (codes[i] != plain) std::abort();
        }
        next += codes.size();
      };
      try {
        if (layout.Format.Bits == 8)
          Visit<uint8_t>(source, 1, first, count, check);
        else
          Visit<uint16_t>(source, 1, first, count, check);
        if (next != first + count) std::abort();
      } catch (const Exception&) {
        if (count > 0 && first + count <= held) std::abort();  // the file holds them
      }
    });
  } catch (const Exception&) {
    // An empty input cannot be mapped.
  }
}

void RunDecoded(const QString& path, const uint8_t* data, size_t size) {
  TDeltaSetup setup;
  setup.Channels = 1 + int(Take(data, size, 0, 1) % 4);
  setup.BlockSamples = 1 + uint32_t(Take(data, size, 1, 1) % 200);
  setup.CacheBytes = size_t(Take(data, size, 2, 1)) * 4;
  setup.Samples = uint32_t(size / size_t(setup.Channels));
  try {
    const TDeltaRecording recording(path, setup);
    const TSampleSource& source = recording.Source();
    for (int ch = 1; ch <= setup.Channels; ++ch) {
      const uint64_t held = source.Held(ch);
      const uint64_t start = TDeltaRecording::kHeader + uint64_t(ch - 1) * setup.Samples;
      Ranges(data, size, held, [&](uint64_t first, uint64_t count) {
        uint64_t next = first;
        try {
          Visit<uint8_t>(source, ch, first, count, [&](std::span<const uint8_t> codes, uint64_t at) {
            if (at != next) std::abort();
            for (size_t i = 0; i < codes.size(); ++i) {
              const uint64_t j = at + i, block = j - j % setup.BlockSamples;
              uint8_t plain = 0;
              for (uint64_t q = block; q <= j; ++q) plain = uint8_t(plain + data[start + q]);
              if (codes[i] != plain) std::abort();
            }
            next += codes.size();
          });
          if (next != first + count) std::abort();
        } catch (const Exception&) {
          if (count > 0 && first + count <= held) std::abort();
        }
      });
    }
    if (recording.Decoded().MostCachedBytes() > setup.CacheBytes) std::abort();
  } catch (const Exception&) {
    // An empty input cannot be mapped.
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  const uint8_t last = size ? data[size - 1] : 0;
  if (last & 1 || kEveryFuzzPart) RunMapped(path, data, size);
  if (!(last & 1) || kEveryFuzzPart) RunDecoded(path, data, size);
  return 0;
}
