#pragma once
// What the data exports share: the volts of each code, and the codes of every exported channel
// handed over block by block with the progress reported after each.
#include <QByteArray>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "DataExport.h"
#include "measure/ChannelCodes.h"

// The volts of each code of every exported channel, with volts below a thousandth of the channel's
// code step written as 0, as --measure writes them: what is left of the position's subtraction
// (2.8e-17 V) is rounding, not signal. An 8-bit channel's 256 are TChannelVoltage's table (the cache
// its line fills); a 16-bit channel's 65,536 are its line's, exact for every code.
std::vector<std::vector<double>> ExportedVolts(const TRecording& Recording,
                                               const std::vector<TChannel>& Channels);

// Whether any of Channels has codes wider than a byte: then the blocks hand every channel's codes
// as 16-bit ones (an 8-bit channel's widened).
bool AnyWideCodes(const TRecording& Recording, const std::vector<TChannel>& Channels);

// Samples per block: the codes of a block stay in the cache while a format turns them into bytes.
constexpr uint32_t kExportBlock = 1u << 16;

// The codes of every exported channel over one block at a time: Codes()[k] points at the codes of
// Channels[k] for the block last read, as T (uint8_t where every channel's codes are bytes,
// uint16_t otherwise).
template <class T = uint8_t>
class TBlockCodes {
 public:
  // Room for blocks of up to BlockRows samples (at most kExportBlock).
  TBlockCodes(size_t Channels, uint32_t BlockRows)
      : FStore(Channels, std::vector<T>(BlockRows)), FCodes(Channels) {
    for (size_t k = 0; k < Channels; ++k) FCodes[k] = FStore[k].data();
  }
  // Reads the codes of Piece (at most BlockRows samples) through the source: bytes gathered from
  // their lanes with VisitLaneCodes' checks and errors; 16-bit blocks with every channel's record
  // checked first, in order, then each channel's codes visited at its width.
  void Read(const TRecording& Recording, const std::vector<TChannel>& channels, TSampleRange piece) {
    if constexpr (sizeof(T) == 1) {
      VisitLaneCodes(Recording, channels.data(), channels.size(), piece,
                     [&](size_t k, const uint8_t* c, uint32_t n, uint32_t j0) {
                       std::memcpy(FStore[k].data() + (j0 - piece.First), c, n);
                     });
    } else {
      const TSampleSource& source = Recording.Source();
      for (const TChannel ch : channels)
        if (piece.Last > source.Held(ch))
          RaiseMissingSamples(Recording, ch, std::max<uint64_t>(source.Held(ch), piece.First));
      for (size_t k = 0; k < channels.size(); ++k) {
        T* const to = FStore[k].data() - piece.First;
        if (source.Format(channels[k]).Bits > 8)
          VisitCodes<uint16_t>(
              Recording, channels[k], piece,
              [&](const uint16_t* c, uint32_t n, uint32_t j0) { std::memcpy(to + j0, c, size_t(n) * 2); });
        else
          VisitCodes<uint8_t>(Recording, channels[k], piece, [&](const uint8_t* c, uint32_t n, uint32_t j0) {
            std::copy(c, c + n, to + j0);
          });
      }
    }
  }
  const T* const* Codes() const { return FCodes.data(); }

 private:
  std::vector<std::vector<T>> FStore;
  std::vector<const T*> FCodes;
};

// Calls Block(first, count, codes) for consecutive blocks of Range, codes[k] pointing at the count
// codes of Channels[k] (const uint8_t* where every channel's codes are bytes, const uint16_t*
// otherwise: Block takes either); the progress goes to Progress after each block (done,
// Range.Count()).
template <class T, class TBlock>
void ForEachBlockOf(const TRecording& Recording, const std::vector<TChannel>& channels, TSampleRange range,
                    const TExportProgress& progress, TBlock&& block) {
  TBlockCodes<T> codes(channels.size(), std::min(kExportBlock, range.Count()));
  ReportProgress(progress, 0, range.Count());
  for (uint32_t first = range.First; first < range.Last;) {
    const TSampleRange piece{first, first + std::min(kExportBlock, range.Last - first)};
    codes.Read(Recording, channels, piece);
    block(piece.First, piece.Count(), codes.Codes());
    first = piece.Last;
    ReportProgress(progress, first - range.First, range.Count());
  }
}
template <class TBlock>
void ForEachBlock(const TRecording& Recording, const std::vector<TChannel>& channels, TSampleRange range,
                  const TExportProgress& progress, TBlock&& block) {
  if (AnyWideCodes(Recording, channels))
    ForEachBlockOf<uint16_t>(Recording, channels, range, progress, block);
  else
    ForEachBlockOf<uint8_t>(Recording, channels, range, progress, block);
}

// The text exports' rows of a block formatted on both cores: formatting the numbers is most of
// their work, so the second half of each block is formatted on a thread of its own while the
// calling thread does the first. Blocks of fewer than kTwoThreadRows rows stay on the calling thread,
// where a thread would cost more than it saves.
class TTwoThreadRows {
 public:
  static constexpr uint32_t kTwoThreadRows = 2048;
  // MaxRow: the most bytes one row takes, with what its fixed-size copies write past its end;
  // BlockRows: the most rows a block has.
  TTwoThreadRows(qsizetype MaxRow, uint32_t BlockRows)
      : FFront(Room(MaxRow, std::max(BlockRows - BlockRows / 2, std::min(BlockRows, kTwoThreadRows)))),
        FBack(Room(MaxRow, BlockRows / 2)) {}

  // Rows(from, until, to) writes the rows [from, until) of the block at `to` and returns their end;
  // it runs on two threads at once, for the two halves. The text goes to Sink in order, in pieces
  // of at most Piece bytes. An error of a half is raised once both halves are done (the first
  // half's first), after the text of the rows before that half has gone to Sink.
  template <class TRows>
  void Write(uint32_t Count, TRows&& Rows, const TByteSink& Sink,
             qsizetype Piece = std::numeric_limits<qsizetype>::max()) {
    const uint32_t half = Count >= kTwoThreadRows ? Count / 2 : Count;
    char* backEnd = FBack.get();
    std::exception_ptr backError;
    std::thread helper;
    if (half < Count)
      helper = std::thread([&] {
        try {
          backEnd = Rows(half, Count, FBack.get());
        } catch (...) {
          backError = std::current_exception();
        }
      });
    char* frontEnd = FFront.get();
    std::exception_ptr frontError;
    try {
      frontEnd = Rows(0, half, FFront.get());
    } catch (...) {
      frontError = std::current_exception();
    }
    if (helper.joinable()) helper.join();
    if (frontError) std::rethrow_exception(frontError);
    SendInPieces(FFront.get(), frontEnd - FFront.get(), Sink, Piece);
    if (backError) std::rethrow_exception(backError);
    SendInPieces(FBack.get(), backEnd - FBack.get(), Sink, Piece);
  }

 private:
  // Left uninitialised: only the pages the rows reach are ever touched, and a block's rows are far
  // shorter than the longest a row can be.
  static std::unique_ptr<char[]> Room(qsizetype maxRow, uint32_t rows) {
    return std::unique_ptr<char[]>(new char[size_t(rows) * size_t(maxRow) + 64]);
  }
  static void SendInPieces(const char* p, qsizetype n, const TByteSink& sink, qsizetype piece) {
    for (qsizetype done = 0; done < n; done += piece) sink(p + done, std::min(piece, n - done));
  }
  std::unique_ptr<char[]> FFront, FBack;
};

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
