#pragma once
// Builds DS1000Z-series recordings laid out as the instruments save them: a 3213-byte header (the
// fields the reader takes; of the setup and horizontal blocks only the trigger and the period),
// then the channels' codes interleaved in 1, 2 or 4 lanes, the shown samples starting 26 samples
// into each lane (the record start mark 13 plus 13).
#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

struct TDs1000zChannelFields {
  bool enabled = false;
  uint8_t probe = 6;        // index into the probe factors: 6 is 1X, 9 is 10X
  float scaleVolts = 1.0f;  // per division, with the probe factor
  float posVolts = 0.0f;
  uint8_t inverted = 0;
};

struct TDs1000zFields {
  const char* model = "DS1104Z";
  uint64_t timeScalePicoseconds = 1000000;  // 1 us/div
  int64_t timeOffsetPicoseconds = 0;
  float sampleRateGs = 1.0f;       // GSa/s
  uint32_t periodPicoseconds = 0;  // the horizontal block's sample period; 0 leaves the f32 rate
  // The trigger: an edge (kind 0) on triggerChannel (1..4; 0 writes a source that is no channel) at
  // triggerLevelNv. By default none that the reader could anchor time 0 on.
  uint8_t triggerKind = 0;
  int triggerChannel = 0;
  int64_t triggerLevelNv = 0;
  // The mark the record's start follows; with it the shown samples start at `lead` (mark + 13).
  uint32_t recordStartMark = 13;
  std::array<TDs1000zChannelFields, 4> ch{};
};

// Header plus `depth` samples per lane from codes[channel - 1] (padded with code 116, cut to depth);
// the 26 samples before the shown ones repeat the first code and the tail the last.
QByteArray BuildDs1000z(const TDs1000zFields& fields, const std::array<std::vector<uint8_t>, 4>& codes,
                        uint32_t depth);

// The lanes a channel set takes: 1, 2 or 4.
uint32_t Ds1000zLanes(const TDs1000zFields& fields);
