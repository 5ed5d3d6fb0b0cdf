/*
 * Builds the bytes of .WFM recordings and generates waves to fill them. One BuildWfm overload
 * writes the header and appends the samples untouched; the other first fits each written channel
 * to noDatapoints, then calls it. Original settings left at their marker values repeat the
 * displayed ones.
 */
#include "WfmWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {
// Copying bytes allows unaligned fields, such as the 64-bit ones at 84 and 92.
template <class T>
void Put(QByteArray& b, int offset, T v) {
  std::memcpy(b.data() + offset, &v, sizeof v);
}
void PutChannel(QByteArray& b, int block, const TWfmChannelFields& c) {
  Put<uint32_t>(b, block + 0, c.scaleMicroVolts);
  Put<int16_t>(b, block + 4, c.pos);
  Put<uint16_t>(b, block + 10, c.attenuation);
  Put<uint8_t>(b, block + 12, c.inverted);
  Put<uint8_t>(b, block + 13, c.written);
  Put<uint32_t>(b, block + 16,
                c.scaleOrigMicroVolts < 0 ? c.scaleMicroVolts : uint32_t(c.scaleOrigMicroVolts));
  // INT32_MIN lies outside the int16_t range, so it cannot be mistaken for a real position.
  Put<int16_t>(b, block + 20, c.posOrig == INT32_MIN ? c.pos : int16_t(c.posOrig));
}
}  // namespace

QByteArray BuildWfm(const TWfmFields& f, const std::vector<uint8_t>& samples) {
  QByteArray b(272, '\0');
  Put<uint16_t>(b, 0, f.signature);
  // Written as given and not compared with samples.size(), so a header can announce more samples
  // than follow.
  Put<uint32_t>(b, 28, f.noDatapoints);
  Put<uint8_t>(b, 32, f.activeChannel);
  PutChannel(b, 36, f.ch1);
  PutChannel(b, 60, f.ch2);
  Put<uint64_t>(b, 84, f.timeScalePicoseconds);
  Put<int64_t>(b, 92, f.timeDelayPicoseconds);
  Put<float>(b, 100, f.samplingFrequency);
  Put<uint64_t>(
      b, 104, f.timeScaleOrigPicoseconds < 0 ? f.timeScalePicoseconds : uint64_t(f.timeScaleOrigPicoseconds));
  // A delay may be negative, so only INT64_MIN means unset, whereas any negative time scale does.
  Put<int64_t>(b, 112,
               f.timeDelayOrigPicoseconds == INT64_MIN ? f.timeDelayPicoseconds : f.timeDelayOrigPicoseconds);
  Put<uint8_t>(b, 142, f.triggerMode);
  Put<uint8_t>(b, 144, f.triggerSource);
  b.append(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(samples.size()));
  return b;
}

QByteArray BuildWfm(const TWfmFields& f, const std::vector<uint8_t>& ch1, const std::vector<uint8_t>& ch2) {
  std::vector<uint8_t> all;
  auto add = [&](const std::vector<uint8_t>& src) {
    // With noDatapoints 4, a source of 10, 20 becomes 10, 20, 125, 125.
    for (uint32_t i = 0; i < f.noDatapoints; ++i) all.push_back(i < src.size() ? src[i] : 125);
  };
  if (f.ch1.written) add(ch1);
  if (f.ch2.written) add(ch2);
  return BuildWfm(f, all);
}

std::vector<uint8_t> GenerateWave(TWaveKind kind, uint32_t n, double cycles, int amplitudeCodes,
                                  uint32_t seed) {
  std::vector<uint8_t> out(n);
  std::mt19937 rng(seed);
  // Built for every kind of wave, so amplitudeCodes must not be negative even for a sine: the
  // lower bound may not exceed the upper.
  std::uniform_int_distribution<int> noise(-amplitudeCodes, amplitudeCodes);
  for (uint32_t i = 0; i < n; ++i) {
    const double phase = n ? cycles * double(i) / double(n) : 0.0;
    int v = 125;
    switch (kind) {
      case TWaveKind::Sine:
        // Subtracting makes higher signal values smaller codes: amplitude 50 gives 75 at a quarter
        // period and 175 at three quarters.
        v = 125 - int(std::lround(amplitudeCodes * std::sin(2 * M_PI * phase)));
        break;
      case TWaveKind::Square:
        v = 125 - (std::fmod(phase, 1.0) < 0.5 ? amplitudeCodes : -amplitudeCodes);
        break;
      case TWaveKind::Noise:
        v = 125 + noise(rng);
        break;
    }
    // Large amplitudes flatten instead of wrapping in the cast: with amplitude 150, -25 becomes 0
    // and 275 becomes 255.
    out[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  return out;
}
