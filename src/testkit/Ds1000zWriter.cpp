/*
 * Builds a DS1000Z recording in a zero-filled buffer: header fields go to fixed offsets, then each
 * enabled channel's codes go to its own lane. The lane count sets the data length, the lane order
 * and the stride, so it is worked out first. With no channel enabled, the header is followed by
 * 512 zero bytes.
 */
#include "Ds1000zWriter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSetupOffset = 304, kSetupSize = 2013, kHorizontalSize = 896;
constexpr uint32_t kDataStart = kSetupOffset + kSetupSize + kHorizontalSize;  // 3213
constexpr uint32_t kTail = 512;

// Copies bytes because fields may be unaligned: the horizontal block starts at the odd offset
// 2317. Values keep the host's byte order.
template <class T>
void Put(QByteArray& b, uint32_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

}  // namespace

// Three channels take four lanes; no channel gives 0, which callers must not divide by.
uint32_t Ds1000zLanes(const TDs1000zFields& fields) {
  int n = 0;
  for (const auto& c : fields.ch) n += c.enabled;
  return n == 3 ? 4u : static_cast<uint32_t>(n);
}

QByteArray BuildDs1000z(const TDs1000zFields& f, const std::array<std::vector<uint8_t>, 4>& codes,
                        uint32_t depth) {
  const uint32_t lanes = Ds1000zLanes(f);
  const uint64_t dataLength = lanes == 0 ? kTail : uint64_t(lanes) * depth + kTail;
  QByteArray b(static_cast<qsizetype>(kDataStart + dataLength), '\0');
  const uint8_t magic[] = {0x01, 0xFF, 0xFF, 0xFF, 0xA5, 0xA5, 0x38, 0x00};
  std::memcpy(b.data(), magic, sizeof magic);
  // Shorter names are padded with zeros; one of 20 characters or more fills the field without a
  // terminator.
  std::strncpy(b.data() + 0x08, f.model, 20);
  Put<uint32_t>(b, 0x54, 0x100100D8);
  Put<uint64_t>(b, 0x40, f.timeScalePicoseconds);
  Put<int64_t>(b, 0x48, f.timeOffsetPicoseconds);
  uint8_t mask = 0;
  for (int i = 0; i < 4; ++i) mask |= f.ch[i].enabled ? uint8_t(1u << i) : 0;
  b[0x58] = char(mask);
  for (uint32_t at = 0x5C; at < 0x6C; at += 4) Put<uint32_t>(b, at, kDataStart);
  Put<uint32_t>(b, 0x74, static_cast<uint32_t>(dataLength));
  Put<float>(b, 0x78, f.sampleRateGs);
  for (int i = 0; i < 4; ++i) {
    const uint32_t r = 0x7C + 28 * uint32_t(i);
    const TDs1000zChannelFields& c = f.ch[i];
    b[r] = char(c.enabled);
    b[r + 2] = 1;
    b[r + 4] = char(c.probe);
    Put<float>(b, r + 8, c.scaleVolts);
    Put<float>(b, r + 12, c.posVolts);
    b[r + 16] = char(c.inverted);
    b[r + 17] = 2;
  }
  Put<uint32_t>(b, 0xF8, kSetupSize);
  Put<uint32_t>(b, 0xFC, kSetupOffset);
  Put<uint32_t>(b, 0x100, kHorizontalSize);
  Put<uint32_t>(b, 0x104, kSetupOffset + kSetupSize);
  Put<uint32_t>(b, 0x108, f.recordStartMark);
  b[kSetupOffset + 0x3AC] = char(f.triggerKind);
  // Channels are stored from zero, so 2 becomes 1, and a number outside 1 to 4 becomes 4.
  b[kSetupOffset + 0x3AD] = char(f.triggerChannel >= 1 && f.triggerChannel <= 4 ? f.triggerChannel - 1 : 4);
  Put<int64_t>(b, kSetupOffset + 0x3D4, f.triggerLevelNv);
  Put<uint32_t>(b, kSetupOffset + kSetupSize + 0x130, f.periodPicoseconds);
  const int64_t lead = int64_t(f.recordStartMark) + 13;
  if (lanes == 0) return b;

  // Lane of each channel: four lanes from channel 4 down; fewer, the recorded channels from the
  // highest down.
  std::array<int, 4> laneOf{-1, -1, -1, -1};
  int next = 0;
  for (int i = 3; i >= 0; --i) {
    if (lanes == 4)
      laneOf[i] = 3 - i;
    else if (f.ch[i].enabled)
      laneOf[i] = next++;
  }
  // Each lane also gets its share of the tail. Two lanes at depth 1000 give 2512 / 2 = 1256 codes:
  // with the default mark 26 before the shown samples, 1000 shown and 230 after.
  const uint32_t perLane = static_cast<uint32_t>((dataLength) / lanes);
  char* data = b.data() + kDataStart;
  for (int i = 0; i < 4; ++i) {
    // With three channels on, the disabled one has a lane too; skipping it leaves that lane zero.
    if (laneOf[i] < 0 || !f.ch[i].enabled) continue;
    const std::vector<uint8_t>& c = codes[i];
    auto shown = [&](int64_t j) -> uint8_t { return j < int64_t(c.size()) ? c[size_t(j)] : 116; };
    auto code = [&](int64_t j) -> uint8_t {
      // At depth 0 the clamp's upper bound would be -1, below its lower bound, which std::clamp
      // does not allow.
      if (depth == 0) return 116;
      return shown(std::clamp<int64_t>(j, 0, int64_t(depth) - 1));
    };
    for (uint32_t s = 0; s < perLane; ++s)
      data[uint64_t(s) * lanes + uint32_t(laneOf[i])] = char(code(int64_t(s) - lead));
  }
  return b;
}
