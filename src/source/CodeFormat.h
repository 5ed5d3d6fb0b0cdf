#pragma once
// How a channel's codes are stored. Whatever the storage, every reader of codes above the source
// gets them unsigned in the host's order (uint8_t or uint16_t): a signed code is handed over in
// offset binary (its top bit flipped), so -128..127 become 0..255 and keep their order.
#include <bit>
#include <cstdint>

struct TCodeFormat {
  uint8_t Bits = 8;  // 8 or 16
  bool Signed = false;
  bool BigEndian = false;  // of 16-bit codes
  // Whether codes stored so are already what is handed over: unsigned, in the host's order, so that
  // they can be read where they lie.
  constexpr bool Native() const {
    return !Signed && (Bits == 8 || BigEndian == (std::endian::native == std::endian::big));
  }
  friend bool operator==(const TCodeFormat&, const TCodeFormat&) = default;
};
