// The sigrok session: a zip holding "version" ("2"), the INI "metadata" that names the device's
// channels and rate, the analog channels as float32 chunks "analog-1-<index>-<chunk>" and, when the
// recording has logic lanes, their states as "logic-1-<chunk>". Indexes count the logic lanes
// first (probe1...), then the analog channels (analogN), as sigrok's own sessions do.
//
// The archive is made in memory by libzip and then handed to the sink, so that it can go to a file
// through the safe writer or to standard output alike.
#include <zip.h>

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <memory>

#include "SampleBlocks.h"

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

// The archive and the buffer it is written into; the chunks' bytes are kept until it is closed.
class TZipWriter {
 public:
  explicit TZipWriter(time_t time) : FTime(time) {
    zip_error_t error;
    zip_error_init(&error);
    FTarget = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!FTarget) Fail(zip_error_strerror(&error));
    zip_source_keep(FTarget);
    FZip = zip_open_from_source(FTarget, ZIP_TRUNCATE, &error);
    if (!FZip) {
      const QString reason = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      zip_source_free(FTarget);
      throw Exception(QStringLiteral("The sigrok session cannot be made: %1").arg(reason));
    }
    zip_error_fini(&error);
  }
  ~TZipWriter() {
    if (FZip) zip_discard(FZip);
    zip_source_free(FTarget);
  }
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  void Add(const char* name, QByteArray bytes) {
    FKept.push_back(std::move(bytes));
    const QByteArray& data = FKept.back();
    zip_source_t* source = zip_source_buffer(FZip, data.constData(), zip_uint64_t(data.size()), 0);
    if (!source) Fail(zip_strerror(FZip));
    const zip_int64_t index = zip_file_add(FZip, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      Fail(zip_strerror(FZip));
    }
    // Stored: deflating float32 samples costs more time than the bytes it saves are worth here.
    zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    // The same recording gives the same bytes, whenever it is exported.
    zip_file_set_mtime(FZip, zip_uint64_t(index), FTime, 0);
  }

  // Writes the archive (asking Cancelled between its steps) and hands its bytes to the sink.
  void Close(const TByteSink& sink, const std::function<bool()>& cancelled) {
    zip_register_cancel_callback_with_state(
        FZip,
        [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; },
        nullptr, const_cast<std::function<bool()>*>(&cancelled));
    if (zip_close(FZip) != 0) {
      if (cancelled()) throw EExportCancelled();
      Fail(zip_strerror(FZip));
    }
    FZip = nullptr;
    FKept.clear();
    if (zip_source_open(FTarget) != 0) Fail(zip_error_strerror(zip_source_error(FTarget)));
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
      const zip_int64_t n = zip_source_read(FTarget, piece.data(), zip_uint64_t(piece.size()));
      if (n < 0) {
        zip_source_close(FTarget);
        Fail(zip_error_strerror(zip_source_error(FTarget)));
      }
      if (n == 0) break;
      sink(piece.constData(), qsizetype(n));
    }
    zip_source_close(FTarget);
  }

 private:
  [[noreturn]] static void Fail(const char* reason) {
    throw Exception(QStringLiteral("The sigrok session cannot be made: %1").arg(QString::fromUtf8(reason)));
  }
  zip_source_t* FTarget = nullptr;
  zip_t* FZip = nullptr;
  std::vector<QByteArray> FKept;
  time_t FTime;
};

// The lanes' bytes of the samples of Range, unitSize bytes per sample.
QByteArray LogicBytes(const TRecording& rf, TSampleRange range, uint32_t unitSize) {
  const TCodeLayout at = rf.LogicLayout();
  const uint64_t stride = std::max<uint32_t>(at.Stride, 1);
  QByteArray out(qsizetype(range.Count()) * unitSize, Qt::Uninitialized);
  if (range.Empty()) return out;
  const uint64_t begin = at.Offset + uint64_t(range.First) * stride;
  const uint64_t span = uint64_t(range.Count() - 1) * stride + unitSize;
  if (begin + span > rf.Bytes().Size())
    throw EReadError(QStringLiteral("The logic lanes' samples lie beyond the end of the file."));
  rf.Bytes().ScanBytes(static_cast<uint32_t>(begin), static_cast<uint32_t>(span),
                       [&](const uint8_t* p, uint32_t) {
                         char* to = out.data();
                         for (uint32_t i = 0; i < range.Count(); ++i, to += unitSize)
                           std::memcpy(to, p + i * stride, unitSize);
                       });
  return out;
}

}  // namespace

void WriteSigrok(const TRecording& rf, TSampleRange range, const TByteSink& sink,
                 const TExportProgress& progress) {
  const std::vector<TChannel> channels = ExportedChannels(rf);
  const std::vector<std::array<double, 256>> volts = ExportedVolts(rf, channels);
  const uint64_t rate = SigrokRate(rf.SampleRate());
  const int lanes = std::max(rf.LogicLanes(), 0);
  const uint32_t unitSize = static_cast<uint32_t>((lanes + 7) / 8);

  QByteArray metadata = "[global]\nsigrok version=0.5.2\n\n[device 1]\n";
  if (lanes > 0) metadata += "capturefile=logic-1\ntotal probes=" + QByteArray::number(lanes) + '\n';
  metadata += "samplerate=" + RateText(rate) + '\n';
  metadata += "total analog=" + QByteArray::number(qulonglong(channels.size())) + '\n';
  for (int lane = 0; lane < lanes; ++lane)
    metadata += "probe" + QByteArray::number(lane + 1) + "=D" + QByteArray::number(lane) + '\n';
  for (size_t k = 0; k < channels.size(); ++k)
    metadata += "analog" + QByteArray::number(qulonglong(lanes + 1 + k)) + '=' +
                rf.Label(channels[k]).toUtf8() + '\n';
  if (lanes > 0) metadata += "unitsize=" + QByteArray::number(unitSize) + '\n';

  // The entries carry the recording's time of modification: the time of the capture, near enough.
  TZipWriter zip(static_cast<time_t>(QFileInfo(rf.RecordingFileName()).lastModified().toSecsSinceEpoch()));
  zip.Add("version", "2");
  zip.Add("metadata", metadata);

  // The samples are turned into the archive's chunks first (the first half of the progress), then
  // the archive is written (the second).
  const uint64_t total = 2 * uint64_t(range.Count());
  std::vector<std::array<float, 256>> floats(channels.size());
  for (size_t k = 0; k < channels.size(); ++k)
    for (int code = 0; code < 256; ++code) floats[k][code] = static_cast<float>(volts[k][code]);
  std::vector<QByteArray> chunks(channels.size());
  int chunkNumber = 0;
  const auto addChunks = [&] {
    ++chunkNumber;
    for (size_t k = 0; k < channels.size(); ++k) {
      const QByteArray name =
          "analog-1-" + QByteArray::number(qulonglong(lanes + 1 + k)) + '-' + QByteArray::number(chunkNumber);
      zip.Add(name.constData(), std::move(chunks[k]));
      chunks[k] = QByteArray();
    }
  };
  ForEachBlock(
      rf, channels, range, [&](uint64_t done, uint64_t) { return !progress || progress(done, total); },
      [&](uint32_t first, uint32_t count, const uint8_t* const* codes) {
        for (size_t k = 0; k < channels.size(); ++k) {
          QByteArray& chunk = chunks[k];
          // The chunk's whole size at once: growing it block by block would copy it again and again.
          if (chunk.isEmpty()) chunk.reserve(qsizetype(std::min(kChunkSamples, range.Last - first)) * 4);
          const qsizetype at = chunk.size();
          chunk.resize(at + qsizetype(count) * 4);
          float* p = reinterpret_cast<float*>(chunk.data() + at);
          for (uint32_t i = 0; i < count; ++i) p[i] = floats[k][codes[k][i]];
        }
        const uint32_t end = first + count - range.First;
        if (end % kChunkSamples == 0 || first + count == range.Last) addChunks();
      });
  if (lanes > 0) {
    const QByteArray logic = LogicBytes(rf, range, unitSize);
    for (uint32_t at = 0, n = 1; at < range.Count(); at += kChunkSamples, ++n) {
      const uint32_t count = std::min(kChunkSamples, range.Count() - at);
      zip.Add(("logic-1-" + QByteArray::number(n)).constData(),
              logic.mid(qsizetype(at) * unitSize, qsizetype(count) * unitSize));
    }
  }
  zip.Close(sink, [&] { return progress && !progress(range.Count(), total); });
  ReportProgress(progress, total, total);
}
