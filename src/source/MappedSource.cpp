#include "MappedSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <QFile>

#include "platform/Checked.h"
#include "platform/Errors.h"

uint64_t HeldSamples(const TMappedLayout& l, uint64_t length) {
  const uint64_t width = l.Width();
  if (length < width || l.Offset > length - width) return 0;
  if (l.Stride == 0) return std::numeric_limits<uint64_t>::max();
  return (length - width - l.Offset) / l.Stride + 1;
}

void GatherCodes(const uint8_t* from, uint32_t n, uint32_t stride, uint8_t* to) {
  uint32_t k = 0;
#ifdef __SSE2__
  // Sixteen codes at a time from two or four lanes, while the sixteen codes' bytes end within the
  // last code's: each code is cut out of its 16- or 32-bit group and the groups are packed down to
  // bytes (a code is below 256, so the saturating packs keep it as it is).
  auto load = [&](uint32_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)); };
  const uint64_t bytes = uint64_t(n - (n > 0)) * stride + 1;
  if (stride == 4) {
    const __m128i mask = _mm_set1_epi32(0xFF);
    for (; uint64_t(k) * 4 + 64 <= bytes; k += 16) {
      const uint32_t at = k * 4;
      const __m128i lo = _mm_packs_epi32(_mm_and_si128(load(at), mask), _mm_and_si128(load(at + 16), mask));
      const __m128i hi =
          _mm_packs_epi32(_mm_and_si128(load(at + 32), mask), _mm_and_si128(load(at + 48), mask));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_packus_epi16(lo, hi));
    }
  } else if (stride == 2) {
    const __m128i mask = _mm_set1_epi16(0xFF);
    for (; uint64_t(k) * 2 + 32 <= bytes; k += 16) {
      const uint32_t at = k * 2;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_packus_epi16(_mm_and_si128(load(at), mask), _mm_and_si128(load(at + 16), mask)));
    }
  }
#endif
  for (; k < n; ++k) to[k] = from[uint64_t(k) * stride];
}

void GatherCodes16(const uint8_t* from, uint32_t n, uint64_t stride, TCodeFormat f, uint16_t* to) {
  const uint16_t flip = f.Signed ? 0x8000 : 0;
  const int hi = f.BigEndian ? 0 : 1;
  uint32_t k = 0;
#ifdef __SSE2__
  // Eight codes at a time from one, two or four lanes of 16-bit words, while the loads end within
  // the last code's bytes. Each code is cut out of its 32- or 64-bit group and the groups are packed
  // down to words (biased by 32,768 so that the signed saturating pack keeps every value), then put
  // into the host's order and made unsigned as the format says.
  auto load = [&](uint64_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)); };
  const uint64_t bytes = n == 0 ? 0 : uint64_t(n - 1) * stride + 2;
  const __m128i low16 = _mm_set1_epi32(0xFFFF), bias = _mm_set1_epi32(0x8000);
  auto swap = [](__m128i w) { return _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8)); };
  // Eight 32-bit groups whose low words are the codes' bytes, as eight codes: the packed words are
  // the bytes read as little-endian words with the top bit flipped (the bias), which a byte swap
  // moves to bit 7; that flip is taken back, then the format's own.
  const __m128i unbias = _mm_set1_epi16(static_cast<int16_t>((f.BigEndian ? 0x0080 : 0x8000) ^ flip));
  auto store = [&](__m128i a, __m128i b) {
    a = _mm_sub_epi32(_mm_and_si128(a, low16), bias);
    b = _mm_sub_epi32(_mm_and_si128(b, low16), bias);
    __m128i w = _mm_packs_epi32(a, b);
    if (f.BigEndian) w = swap(w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_xor_si128(w, unbias));
  };
  if (stride == 2) {
    for (; uint64_t(k) * 2 + 16 <= bytes; k += 8) {
      __m128i w = load(uint64_t(k) * 2);
      if (f.BigEndian) w = swap(w);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_xor_si128(w, _mm_set1_epi16(static_cast<int16_t>(flip))));
    }
  } else if (stride == 4) {
    for (; uint64_t(k) * 4 + 32 <= bytes; k += 8) {
      const uint64_t at = uint64_t(k) * 4;
      store(load(at), load(at + 16));
    }
  } else if (stride == 8) {
    // Two rows a load: the first dword of each 64-bit group moved to the load's low half.
    for (; uint64_t(k) * 8 + 64 <= bytes; k += 8) {
      const uint64_t at = uint64_t(k) * 8;
      auto firsts = [&](uint64_t a) {
        return _mm_unpacklo_epi64(_mm_shuffle_epi32(load(a), _MM_SHUFFLE(3, 1, 2, 0)),
                                  _mm_shuffle_epi32(load(a + 16), _MM_SHUFFLE(3, 1, 2, 0)));
      };
      store(firsts(at), firsts(at + 32));
    }
  }
#endif
  for (; k < n; ++k) {
    const uint8_t* c = from + uint64_t(k) * stride;
    to[k] = static_cast<uint16_t>((c[hi] << 8 | c[1 - hi]) ^ flip);
  }
}

namespace {
constexpr uint32_t kPiece = 4096;  // codes per gathered span: on the stack, in the first-level cache
}  // namespace

void TMappedSource::Visit8(int ch, uint64_t first, uint64_t count, TSpanVisit<uint8_t> visit) const {
  const TMappedLayout l = Layout(ch);
  if (l.Format.Bits != 8) RaiseWrongCodeWidth(ch, l.Format.Bits, 8);
  if (count == 0) return;
  RequireHeld(ch, l, first, count);
  // Every sample visited lies in the file (checked above), so its byte is within the mapping.
  const uint8_t* p = FRegion.Base() + l.Offset + first * l.Stride;
  if (l.InPlace8()) {
    visit(std::span<const uint8_t>(p, count), first);
    CheckIntact();
    return;
  }
  alignas(16) uint8_t store[16 + kPiece];  // store[15]: the last code of the previous piece
  uint8_t* const buf = store + 16;
  for (uint64_t done = 0; done < count;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kPiece, count - done));
    const uint8_t* from = p + done * l.Stride;
    if (l.Stride <= std::numeric_limits<uint32_t>::max())
      GatherCodes(from, n, static_cast<uint32_t>(l.Stride), buf);
    else
      for (uint32_t k = 0; k < n; ++k) buf[k] = from[uint64_t(k) * l.Stride];
    if (l.Format.Signed)
      for (uint32_t k = 0; k < n; ++k) buf[k] ^= 0x80;
    if (!visit(std::span<const uint8_t>(buf, n), first + done)) break;
    store[15] = buf[n - 1];
    done += n;
  }
  CheckIntact();
}

void TMappedSource::Visit16(int ch, uint64_t first, uint64_t count, TSpanVisit<uint16_t> visit) const {
  const TMappedLayout l = Layout(ch);
  if (l.Format.Bits != 16) RaiseWrongCodeWidth(ch, l.Format.Bits, 16);
  if (count == 0) return;
  RequireHeld(ch, l, first, count);
  const uint8_t* p = FRegion.Base() + l.Offset + first * l.Stride;
  const bool native = !l.Format.Signed && !l.Format.BigEndian && l.Stride == 2;
  if (native && reinterpret_cast<uintptr_t>(p) % alignof(uint16_t) == 0) {
    visit(std::span<const uint16_t>(reinterpret_cast<const uint16_t*>(p), count), first);
    CheckIntact();
    return;
  }
  alignas(16) uint16_t store[8 + kPiece];  // store[7]: the last code of the previous piece
  uint16_t* const buf = store + 8;
  for (uint64_t done = 0; done < count;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kPiece, count - done));
    GatherCodes16(p + done * l.Stride, n, l.Stride, l.Format, buf);
    if (!visit(std::span<const uint16_t>(buf, n), first + done)) break;
    store[7] = buf[n - 1];
    done += n;
  }
  CheckIntact();
}

void TMappedSource::RaiseMissing(int ch, uint64_t j) const {
  CheckIntact();
  RaiseSamplesMissing(ch, j);
}

void TMappedSource::RaiseBeyondEnd(uint64_t offset, uint64_t count) const {
  CheckIntact();
  throw EReadError(
      QStringLiteral("Read beyond the end of the mapped file: %1 bytes at offset %2, file size %3.")
          .arg(count)
          .arg(offset)
          .arg(FRegion.Length()));
}

void TMappedSource::RaiseChanged() const {
  throw EReadError(
      QStringLiteral("The file can no longer be read: it was shortened or became unreadable while open."));
}

TFileMappedSource::TFileMappedSource(const QString& path, std::vector<TMappedLayout> layouts)
    : TMappedSource(FOwnRegion), FLayouts(std::move(layouts)) {
  FFile = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (FFile < 0) throw EFOpenError(path, SysErrorMessage(errno));
  struct stat st = {};
  if (fstat(FFile, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(FFile);
    throw EFOpenError(path, QStringLiteral("Not a regular file."));
  }
  try {
    FOwnRegion.Map(FFile, static_cast<size_t>(st.st_size), path);
  } catch (...) {
    ::close(FFile);
    throw;
  }
}

TFileMappedSource::~TFileMappedSource() {
  FOwnRegion.Unmap();
  ::close(FFile);
}

TMappedLayout TFileMappedSource::Layout(int ch) const {
  if (ch < 1 || size_t(ch) > FLayouts.size()) RaiseRangeError();
  return FLayouts[size_t(ch - 1)];
}

bool TFileMappedSource::LengthChanged() const {
  struct stat st = {};
  return fstat(FFile, &st) != 0 || static_cast<uint64_t>(st.st_size) != Length();
}
