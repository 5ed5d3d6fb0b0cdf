#pragma once
// What the data exports share: the volts of each code, and the codes of every exported channel
// handed over block by block with the progress reported after each.
#include <QByteArray>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "DataExport.h"
#include "measure/ChannelCodes.h"

// The volts of each code of every exported channel, as TChannelVoltage gives them, with volts below
// a thousandth of the channel's code step written as 0, as --measure writes them: what is left of
// the position's subtraction (2.8e-17 V) is rounding, not signal.
std::vector<std::array<double, 256>> ExportedVolts(const TRecording& Recording,
                                                   const std::vector<TChannel>& Channels);

// Samples per block: the codes of a block stay in the cache while a format turns them into bytes.
constexpr uint32_t kExportBlock = 1u << 16;

// Calls Block(first, count, codes) for consecutive blocks of Range, codes[k] pointing at the count
// codes of Channels[k]; the progress goes to Progress after each block (done, Range.Count()).
template <class TBlock>
void ForEachBlock(const TRecording& rf, const std::vector<TChannel>& channels, TSampleRange range,
                  const TExportProgress& progress, TBlock&& block) {
  std::vector<std::vector<uint8_t>> store(channels.size(), std::vector<uint8_t>(kExportBlock));
  std::vector<const uint8_t*> codes(channels.size());
  for (size_t k = 0; k < channels.size(); ++k) codes[k] = store[k].data();
  ReportProgress(progress, 0, range.Count());
  for (uint32_t first = range.First; first < range.Last;) {
    const TSampleRange piece{first, first + std::min(kExportBlock, range.Last - first)};
    VisitLaneCodes(rf, channels.data(), channels.size(), piece,
                   [&](size_t k, const uint8_t* c, uint32_t n, uint32_t j0) {
                     std::memcpy(store[k].data() + (j0 - piece.First), c, n);
                   });
    block(piece.First, piece.Count(), codes.data());
    first = piece.Last;
    ReportProgress(progress, first - range.First, range.Count());
  }
}

// Collects bytes and hands them to the sink in pieces of about a megabyte.
class TByteBuffer {
 public:
  explicit TByteBuffer(const TByteSink& sink, qsizetype room)
      : FSink(sink), FBuf(kChunk + room, Qt::Uninitialized) {}
  // Room for `room` more bytes (at most what the constructor was given).
  char* Reserve() {
    if (FUsed >= kChunk) Flush();
    return FBuf.data() + FUsed;
  }
  void Commit(const char* end) { FUsed = end - FBuf.constData(); }
  void Append(const void* data, qsizetype n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      if (FUsed >= kChunk) Flush();
      const qsizetype m = std::min(n, kChunk - FUsed);
      std::memcpy(FBuf.data() + FUsed, p, static_cast<size_t>(m));
      FUsed += m;
      p += m;
      n -= m;
    }
  }
  void Flush() {
    if (FUsed > 0) FSink(FBuf.constData(), FUsed);
    FUsed = 0;
  }

 private:
  static constexpr qsizetype kChunk = qsizetype(1) << 20;
  const TByteSink& FSink;
  QByteArray FBuf;
  qsizetype FUsed = 0;
};

// Little-endian bytes of a number, as every binary format here stores them.
template <class T>
void PutLittle(QByteArray& out, T value) {
  static_assert(std::endian::native == std::endian::little, "the formats are written in the machine's order");
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void WriteValuesCsv(const TRecording& Recording, TSampleRange Range, const TByteSink& Sink,
                    const TExportProgress& Progress);
void WriteSigrok(const TRecording& Recording, TSampleRange Range, const TByteSink& Sink,
                 const TExportProgress& Progress);
void WriteWav(const TRecording& Recording, TSampleRange Range, const TByteSink& Sink,
              const TExportProgress& Progress);
void WriteNpy(const TRecording& Recording, TSampleRange Range, const TByteSink& Sink,
              const TExportProgress& Progress);
