#include "CsvExport.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ExportNames.h"
#include "SampleBlocks.h"
#include "measure/SampleTime.h"
#include "platform/Checked.h"
#include "platform/Format.h"
#include "platform/Logger.h"
#include "platform/SafeWrite.h"
#include "wfm/Recording.h"

namespace {

// The text in the system's code page (the locale's: UTF-8 on Linux), without a byte-order mark, so a
// decimal separator beyond Latin-1 (U+066B in fa_IR and ar_EG) is written as itself.
QByteArray SystemBytes(const QString& text) {
  QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

// The longest line: the time and one number per channel, each of at most 24 characters (sign, 15
// digits, separator, E-xxxx), the commas and CR LF.
constexpr qsizetype kMaxText = 32;
constexpr qsizetype kMaxLine = (1 + kMaxChannels) * kMaxText + kMaxChannels + 2;

// The text of each possible sample code of one channel. A sample's text depends only on its code and
// the channel's constants, so the texts are formatted once, from the family's CSV values (for
// DS1000E/D the reader's sample conversion times the probe factor, formed as per sample): the 256 of
// an 8-bit channel from its table, the 65,536 of a 16-bit one from its line.
class TSampleTexts {
 public:
  explicit TSampleTexts(const TCodeTableX& values) : FText(values.size()), FLen(values.size()) {
    for (uint32_t code = 0; code < values.size(); ++code) Put(code, values[code]);
  }
  explicit TSampleTexts(const TVoltsLine& line) : FText(65536), FLen(65536) {
    for (uint32_t code = 0; code < FText.size(); ++code) Put(code, LineCsvVolts(line, code));
  }
  char* Append(char* p, uint32_t code) const {
    std::memcpy(p, FText[code].data(), kMaxText);  // fixed-size copy; only FLen bytes count
    return p + FLen[code];
  }

 private:
  void Put(uint32_t code, long double value) {
    const QByteArray text = SystemBytes(FloatToStrG(value, 15));
    // At most 23 characters: sign, 15 digits, separator, "E-" and four exponent digits; at most
    // 25 bytes, as the separator (one character) takes at most 3 in UTF-8.
    Q_ASSERT(text.size() < kMaxText);
    FLen[code] = static_cast<uint8_t>(text.size());
    std::memcpy(FText[code].data(), text.constData(), static_cast<size_t>(text.size()));
  }
  std::vector<std::array<char, kMaxText>> FText;
  std::vector<uint8_t> FLen;
};

// Collects the text and hands it on in chunks.
class TChunkBuffer {
 public:
  TChunkBuffer(const TCsvSink& sink, qsizetype chunk)
      : FSink(sink),
        FChunk(std::max<qsizetype>(chunk, 4096)),
        FBuf(FChunk + kMaxLine + kMaxText, Qt::Uninitialized) {}
  // Room for one more line of at most kMaxLine characters (and the fixed-size copies).
  char* Reserve() {
    if (FUsed >= FChunk) Flush();
    return FBuf.data() + FUsed;
  }
  void Commit(const char* end) { FUsed = end - FBuf.constData(); }
  void AppendLine(const QString& line) {
    const QByteArray bytes = SystemBytes(line);
    qsizetype done = 0;
    while (done < bytes.size()) {
      if (FUsed >= FChunk) Flush();
      const qsizetype n = std::min(bytes.size() - done, FChunk - FUsed);
      std::memcpy(FBuf.data() + FUsed, bytes.constData() + done, static_cast<size_t>(n));
      FUsed += n;
      done += n;
    }
    char* p = Reserve();
    *p++ = '\r';
    *p++ = '\n';
    Commit(p);
  }
  void Flush() {
    if (FUsed > 0) FSink(FBuf.constData(), FUsed);
    FUsed = 0;
  }
  qsizetype Chunk() const { return FChunk; }

 private:
  const TCsvSink& FSink;
  const qsizetype FChunk;
  QByteArray FBuf;
  qsizetype FUsed = 0;
};

// The time of a sample as every number of the text is written ("%g").
// The code of sample j of a column past the samples the file holds whole, read as the reader reads
// one: a channel of bytes in the mapping by the reader's checked read at the sample's address, any
// other by the source (which raises the reader's error for a sample it does not hold).
uint32_t CsvCodeAt(const TRecording& f, TChannel ch, uint32_t j) {
  const TMappedSource* mapped = f.Source().Mapped();
  if (mapped) {
    const TMappedLayout at = mapped->Layout(ch);
    if (at.Format.Bits == 8 && !at.Format.Signed && at.Offset <= UINT32_MAX && at.Stride <= UINT32_MAX) {
      const auto offset = static_cast<uint32_t>(at.Offset), stride = static_cast<uint32_t>(at.Stride);
      return f.Bytes().GetAsByte(stride == 1 ? CheckedAdd<uint32_t>(offset, j)
                                             : CheckedAdd<uint32_t>(offset, CheckedMul<uint32_t>(j, stride)));
    }
  }
  return f.Source().CodeAt(ch, j);
}

char* AppendTime(char* p, double seconds) {
  const QByteArray text = SystemBytes(FloatToStrG(static_cast<long double>(seconds), 15));
  Q_ASSERT(text.size() < kMaxText);
  std::memcpy(p, text.constData(), static_cast<size_t>(text.size()));
  return p + text.size();
}

// Rows per block: a power of two (so that the progress every 65,536 samples falls between blocks)
// whose text is about a few pieces of the sink's size, so that a sink that stops early does not
// wait for a whole block's formatting; at most kExportBlock.
uint32_t CsvBlockRows(qsizetype chunk) {
  const uint64_t rows = uint64_t(std::clamp<qsizetype>(chunk / 8, 256, kExportBlock));
  return static_cast<uint32_t>(std::bit_floor(rows));
}

}  // namespace

namespace {

// Column letters of a spreadsheet: B for the first channel column.
QString ColumnLetter(size_t k) {
  return QString(QChar(char16_t(u'B' + k)));
}

// "Name,v1,v2,..." with one value per column, read column by column; a probe factor that is a whole
// number is written as one ("%d"), as DS1000E/D's always are.
QString ValueLine(const char* name, const std::vector<TChannel>& cols,
                  const std::function<QString(TChannel)>& value) {
  QString line = QLatin1String(name);
  for (const TChannel ch : cols) line += QLatin1Char(',') + value(ch);
  return line;
}

QString NumberText(double v) {
  return Format(QStringLiteral("%g"), {v});
}

}  // namespace

void WriteCsv(const TRecording& Recording, const TCsvSink& Sink, qsizetype ChunkSize,
              const TCsvOptions& Options) {
  const TRecording& f = Recording;
  const std::vector<TChannel> cols = f.CsvChannels();
  if (cols.empty()) return;

  TChunkBuffer out(Sink, ChunkSize);
  QString first = QStringLiteral("Channel");
  for (const TChannel ch : cols) first += QStringLiteral(",Ch%1").arg(int(ch));
  first += Options.TimeColumn ? QStringLiteral(",\"Column A holds the time of each sample in seconds\"")
                              : QStringLiteral(
                                    ",\"This does not contain timing information, but contains all of "
                                    "the datapoits\"");
  out.AppendLine(first);
  // Every line reads its channels in column order: channel 1's value before channel 2's.
  out.AppendLine(ValueLine("Pos", cols, [&](TChannel ch) { return NumberText(f.Pos(ch)); }));
  out.AppendLine(ValueLine("PosOrig", cols, [&](TChannel ch) { return NumberText(f.PosOrig(ch)); }));
  out.AppendLine(ValueLine("Scale", cols, [&](TChannel ch) { return NumberText(f.Scale(ch)); }));
  out.AppendLine(ValueLine("ScaleOrig", cols, [&](TChannel ch) { return NumberText(f.ScaleOrig(ch)); }));
  out.AppendLine(ValueLine("Atten", cols, [&](TChannel ch) {
    const double factor = f.ProbeFactor(ch);
    if (factor == std::trunc(factor) && std::fabs(factor) < 2147483648.0)
      return Format(QStringLiteral("%d"), {static_cast<int32_t>(factor)});
    return NumberText(factor);
  }));
  // The formulas name fixed cells: the first column's formula quoted, the others not, as the
  // two-channel file always had them.
  QString position = QStringLiteral("Position1"), height = QStringLiteral("Height");
  QString min = QStringLiteral("Min"), max = QStringLiteral("Max");
  for (size_t k = 0; k < cols.size(); ++k) {
    const QString c = ColumnLetter(k);
    const QString quote = k == 0 ? QStringLiteral("\"") : QString();
    position += QLatin1Char(',') + quote + QStringLiteral("=") + c + QStringLiteral("2*") + c +
                QStringLiteral("4") + quote;
    height += QStringLiteral(",0");
    min += QLatin1Char(',') + quote + QStringLiteral("=Min(") + c + QStringLiteral("18:") + c +
           QStringLiteral("8250)") + quote;
    max += QLatin1Char(',') + quote + QStringLiteral("=Max(") + c + QStringLiteral("18:") + c +
           QStringLiteral("8250)") + quote;
  }
  const QString note = QStringLiteral(",\"We ignore the first few pieces of data, usually weird data\"");
  out.AppendLine(position);
  out.AppendLine(height);
  out.AppendLine(min + note);
  out.AppendLine(max + note);

  // The sample index is a 32-bit signed number: its last value must fit.
  const uint32_t count = f.SampleCount();
  RangeCheck<int32_t>(static_cast<int64_t>(count) - 1);

  if (count > 0) {
    // Constant in a file; the header lines above have already read each of them successfully.
    std::vector<TSampleTexts> texts;
    texts.reserve(cols.size());
    const TSampleSource& source = f.Source();
    for (const TChannel ch : cols) {
      if (source.Format(ch).Bits > 8)
        texts.emplace_back(f.CsvVoltsLine(ch));
      else
        texts.emplace_back(f.CsvVolts(ch));
    }
    std::optional<TSampleClock> clock;
    if (Options.TimeColumn) clock.emplace(f);
    // The samples [0, whole) of every column lie in the file: their blocks are gathered and
    // formatted on both cores. A block past that is read sample by sample, as the reader reads, so
    // that a file cut short fails at the same sample with the same error, after the same lines.
    uint64_t whole = count;
    for (const TChannel ch : cols) whole = std::min(whole, source.Held(ch));
    const uint32_t blockRows = CsvBlockRows(ChunkSize);
    // The longest row of these columns: the time and a number per column, their commas and CR LF,
    // and the fixed-size copy past its end.
    TTwoThreadRows halves(qsizetype(1 + cols.size()) * (kMaxText + 1) + 2 + kMaxText,
                          std::min(blockRows, count));
    const auto rows = [&](const auto* const* c, uint32_t first, uint32_t from, uint32_t until, char* p) {
      for (uint32_t i = from; i < until; ++i) {
        if (clock) p = AppendTime(p, clock->TimeOf(first + i));
        for (size_t k = 0; k < cols.size(); ++k) {
          *p++ = ',';
          p = texts[k].Append(p, c[k][i]);
        }
        *p++ = '\r';
        *p++ = '\n';
      }
      return p;
    };
    const auto writeBlocks = [&](auto& codes) {
      ReportProgress(Options.Progress, 0, count);
      for (uint32_t first = 0; first < count;) {
        // Every 65,536 samples, a multiple of the block's rows.
        if (first % kExportBlock == 0 && first > 0) ReportProgress(Options.Progress, first, count);
        const uint32_t n = std::min(blockRows, count - first);
        if (first + n <= whole) {
          codes.Read(f, cols, {first, first + n});
          out.Flush();
          halves.Write(
              n,
              [&](uint32_t from, uint32_t until, char* p) {
                return rows(codes.Codes(), first, from, until, p);
              },
              Sink, out.Chunk());
        } else {
          for (uint32_t j = first; j < first + n; ++j) {
            char* p = out.Reserve();
            if (clock) p = AppendTime(p, clock->TimeOf(j));
            for (size_t k = 0; k < cols.size(); ++k) {
              *p++ = ',';
              p = texts[k].Append(p, CsvCodeAt(f, cols[k], j));
            }
            *p++ = '\r';
            *p++ = '\n';
            out.Commit(p);
          }
        }
        first += n;
      }
    };
    if (AnyWideCodes(f, cols)) {
      TBlockCodes<uint16_t> codes(cols.size(), std::min(blockRows, count));
      writeBlocks(codes);
    } else {
      TBlockCodes<uint8_t> codes(cols.size(), std::min(blockRows, count));
      writeBlocks(codes);
    }
    ReportProgress(Options.Progress, count, count);
  }
  out.Flush();
}

QByteArray BuildCsv(const TRecording& Recording, const TCsvOptions& Options) {
  QByteArray text;
  WriteCsv(
      Recording, [&text](const char* data, qsizetype size) { text.append(data, size); }, kCsvChunkSize,
      Options);
  return text;
}

QString CsvTargetName(const QString& WaveFileName, const TCsvOptions& Options) {
  return IntoFolder(CsvFileName(WaveFileName), Options.Folder);
}

QString SaveFileAsCSV(const TRecording* Recording, const TCsvOptions& Options) {
  if (!Recording || !Recording->Valid()) return QString();
  const QString path = CsvTargetName(Recording->RecordingFileName(), Options);
  // The text goes to a temporary file beside the target as it is built, so memory stays bounded;
  // the target is replaced only by Commit, after the last line. An error before that removes the
  // temporary file and leaves the target as it was.
  RefuseRecordingAsOutput(Recording->Bytes(), path);
  TSafeFileWriter out(path);
  WriteCsv(
      *Recording, [&out](const char* data, qsizetype size) { out.Write(data, size); }, kCsvChunkSize,
      Options);
  Recording->Bytes().CheckUnchanged();
  out.Commit();
  LogMsg(QStringLiteral("File Saved as CSV: %s"), {path});
  return path;
}
