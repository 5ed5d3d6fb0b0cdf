// The two plain binary exports: 32-bit float WAV and NumPy's .npy.
#include <algorithm>
#include <cmath>
#include <limits>

#include "SampleBlocks.h"

namespace {

constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// RIFF "fmt " (with the "fact" chunk every format but integer PCM carries) and the "data" chunk's
// head. More than two channels take the extensible form, as the format's notes ask; its sub-format
// is the IEEE float GUID and no speaker is named.
QByteArray WavHeader(uint16_t channels, uint32_t rate, uint32_t frames) {
  const uint32_t blockAlign = 4u * channels;
  const uint64_t dataBytes = uint64_t(frames) * blockAlign;
  const bool extensible = channels > 2;
  const uint32_t fmtSize = extensible ? 40 : 18;
  const uint64_t riffSize = 4 + (8 + fmtSize) + (8 + 4) + 8 + dataBytes;
  if (riffSize > std::numeric_limits<uint32_t>::max())
    throw Exception(
        QStringLiteral("The samples do not fit a WAV file (4 GiB at most); export a shorter range."));
  QByteArray h;
  h += "RIFF";
  PutLittle<uint32_t>(h, static_cast<uint32_t>(riffSize));
  h += "WAVE";
  h += "fmt ";
  PutLittle<uint32_t>(h, fmtSize);
  PutLittle<uint16_t>(h, extensible ? kWaveFormatExtensible : kWaveFormatIeeeFloat);
  PutLittle<uint16_t>(h, channels);
  PutLittle<uint32_t>(h, rate);
  // The bytes per second, which no reader needs (it follows from the rate): a rate of 1 GSa/s over
  // four channels does not fit the field, which then holds its largest value.
  PutLittle<uint32_t>(h, static_cast<uint32_t>(std::min<uint64_t>(uint64_t(rate) * blockAlign,
                                                                  std::numeric_limits<uint32_t>::max())));
  PutLittle<uint16_t>(h, static_cast<uint16_t>(blockAlign));
  PutLittle<uint16_t>(h, 32);
  if (extensible) {
    PutLittle<uint16_t>(h, 22);
    PutLittle<uint16_t>(h, 32);  // valid bits
    PutLittle<uint32_t>(h, 0);   // channel mask: no speaker positions
    // KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: 00000003-0000-0010-8000-00aa00389b71.
    static const unsigned char guid[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    h.append(reinterpret_cast<const char*>(guid), sizeof guid);
  } else {
    PutLittle<uint16_t>(h, 0);
  }
  h += "fact";
  PutLittle<uint32_t>(h, 4);
  PutLittle<uint32_t>(h, frames);
  h += "data";
  PutLittle<uint32_t>(h, static_cast<uint32_t>(dataBytes));
  return h;
}

// A WAV's rate is a whole number of hertz: the recording's, rounded (a DS1000E/D rate is a float32
// such as 6826.67).
uint32_t WavRate(double rate) {
  const double rounded = std::nearbyint(rate);
  if (!(rounded >= 1 && rounded <= std::numeric_limits<uint32_t>::max()))
    throw Exception(QStringLiteral("A WAV file cannot hold the sampling rate of this recording."));
  return static_cast<uint32_t>(rounded);
}

}  // namespace

void WriteWav(const TRecording& Recording, TSampleRange range, const TByteSink& sink,
              const TExportProgress& progress) {
  const std::vector<TChannel> channels = ExportedChannels(Recording);
  const std::vector<std::vector<double>> volts = ExportedVolts(Recording, channels);
  std::vector<std::vector<float>> floats(channels.size());
  for (size_t k = 0; k < channels.size(); ++k) floats[k].assign(volts[k].begin(), volts[k].end());
  const QByteArray header =
      WavHeader(static_cast<uint16_t>(channels.size()), WavRate(Recording.SampleRate()), range.Count());
  TByteBuffer out(sink, qsizetype(kMaxChannels) * 4);
  out.Append(header.constData(), header.size());
  ForEachBlock(Recording, channels, range, progress, [&](uint32_t, uint32_t count, const auto* const* codes) {
    for (uint32_t i = 0; i < count; ++i) {
      float* p = reinterpret_cast<float*>(out.Reserve());
      for (size_t k = 0; k < channels.size(); ++k) std::memcpy(p + k, &floats[k][codes[k][i]], 4);
      out.Commit(reinterpret_cast<char*>(p + channels.size()));
    }
  });
  out.Flush();
}

void WriteNpy(const TRecording& Recording, TSampleRange range, const TByteSink& sink,
              const TExportProgress& progress) {
  const std::vector<TChannel> channels = ExportedChannels(Recording);
  const std::vector<std::vector<double>> volts = ExportedVolts(Recording, channels);
  const size_t columns = 1 + channels.size();
  // Format version 1.0: the magic, the version, the header's length and a Python literal padded with
  // spaces and ended by a line break, so that the data start at a multiple of 64 bytes.
  QByteArray dict = "{'descr': '<f8', 'fortran_order': False, 'shape': (" +
                    QByteArray::number(range.Count()) + ", " + QByteArray::number(qulonglong(columns)) +
                    "), }";
  const qsizetype unpadded = 10 + dict.size() + 1;
  dict += QByteArray((64 - unpadded % 64) % 64, ' ');
  dict += '\n';
  QByteArray header("\x93NUMPY\x01\x00", 8);
  PutLittle<uint16_t>(header, static_cast<uint16_t>(dict.size()));
  header += dict;

  TByteBuffer out(sink, qsizetype(columns) * 8);
  out.Append(header.constData(), header.size());
  const TSampleClock clock(Recording);
  ForEachBlock(Recording, channels, range, progress,
               [&](uint32_t first, uint32_t count, const auto* const* codes) {
                 for (uint32_t i = 0; i < count; ++i) {
                   double* p = reinterpret_cast<double*>(out.Reserve());
                   const double t = clock.TimeOf(first + i);
                   std::memcpy(p, &t, 8);
                   for (size_t k = 0; k < channels.size(); ++k)
                     std::memcpy(p + 1 + k, &volts[k][codes[k][i]], 8);
                   out.Commit(reinterpret_cast<char*>(p + columns));
                 }
               });
  out.Flush();
}
