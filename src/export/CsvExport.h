#pragma once
// The CSV export: a recording's channel settings and every sample as comma-separated text for a
// spreadsheet, written beside the waveform file.
//
// The text: ten header lines, then "A,B,C..." per sample, A empty unless the time column is asked
// for, then a column per channel: for DS1000E/D each channel's sample in volts times its probe factor,
// both columns always filled whichever channels the file records; for the other families a column per
// recorded channel with the instrument's volts. A file that records no channel gives no text at all.
// Lines end with CR LF; the text is in the system's code page (UTF-8 on Linux) without a byte-order
// mark: ASCII apart from the locale's decimal separator. Numbers go through Format.
#include <QByteArray>
#include <QString>
#include <functional>

#include "DataExport.h"

class TRecording;

// What may differ from the plain export.
struct TCsvOptions {
  // Field 1 of each sample line holds the time of that sample in seconds (TSampleClock), and line 1
  // says so; the other lines stay.
  bool TimeColumn = false;
  // SaveFileAsCSV: the folder the file goes into, under the same name; empty: beside the recording.
  QString Folder;
  // Told the samples written as the lines go (every 65,536); answering false cancels the export
  // (EExportCancelled). The text is the same with or without.
  TExportProgress Progress;
};

// Receives the text in order, in pieces.
using TCsvSink = std::function<void(const char* Data, qsizetype Size)>;

// Pieces of about this size are handed out: small enough that the buffer stays in the cache and
// memory stays bounded whatever the length of the recording.
constexpr qsizetype kCsvChunkSize = qsizetype(1) << 20;

// Builds the CSV text of a recording: a column per channel of CsvChannels (a DS1000E/D file always has
// both), reading in this order: the channels of the columns (a DS1000E/D file's written flags,
// channel 2's only when channel 1 is not recorded), the header values column by column, the sample
// count, the CSV values and layout of each column, with the time column the time base, then per
// sample the byte of each column. Errors of the reader pass through unchanged; a sample count above
// 2^31 raises "Range check error" before the first sample line, and a time that cannot be computed
// (a sampling frequency of zero) raises its error at the first sample line.
void WriteCsv(const TRecording& Recording, const TCsvSink& Sink, qsizetype ChunkSize = kCsvChunkSize,
              const TCsvOptions& Options = {});

// The whole text at once.
QByteArray BuildCsv(const TRecording& Recording, const TCsvOptions& Options = {});

// Where SaveFileAsCSV writes the CSV of the recording at WaveFileName: CsvFileName of it, moved into
// Options.Folder when one is given.
QString CsvTargetName(const QString& WaveFileName, const TCsvOptions& Options = {});

// Exports the file read by `Recording` to CsvTargetName of its FileName, replacing an existing file,
// then logs "File Saved as CSV: %s" with that path and returns it. Does nothing and returns an empty
// string for no reader or a reader whose file is not valid. An error (of the reader, or creating or
// writing the file) leaves no new file and no log line; an earlier file of that name stays as it was.
QString SaveFileAsCSV(const TRecording* Recording, const TCsvOptions& Options = {});
