#include "CsvExport.h"

#include <QStringEncoder>
#include <array>
#include <cstring>
#include <optional>

#include "ExportNames.h"
#include "measure/SampleTime.h"
#include "platform/Checked.h"
#include "platform/Format.h"
#include "platform/Logger.h"
#include "platform/SafeWrite.h"
#include "wfm/RigolWFMFile.h"

namespace {

// The text in the system's code page (the locale's: UTF-8 on Linux), without a byte-order mark, so a
// decimal separator beyond Latin-1 (U+066B in fa_IR and ar_EG) is written as itself.
QByteArray SystemBytes(const QString& text) {
  QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

// The longest line: three numbers of at most 24 characters (sign, 15 digits, separator, E-xxxx), two
// commas and CR LF.
constexpr qsizetype kMaxText = 32;
constexpr qsizetype kMaxLine = 3 * kMaxText + 4;

// The text of each possible sample byte of one channel. A sample's text depends only on its byte and
// the channel's scale and probe factor, which are constant in a file, so the 256 texts are formatted
// once, by the very arithmetic of the reader's sample conversion and the per-sample product.
class TSampleTexts {
 public:
  TSampleTexts(double scale, int32_t factor) {
    for (int code = 0; code < 256; ++code) {
      const double volts = wfm::SampleVolts(static_cast<uint8_t>(code), scale);
      const QByteArray text =
          SystemBytes(FloatToStrG(static_cast<long double>(volts) * static_cast<long double>(factor), 15));
      // At most 23 characters: sign, 15 digits, separator, "E-" and four exponent digits; at most
      // 25 bytes, as the separator (one character) takes at most 3 in UTF-8.
      Q_ASSERT(text.size() < kMaxText);
      FLen[code] = static_cast<uint8_t>(text.size());
      std::memcpy(FText[code].data(), text.constData(), static_cast<size_t>(text.size()));
    }
  }
  char* Append(char* p, uint8_t code) const {
    std::memcpy(p, FText[code].data(), kMaxText);  // fixed-size copy; only FLen bytes count
    return p + FLen[code];
  }

 private:
  std::array<std::array<char, kMaxText>, 256> FText{};
  std::array<uint8_t, 256> FLen{};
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

 private:
  const TCsvSink& FSink;
  const qsizetype FChunk;
  QByteArray FBuf;
  qsizetype FUsed = 0;
};

// The time of a sample as every number of the text is written ("%g").
char* AppendTime(char* p, double seconds) {
  const QByteArray text = SystemBytes(FloatToStrG(static_cast<long double>(seconds), 15));
  Q_ASSERT(text.size() < kMaxText);
  std::memcpy(p, text.constData(), static_cast<size_t>(text.size()));
  return p + text.size();
}

}  // namespace

void WriteCsv(const TRigolWFMFile& RigolFile, const TCsvSink& Sink, qsizetype ChunkSize,
              const TCsvOptions& Options) {
  const TRigolWFMFile& f = RigolFile;
  if (!(f.GetIsChWritten(1) || f.GetIsChWritten(2))) return;

  TChunkBuffer out(Sink, ChunkSize);
  out.AppendLine(Options.TimeColumn
                     ? QStringLiteral("Channel,Ch1,Ch2,\"Column A holds the time of each sample in seconds\"")
                     : QStringLiteral("Channel,Ch1,Ch2,\"This does not contain timing information, but "
                                      "contains all of the datapoits\""));
  // Braced lists evaluate left to right: channel 1's value is read before channel 2's.
  out.AppendLine(Format(QStringLiteral("Pos,%g,%g"), {f.GetChPos(1), f.GetChPos(2)}));
  out.AppendLine(Format(QStringLiteral("PosOrig,%g,%g"), {f.GetChPosOrig(1), f.GetChPosOrig(2)}));
  out.AppendLine(Format(QStringLiteral("Scale,%g,%g"), {f.GetChScale(1), f.GetChScale(2)}));
  out.AppendLine(Format(QStringLiteral("ScaleOrig,%g,%g"), {f.GetChScaleOrig(1), f.GetChScaleOrig(2)}));
  out.AppendLine(Format(QStringLiteral("Atten,%d,%d"), {f.GetChAttenuation(1), f.GetChAttenuation(2)}));
  out.AppendLine(QStringLiteral("Position1,\"=B2*B4\",=C2*C4"));
  out.AppendLine(QStringLiteral("Height,0,0"));
  out.AppendLine(
      QStringLiteral("Min,\"=Min(B18:B8250)\",=Min(C18:C8250),\"We ignore the first few pieces of data, "
                     "usually weird data\""));
  out.AppendLine(
      QStringLiteral("Max,\"=Max(B18:B8250)\",=Max(C18:C8250),\"We ignore the first few pieces of data, "
                     "usually weird data\""));

  // The sample index is a 32-bit signed number: its last value must fit.
  const uint32_t count = f.NoDatapoints();
  RangeCheck<int32_t>(static_cast<int64_t>(count) - 1);

  if (count > 0) {
    // Constant in a file; the header lines above have already read each of them successfully.
    const TSampleTexts ch1(f.GetChScale(1), f.GetChAttenuation(1));
    const TSampleTexts ch2(f.GetChScale(2), f.GetChAttenuation(2));
    const uint32_t offset1 = f.ChannelDataOffset(1);
    const uint32_t offset2 = f.ChannelDataOffset(2);
    std::optional<TSampleClock> clock;
    if (Options.TimeColumn) clock.emplace(f);
    for (uint32_t j = 0; j < count; ++j) {
      // The reader's checked reads at GetChannelData's addresses: a file cut short fails at the same
      // sample, with the same error, as reading each sample through GetChannelData would.
      const uint8_t code1 = f.GetAsByte(CheckedAdd<uint32_t>(offset1, j));
      const uint8_t code2 = f.GetAsByte(CheckedAdd<uint32_t>(offset2, j));
      char* p = out.Reserve();
      if (clock) p = AppendTime(p, clock->TimeOf(j));
      *p++ = ',';
      p = ch1.Append(p, code1);
      *p++ = ',';
      p = ch2.Append(p, code2);
      *p++ = '\r';
      *p++ = '\n';
      out.Commit(p);
    }
  }
  out.Flush();
}

QByteArray BuildCsv(const TRigolWFMFile& RigolFile, const TCsvOptions& Options) {
  QByteArray text;
  WriteCsv(
      RigolFile, [&text](const char* data, qsizetype size) { text.append(data, size); }, kCsvChunkSize,
      Options);
  return text;
}

QString CsvTargetName(const QString& WaveFileName, const TCsvOptions& Options) {
  return IntoFolder(CsvFileName(WaveFileName), Options.Folder);
}

QString SaveFileAsCSV(const TRigolWFMFile* RigolFile, const TCsvOptions& Options) {
  if (!RigolFile || !RigolFile->IsValid()) return QString();
  const QString path = CsvTargetName(RigolFile->FileName(), Options);
  // The text goes to a temporary file beside the target as it is built, so memory stays bounded;
  // the target is replaced only by Commit, after the last line. An error before that removes the
  // temporary file and leaves the target as it was.
  RefuseRecordingAsOutput(*RigolFile, path);
  TSafeFileWriter out(path);
  WriteCsv(
      *RigolFile, [&out](const char* data, qsizetype size) { out.Write(data, size); }, kCsvChunkSize,
      Options);
  RigolFile->CheckUnchanged();
  out.Commit();
  LogMsg(QStringLiteral("File Saved as CSV: %s"), {path});
  return path;
}
