// The sigrok session: a zip holding "version" ("2"), the INI "metadata" that names the device's
// channels and rate, the analog channels as float32 chunks "analog-1-<index>-<chunk>" and, when the
// recording has logic lanes, their states as "logic-1-<chunk>". Indexes count the logic lanes
// first (probe1...), then the analog channels (analogN), as sigrok's own sessions do.
//
// The zip is written here as a stream, entry after entry as the chunks are made: each chunk is
// whole in memory before its entry starts, so its CRC and size go into the local header and
// nothing is ever written twice. A zip library that builds the archive from sources keeps every
// entry until it closes the archive (or seeks back to patch headers, which standard output cannot
// do); this way the memory is one chunk per channel whatever the depth, and the first bytes leave
// at once, to a file through the safe writer or to standard output alike.
#include <zlib.h>

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

#include "SampleBlocks.h"
#include "platform/Format.h"

namespace {

// Samples per chunk file: what sigrok's own sessions hold per chunk is of this order.
constexpr uint32_t kChunkSamples = 1u << 20;

// sigrok keeps a rate as a whole number of hertz, written with the largest prefix that keeps it
// whole.
QByteArray RateText(uint64_t rate) {
  static const struct {
    uint64_t Factor;
    const char* Unit;
  } units[] = {{1000000000, " GHz"}, {1000000, " MHz"}, {1000, " kHz"}, {1, " Hz"}};
  for (const auto& u : units)
    if (rate % u.Factor == 0) return QByteArray::number(qulonglong(rate / u.Factor)) + u.Unit;
  return QByteArray::number(qulonglong(rate)) + " Hz";
}

uint64_t SigrokRate(double rate) {
  const double rounded = std::nearbyint(rate);
  if (!(rounded >= 1 && rounded < 1.8e19))
    throw Exception(QStringLiteral("A sigrok session cannot hold the sampling rate of this recording."));
  return static_cast<uint64_t>(rounded);
}

// The largest zip written here: its offsets are 32-bit (no ZIP64), which every reader of sessions
// takes.
constexpr uint64_t kZipLimit = 0xFFFFFFFFull;

// A zip of stored entries, handed to the sink as it is written: each entry's local header and
// bytes when it is added, the central directory (a few dozen bytes an entry) at Finish.
class TZipStream {
 public:
  TZipStream(const TByteSink& sink, time_t time) : FSink(sink) {
    struct tm t {};
    if (!localtime_r(&time, &t) || t.tm_year < 80) t = tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    FDosTime = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    FDosDate = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  }

  void Add(const QByteArray& name, const char* data, qsizetype size) {
    const uint32_t crc = static_cast<uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), size_t(size)));
    const uint64_t offset = FWritten;
    QByteArray header;
    PutLittle<uint32_t>(header, 0x04034b50);
    PutCommon(header, crc, uint32_t(size), name);
    header += name;
    Put(header);
    Put(data, size);
    PutLittle<uint32_t>(FDirectory, 0x02014b50);
    PutLittle<uint16_t>(FDirectory, 0x031E);  // made on Unix, by zip 3.0
    PutCommon(FDirectory, crc, uint32_t(size), name);
    PutLittle<uint16_t>(FDirectory, 0);               // comment
    PutLittle<uint16_t>(FDirectory, 0);               // disk
    PutLittle<uint16_t>(FDirectory, 0);               // internal attributes
    PutLittle<uint32_t>(FDirectory, 0100644u << 16);  // a plain file, rw-r--r--
    PutLittle<uint32_t>(FDirectory, uint32_t(offset));
    FDirectory += name;
    ++FEntries;
  }
  void Add(const char* name, const QByteArray& bytes) {
    Add(QByteArray(name), bytes.constData(), bytes.size());
  }

  void Finish() {
    const uint64_t at = FWritten;
    const QByteArray directory = FDirectory;
    Put(directory);
    QByteArray end;
    PutLittle<uint32_t>(end, 0x06054b50);
    PutLittle<uint16_t>(end, 0);
    PutLittle<uint16_t>(end, 0);
    PutLittle<uint16_t>(end, uint16_t(FEntries));
    PutLittle<uint16_t>(end, uint16_t(FEntries));
    PutLittle<uint32_t>(end, uint32_t(directory.size()));
    PutLittle<uint32_t>(end, uint32_t(at));
    PutLittle<uint16_t>(end, 0);
    Put(end);
  }

 private:
  // The fields the local header and the directory's entry share, from "version needed" on.
  void PutCommon(QByteArray& out, uint32_t crc, uint32_t size, const QByteArray& name) const {
    PutLittle<uint16_t>(out, 10);      // version needed: stored entries
    PutLittle<uint16_t>(out, 0x0800);  // the names are UTF-8
    PutLittle<uint16_t>(out, 0);       // stored: deflating float32 samples costs more than it saves
    PutLittle<uint16_t>(out, FDosTime);
    PutLittle<uint16_t>(out, FDosDate);
    PutLittle<uint32_t>(out, crc);
    PutLittle<uint32_t>(out, size);
    PutLittle<uint32_t>(out, size);
    PutLittle<uint16_t>(out, uint16_t(name.size()));
    PutLittle<uint16_t>(out, 0);  // extra field
  }
  void Put(const QByteArray& bytes) { Put(bytes.constData(), bytes.size()); }
  void Put(const char* data, qsizetype size) {
    FWritten += uint64_t(size);
    if (FWritten > kZipLimit) RaiseTooLarge();
    FSink(data, size);
  }
  [[noreturn]] static void RaiseTooLarge() {
    throw Exception(QStringLiteral("A sigrok session holds at most 4 GiB; this one would be larger."));
  }

  const TByteSink& FSink;
  QByteArray FDirectory;
  uint64_t FWritten = 0;
  uint32_t FEntries = 0;
  uint16_t FDosTime = 0, FDosDate = 0;
};

// The lanes' bytes of the samples of Range, unitSize bytes per sample.
QByteArray LogicBytes(const TRecording& Recording, TSampleRange range, uint32_t unitSize) {
  const TCodeLayout at = Recording.LogicLayout();
  const uint64_t stride = std::max<uint32_t>(at.Stride, 1);
  QByteArray out(qsizetype(range.Count()) * unitSize, Qt::Uninitialized);
  if (range.Empty()) return out;
  const uint64_t begin = at.Offset + uint64_t(range.First) * stride;
  const uint64_t span = uint64_t(range.Count() - 1) * stride + unitSize;
  if (begin + span > Recording.Bytes().Size())
    throw EReadError(QStringLiteral("The logic lanes' samples lie beyond the end of the file."));
  Recording.Bytes().ScanBytes(static_cast<uint32_t>(begin), static_cast<uint32_t>(span),
                              [&](const uint8_t* p, uint32_t) {
                                char* to = out.data();
                                for (uint32_t i = 0; i < range.Count(); ++i, to += unitSize)
                                  std::memcpy(to, p + i * stride, unitSize);
                              });
  return out;
}

}  // namespace

void WriteSigrok(const TRecording& Recording, TSampleRange range, const TByteSink& sink,
                 const TExportProgress& progress) {
  const std::vector<TChannel> channels = ExportedChannels(Recording);
  const std::vector<std::vector<double>> volts = ExportedVolts(Recording, channels);
  const uint64_t rate = SigrokRate(Recording.SampleRate());
  const int lanes = std::max(Recording.LogicLanes(), 0);
  const uint32_t unitSize = static_cast<uint32_t>((lanes + 7) / 8);

  QByteArray metadata = "[global]\nsigrok version=0.5.2\n\n[device 1]\n";
  if (lanes > 0) metadata += "capturefile=logic-1\ntotal probes=" + QByteArray::number(lanes) + '\n';
  metadata += "samplerate=" + RateText(rate) + '\n';
  metadata += "total analog=" + QByteArray::number(qulonglong(channels.size())) + '\n';
  for (int lane = 0; lane < lanes; ++lane)
    metadata += "probe" + QByteArray::number(lane + 1) + "=D" + QByteArray::number(lane) + '\n';
  for (size_t k = 0; k < channels.size(); ++k)
    metadata += "analog" + QByteArray::number(qulonglong(lanes + 1 + k)) + '=' +
                Recording.Label(channels[k]).toUtf8() + '\n';
  if (lanes > 0) metadata += "unitsize=" + QByteArray::number(unitSize) + '\n';

  // The session's size is known before a byte is written: one that its 32-bit offsets cannot
  // hold is refused at once instead of after gigabytes.
  const uint64_t chunkCount = (uint64_t(range.Count()) + kChunkSamples - 1) / kChunkSamples;
  const uint64_t estimate = uint64_t(range.Count()) * (4 * channels.size() + unitSize) +
                            chunkCount * (channels.size() + 1) * 160 + uint64_t(metadata.size()) + 1024;
  if (estimate > kZipLimit)
    throw Exception(Format(
        QStringLiteral("A sigrok session holds at most 4 GiB; %d samples of %d channels would not fit."),
        {range.Count(), int(channels.size())}));

  // The entries carry the recording's time of modification: the time of the capture, near enough.
  TZipStream zip(
      sink, static_cast<time_t>(QFileInfo(Recording.RecordingFileName()).lastModified().toSecsSinceEpoch()));
  zip.Add("version", QByteArray("2"));
  zip.Add("metadata", metadata);

  // The analog chunks as their samples are read, then the logic lanes' chunks (as many samples
  // again when there are lanes).
  const uint64_t total = uint64_t(range.Count()) * (lanes > 0 ? 2 : 1);
  std::vector<std::vector<float>> floats(channels.size());
  for (size_t k = 0; k < channels.size(); ++k) floats[k].assign(volts[k].begin(), volts[k].end());
  // One chunk per channel, kept between the chunks: the memory the export holds.
  std::vector<QByteArray> chunks(channels.size(),
                                 QByteArray(qsizetype(kChunkSamples) * 4, Qt::Uninitialized));
  qsizetype filled = 0;
  int chunkNumber = 0;
  const auto addChunks = [&] {
    ++chunkNumber;
    for (size_t k = 0; k < channels.size(); ++k) {
      const QByteArray name =
          "analog-1-" + QByteArray::number(qulonglong(lanes + 1 + k)) + '-' + QByteArray::number(chunkNumber);
      zip.Add(name, chunks[k].constData(), filled);
    }
    filled = 0;
  };
  ForEachBlock(
      Recording, channels, range, [&](uint64_t done, uint64_t) { return !progress || progress(done, total); },
      [&](uint32_t first, uint32_t count, const auto* const* codes) {
        for (size_t k = 0; k < channels.size(); ++k) {
          float* p = reinterpret_cast<float*>(chunks[k].data() + filled);
          for (uint32_t i = 0; i < count; ++i) p[i] = floats[k][codes[k][i]];
        }
        filled += qsizetype(count) * 4;
        const uint32_t end = first + count - range.First;
        if (end % kChunkSamples == 0 || first + count == range.Last) addChunks();
      });
  chunks.clear();
  if (lanes > 0) {
    for (uint32_t at = 0, n = 1; at < range.Count(); at += kChunkSamples, ++n) {
      const uint32_t count = std::min(kChunkSamples, range.Count() - at);
      zip.Add(("logic-1-" + QByteArray::number(n)).constData(),
              LogicBytes(Recording, {range.First + at, range.First + at + count}, unitSize));
      ReportProgress(progress, range.Count() + at + count, total);
    }
  }
  zip.Finish();
  ReportProgress(progress, total, total);
}
