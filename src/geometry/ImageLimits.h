#pragma once
// The largest pictures the image export writes.
#include <cstdint>

// JPEG cannot encode a side above 65500 pixels (libjpeg), PNG none above 1000000 (libpng's limit,
// which it applies when writing too); both are held to a pixel count whose 32-bit composite still
// fits comfortably in memory (1 GiB).
constexpr int64_t kMaxImageSide = 65500;
constexpr int64_t kMaxPngSide = 1000000;
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;
