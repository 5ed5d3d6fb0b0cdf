/*
 * Turns a recording into one of the data formats, as bytes for a sink or as a file on disk.
 * WriteData checks the sampling rate and narrows the range once, then hands both to the writer of
 * the chosen format, which pushes its bytes to the sink. SaveData wraps that call in a temporary
 * file, and its order of steps decides when the target may be replaced. The other functions supply
 * the shared channel list, code-to-volts tables, progress check and names.
 */
#include "DataExport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ExportNames.h"
#include "SampleBlocks.h"
#include "measure/Voltage.h"
#include "platform/SafeWrite.h"

void ReportProgress(const TExportProgress& Progress, uint64_t Done, uint64_t Total) {
  // Cancelling travels as an exception, so it unwinds through the format's writer; in SaveData
  // that destroys the uncommitted file. An empty callback never cancels.
  if (Progress && !Progress(Done, Total)) throw EExportCancelled();
}

QString DataFormatName(TDataFormat Format) {
  switch (Format) {
    case TDataFormat::Values:
      return QStringLiteral("values");
    case TDataFormat::Sigrok:
      return QStringLiteral("sr");
    case TDataFormat::Wav:
      return QStringLiteral("wav");
    case TDataFormat::Npy:
      return QStringLiteral("npy");
  }
  return QString();
}

std::optional<TDataFormat> DataFormatNamed(const QString& Name) {
  // Searching through DataFormatName keeps the two directions in agreement, but a new format must
  // be added to this list too. The match is exact: "WAV" finds nothing.
  for (const TDataFormat f : {TDataFormat::Values, TDataFormat::Sigrok, TDataFormat::Wav, TDataFormat::Npy})
    if (DataFormatName(f) == Name) return f;
  return std::nullopt;
}

std::vector<TChannel> ExportedChannels(const TRecording& Recording) {
  const std::vector<TChannel> channels = AnalogChannels(Recording);
  if (channels.empty()) throw Exception(QStringLiteral("The recording holds no channel to export."));
  return channels;
}

TSampleRange ExportedRange(const TRecording& Recording, TSampleRange Range) {
  return SignalRange(Recording, Range);
}

std::vector<std::vector<double>> ExportedVolts(const TRecording& Recording,
                                               const std::vector<TChannel>& channels) {
  std::vector<std::vector<double>> tables;
  for (const TChannel ch : channels) {
    std::vector<double> volts;
    if (Recording.Source().Format(ch).Bits > 8) {
      const TChannelVoltage line(Recording.VoltsLine(ch));
      // One entry for every 16-bit value, so a code can index the table without a bounds check.
      volts.resize(65536);
      for (uint32_t code = 0; code < volts.size(); ++code) volts[code] = line.OfCode(code);
    } else {
      const TCodeTable table = TChannelVoltage(Recording, ch).CodeVoltages();
      volts.assign(table.begin(), table.end());
    }
    // The distance between codes 0 and 1 stands for the whole table, as the codes lie on a line.
    // An inverted channel has a falling line, hence the absolute value. With a step of 0.04 V,
    // anything under 0.00004 V becomes 0, while the nearest real code stays far above that.
    const double step = std::fabs(volts[1] - volts[0]);
    for (double& v : volts)
      if (std::fabs(v) < step / 1000) v = 0;
    tables.push_back(std::move(volts));
  }
  return tables;
}

bool AnyWideCodes(const TRecording& Recording, const std::vector<TChannel>& channels) {
  return std::any_of(channels.begin(), channels.end(),
                     [&](TChannel ch) { return Recording.Source().Format(ch).Bits > 8; });
}

void WriteData(const TRecording& Recording, TDataFormat Format, TSampleRange Range, const TByteSink& Sink,
               const TExportProgress& Progress) {
  RequireUsableSamplingRate(Recording.SampleRate());
  const TSampleRange range = ExportedRange(Recording, Range);
  switch (Format) {
    case TDataFormat::Values:
      return WriteValuesCsv(Recording, range, Sink, Progress);
    case TDataFormat::Sigrok:
      return WriteSigrok(Recording, range, Sink, Progress);
    case TDataFormat::Wav:
      return WriteWav(Recording, range, Sink, Progress);
    case TDataFormat::Npy:
      return WriteNpy(Recording, range, Sink, Progress);
  }
}

QString DataFileName(const QString& WaveFileName, TDataFormat Format) {
  switch (Format) {
    case TDataFormat::Values:
      return ChangeFileExt(WaveFileName, QStringLiteral("_values.csv"));
    case TDataFormat::Sigrok:
      return ChangeFileExt(WaveFileName, QStringLiteral(".sr"));
    case TDataFormat::Wav:
      return ChangeFileExt(WaveFileName, QStringLiteral(".wav"));
    case TDataFormat::Npy:
      return ChangeFileExt(WaveFileName, QStringLiteral(".npy"));
  }
  return QString();
}

void SaveData(const TRecording& Recording, TDataFormat Format, TSampleRange Range, const QString& Path,
              const TExportProgress& Progress) {
  // Checked before the writer exists, because Commit would rename the new file over the recording.
  RefuseRecordingAsOutput(Recording.Bytes(), Path);
  TSafeFileWriter out(Path);
  // An output that cannot be written fails before any sample is read.
  out.Open();
  WriteData(
      Recording, Format, Range, [&out](const char* data, qsizetype size) { out.Write(data, size); },
      Progress);
  // Must come before Commit: if this raises, the writer is destroyed uncommitted and the target
  // keeps its earlier content.
  Recording.Bytes().CheckUnchanged();
  out.Commit();
}
