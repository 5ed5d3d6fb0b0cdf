#pragma once
// Builds the bytes of .WFM recordings from a short list of header fields: the fixtures of the tests,
// the demo recordings and the benchmark inputs all come from here.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct TWfmChannelFields {
  uint8_t written = 1;   // raw flag byte at +13
  uint8_t inverted = 0;  // raw flag byte at +12
  uint32_t scaleMicroVolts = 1000000;
  int16_t pos = 0;  // 1/25 division
  uint16_t attenuation = 0x3F80;
  int64_t scaleOrigMicroVolts = -1;  // -1: same as scaleMicroVolts
  int32_t posOrig = INT32_MIN;       // INT32_MIN: same as pos
};

struct TWfmFields {
  uint16_t signature = 0xA5A5;
  uint32_t noDatapoints = 0;
  uint8_t activeChannel = 1;
  TWfmChannelFields ch1;
  TWfmChannelFields ch2{.written = 0};
  uint64_t timeScalePicoseconds = 1000000000;  // 1 ms/div
  int64_t timeDelayPicoseconds = 0;
  // The acquisition's own time base and delay; -1 / INT64_MIN: same as the displayed ones.
  int64_t timeScaleOrigPicoseconds = -1;
  int64_t timeDelayOrigPicoseconds = INT64_MIN;
  float samplingFrequency = 1e6f;
  uint8_t triggerMode = 0;
  uint8_t triggerSource = 0;
};

// The 272-byte header followed by `samples` exactly as given (channel 1's, then channel 2's).
QByteArray BuildWfm(const TWfmFields& fields, const std::vector<uint8_t>& samples);

// Header plus noDatapoints samples per recorded channel (written byte non-zero), taken from ch1
// and ch2 (padded with code 125, cut to noDatapoints).
QByteArray BuildWfm(const TWfmFields& fields, const std::vector<uint8_t>& ch1,
                    const std::vector<uint8_t>& ch2);

enum class TWaveKind { Sine, Square, Noise };
// n sample codes of a wave spanning `cycles` periods with an amplitude of `amplitudeCodes` around
// code 125; noise is reproducible from `seed`.
std::vector<uint8_t> GenerateWave(TWaveKind kind, uint32_t n, double cycles, int amplitudeCodes,
                                  uint32_t seed = 1);
