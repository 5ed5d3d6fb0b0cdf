#pragma once
// The data exports: a recording's samples as the programs users go on with read them, in the volts
// the measurements and read-outs give (TChannelVoltage: probe factor applied, position subtracted,
// an inverted channel negated) and the seconds of the time axis (TSampleClock).
//
//   values  a CSV for programs: "time_s,ch1_v,...", one column per recorded channel, one row per
//           sample; "." and "," whatever the locale, numbers as FloatToStrPlain writes them, "\n".
//   sr      a sigrok session (zip): "version", the INI "metadata", float32 "analog-1-N-M" chunks per
//           channel and "logic-1-M" chunks when the recording has logic lanes.
//   wav     32-bit float WAV, one audio channel per recorded channel, at the recording's rate.
//   npy     a NumPy array of float64, shape (samples, 1 + channels), column 0 the time.
//
// Every export writes the samples of a range, reports its progress and can be cancelled from the
// callback; into a file it goes through the safe writer, so an error or a cancel leaves no file.
// The functions touch nothing but the recording they are handed, which they only read: several
// exports may run on threads of their own.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "measure/SampleTime.h"
#include "platform/Errors.h"
#include "wfm/Recording.h"

enum class TDataFormat { Values, Sigrok, Wav, Npy };

// Told the work done and the work there is, in samples (or any unit the caller counts in), as an
// export goes; false stops it. Called on the export's thread.
using TExportProgress = std::function<bool(uint64_t Done, uint64_t Total)>;

// Raised when the progress callback answers false.
class EExportCancelled : public Exception {
 public:
  EExportCancelled() : Exception(QStringLiteral("The export was cancelled.")) {}
};

// Calls Progress (when there is one) and raises EExportCancelled when it answers false.
void ReportProgress(const TExportProgress& Progress, uint64_t Done, uint64_t Total);

// Receives the bytes in order, in pieces.
using TByteSink = std::function<void(const char* Data, qsizetype Size)>;

// The name the command line takes ("values", "sr", "wav", "npy") and the format of a name.
QString DataFormatName(TDataFormat Format);
std::optional<TDataFormat> DataFormatNamed(const QString& Name);

// The channels a data export writes: the recorded ones, in order. Raises when there are none.
std::vector<TChannel> ExportedChannels(const TRecording& Recording);

// The samples a data export of Range writes: Range less the samples before the first signal sample
// (DS1000E/D files keep header bytes there), clipped to the record, as the measurements take it.
TSampleRange ExportedRange(const TRecording& Recording, TSampleRange Range);

// Writes the export of the samples of ExportedRange(Range) to Sink. A rate that is not a positive
// finite number raises before anything is written, as do the limits of a format (a WAV's rate and
// size); errors of the reader pass through.
void WriteData(const TRecording& Recording, TDataFormat Format, TSampleRange Range, const TByteSink& Sink,
               const TExportProgress& Progress = {});

// "run1.WFM" -> "run1_values.csv" (not "run1.csv": the instrument's own CSV of a capture is often
// saved under that name beside it), "run1.sr", "run1.wav", "run1.npy".
QString DataFileName(const QString& WaveFileName, TDataFormat Format);

// Writes the export to Path through the safe writer: replaced only when the whole export is written;
// an error or a cancel leaves no file (and an earlier file of the name as it was). Refuses the
// recording itself as Path.
void SaveData(const TRecording& Recording, TDataFormat Format, TSampleRange Range, const QString& Path,
              const TExportProgress& Progress = {});
