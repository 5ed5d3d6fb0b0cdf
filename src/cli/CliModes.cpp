#include "CliModes.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "JsonText.h"
#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "export/ExportNames.h"
#include "measure/MeasureText.h"
#include "measure/SampleTime.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"
#include "recording/LoadReport.h"
#include "recording/OpenedRecording.h"

namespace {

// What the window does before any command can reach a file: open it, refuse it when it is not a
// recording, scan its extremes. The reader opens the absolute path, as the window's does.
struct TOpened {
  std::unique_ptr<TRecording> Recording;
  TExtremes Extremes;
};
TOpened OpenAsTheWindowDoes(const QString& Path) {
  TOpened o;
  o.Recording = OpenValidRecording(AbsoluteFileName(Path));
  o.Extremes = ScanExtremes(*o.Recording, static_cast<int32_t>(o.Recording->FirstSignalSample()));
  return o;
}

TCsvOptions CsvOptionsOf(const TCliOptions& Options) {
  TCsvOptions csv;
  csv.TimeColumn = Options.TimeColumn;
  csv.Folder = Options.OutputFolder;
  return csv;
}

QString CsvOutputOf(const QString& Path, const TCliOptions& Options) {
  if (Options.ToStandardOutput()) return QString();
  return CsvTargetName(AbsoluteFileName(Path), CsvOptionsOf(Options));
}

QString DataOutputOf(TDataFormat Format, const QString& Path, const TCliOptions& Options) {
  if (Options.ToStandardOutput()) return QString();
  return IntoFolder(DataFileName(AbsoluteFileName(Path), Format), Options.OutputFolder);
}

// Standard output as an export's sink: a write it does not take fails the export.
std::atomic<bool> gStandardOutputFailed{false};

void WriteToStandardOutput(const char* data, qsizetype size) {
  if (std::fwrite(data, 1, size_t(size), stdout) != size_t(size)) {
    const int err = errno;
    gStandardOutputFailed.store(true);
    throw EWriteError(QStringLiteral("Cannot write to standard output. %1").arg(SysErrorMessage(err)));
  }
}

QString ImageOutputOf(TImageFormat Format, const QString& Path, const TCliOptions& Options) {
  return IntoFolder(ImageFileName(AbsoluteFileName(Path), Format), Options.OutputFolder);
}

TFileJob CsvJob(const TCliOptions& Options, const std::function<void(const QString&)>&) {
  const TCsvOptions csv = CsvOptionsOf(Options);
  const bool toStandardOutput = Options.ToStandardOutput();
  return [csv, toStandardOutput](const QString& Path) {
    const TOpened o = OpenAsTheWindowDoes(Path);
    RequireSamples(*o.Recording);
    if (csv.TimeColumn) RequireUsableSamplingRate(o.Recording->SampleRate());
    if (toStandardOutput)
      WriteCsv(*o.Recording, WriteToStandardOutput, kCsvChunkSize, csv);
    else
      SaveFileAsCSV(o.Recording.get(), csv);
    return TJobResult{};
  };
}

// The samples between --from and --to (all without them) in one of the data formats, refused as
// --measure refuses a range that holds none.
TFileJob DataJob(TDataFormat Format, const TCliOptions& Options) {
  const TTimeBounds bounds{Options.From, Options.To};
  return [Format, bounds, Options](const QString& Path) {
    const TOpened o = OpenAsTheWindowDoes(Path);
    RequireSamples(*o.Recording);
    RequireUsableSamplingRate(o.Recording->SampleRate());
    RequireSamplesWithin(*o.Recording, bounds);
    const TSampleRange range = RangeOfBounds(*o.Recording, bounds);
    if (Options.ToStandardOutput())
      WriteData(*o.Recording, Format, range, WriteToStandardOutput);
    else
      SaveData(*o.Recording, Format, range, DataOutputOf(Format, Path, Options));
    return TJobResult{};
  };
}

TFileJob InfoJob(const TCliOptions& Options, const std::function<void(const QString&)>&) {
  const bool json = Options.Json;
  return [json](const QString& Path) {
    TJobResult r;
    // The lines are collected as the window's log gets them, so an error leaves those before it.
    QByteArray lines;
    QStringList texts;
    std::vector<TInfoVolts> volts;
    TThreadLogSink collect([&lines, &texts](const QString& line) {
      lines += line.toLocal8Bit();
      lines += '\n';
      texts << line;
    });
    try {
      const TOpened o = OpenAsTheWindowDoes(Path);
      // Extremes of no samples are the scan's starting values (4294967295/-4294967295): said once
      // instead (JSON gives the channels' volts as null).
      if (HoldsSamples(*o.Recording))
        LogExtremes(*o.Recording, o.Extremes);
      else
        LogMsg(QStringLiteral("No samples."));
      WriteLoadReport(*o.Recording);
      for (int i = 1; i <= o.Recording->ChannelCount(); ++i) {
        TInfoVolts v;
        if (o.Recording->Recorded(i) && o.Extremes[i].Scanned) {
          const TVoltExtremes e = VoltExtremes(*o.Recording, i, o.Extremes[i]);
          v = {true, e.Min, e.Max};
        }
        volts.push_back(v);
      }
    } catch (...) {
      // A JSON line is whole or not there.
      if (!json) r.Output = lines;
      r.Error = ExceptionText(std::current_exception());
      return r;
    }
    r.Output = json ? InfoJson(PrintableText(Path), texts, volts) : lines;
    return r;
  };
}

// The measurements over the whole record or the --from/--to window, after a line naming the file,
// so that the output of several files reads apart.
TFileJob MeasureJob(const TCliOptions& Options, const std::function<void(const QString&)>&) {
  const TTimeBounds bounds{Options.From, Options.To};
  const bool json = Options.Json;
  return [bounds, json](const QString& Path) {
    const TOpened o = OpenAsTheWindowDoes(Path);
    RequireSamples(*o.Recording);
    RequireUsableSamplingRate(o.Recording->SampleRate());
    RequireSamplesWithin(*o.Recording, bounds);
    TJobResult r;
    if (json) {
      r.Output = MeasureJson(PrintableText(Path), MeasureReport(*o.Recording, bounds));
      return r;
    }
    // The name escaped, so that a name holding a line break cannot forge lines of the report.
    r.Output = (QStringLiteral("file=") + PrintableText(Path) + QLatin1Char('\n') +
                MeasureReport(*o.Recording, bounds))
                   .toUtf8();
    return r;
  };
}

TPictureJobMaker& PictureJobMaker() {
  static TPictureJobMaker maker;
  return maker;
}

TFileJob ImageJob(TImageFormat Format, const TCliOptions& Options,
                  const std::function<void(const QString&)>& Warn) {
  if (!PictureJobMaker())
    return [](const QString&) -> TJobResult {
      throw Exception(QStringLiteral("Pictures cannot be drawn here."));
    };
  return PictureJobMaker()(Format, Options, Warn);
}

}  // namespace

bool StandardOutputFailureReported() {
  return gStandardOutputFailed.load();
}

void SetPictureJobMaker(TPictureJobMaker Maker) {
  PictureJobMaker() = std::move(Maker);
}

QString ExceptionText(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

namespace {
TCliMode DataMode(TDataFormat Format) {
  return {QStringLiteral("export ") + DataFormatName(Format),
          false,
          {QStringLiteral("output"), QStringLiteral("no-clobber"), QStringLiteral("from"),
           QStringLiteral("to"), QStringLiteral("calibration")},
          [Format](const TCliOptions& o, const std::function<void(const QString&)>&) {
            return DataJob(Format, o);
          },
          [Format](const QString& p, const TCliOptions& o) { return DataOutputOf(Format, p, o); }};
}
}  // namespace

const std::vector<TCliMode>& CliModes() {
  static const std::vector<TCliMode> modes = {
      {QStringLiteral("export csv"),
       false,
       {QStringLiteral("output"), QStringLiteral("no-clobber"), QStringLiteral("time"),
        QStringLiteral("calibration")},
       CsvJob,
       CsvOutputOf},
      {QStringLiteral("export png"),
       true,
       {QStringLiteral("output"), QStringLiteral("no-clobber"), QStringLiteral("zoom"),
        QStringLiteral("size"), QStringLiteral("colors"), QStringLiteral("no-grid"),
        QStringLiteral("calibration")},
       [](const TCliOptions& o, const std::function<void(const QString&)>& w) {
         return ImageJob(TImageFormat::ifPNG, o, w);
       },
       [](const QString& p, const TCliOptions& o) { return ImageOutputOf(TImageFormat::ifPNG, p, o); }},
      {QStringLiteral("export jpg"),
       true,
       {QStringLiteral("output"), QStringLiteral("no-clobber"), QStringLiteral("zoom"),
        QStringLiteral("size"), QStringLiteral("colors"), QStringLiteral("no-grid"),
        QStringLiteral("calibration")},
       [](const TCliOptions& o, const std::function<void(const QString&)>& w) {
         return ImageJob(TImageFormat::ifJPG, o, w);
       },
       [](const QString& p, const TCliOptions& o) { return ImageOutputOf(TImageFormat::ifJPG, p, o); }},
      DataMode(TDataFormat::Values),
      DataMode(TDataFormat::Sigrok),
      DataMode(TDataFormat::Wav),
      DataMode(TDataFormat::Npy),
      {QStringLiteral("info"), false, {QStringLiteral("json"), QStringLiteral("calibration")}, InfoJob, {}},
      {QStringLiteral("measure"),
       false,
       {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("json"), QStringLiteral("calibration")},
       MeasureJob,
       {}},
  };
  return modes;
}

const TCliMode* FindCliMode(const QString& Name) {
  for (const TCliMode& m : CliModes())
    if (m.Name == Name) return &m;
  return nullptr;
}

TJobResult RunGuarded(const TFileJob& Job, const QString& Path) {
  // Lines a job does not collect (the "File Saved as" lines of the exports) go nowhere: the log
  // belongs to the window, and standard output to what a mode prints.
  TThreadLogSink drop{TLogSink()};
  try {
    return Job(Path);
  } catch (...) {
    TJobResult r;
    r.Error = ExceptionText(std::current_exception());
    return r;
  }
}
