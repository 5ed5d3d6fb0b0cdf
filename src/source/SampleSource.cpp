/*
 * Reads a single code through a one-sample visit of the channel's own width, and throws the
 * default EReadError texts for a wrong width and for missing samples.
 */
#include "SampleSource.h"

#include <QString>

#include "platform/Errors.h"

// An 8-bit code is widened unchanged, to 0..255, not scaled to 16 bits.
uint16_t TSampleSource::CodeAt(int Ch, uint64_t j) const {
  uint16_t code = 0;
  if (Format(Ch).Bits > 8)
    Visit<uint16_t>(*this, Ch, j, 1, [&](std::span<const uint16_t> c, uint64_t) { code = c[0]; });
  else
    Visit<uint8_t>(*this, Ch, j, 1, [&](std::span<const uint8_t> c, uint64_t) { code = c[0]; });
  return code;
}

void RaiseWrongCodeWidth(int Ch, int Bits, int Asked) {
  throw EReadError(QStringLiteral("Channel %1 holds %2-bit codes; they were read as %3-bit codes.")
                       .arg(Ch)
                       .arg(Bits)
                       .arg(Asked));
}

void RaiseSamplesMissing(int Ch, uint64_t FirstMissing) {
  throw EReadError(
      QStringLiteral("Sample %1 of channel %2 lies beyond the end of the file.").arg(FirstMissing).arg(Ch));
}
