// The data exports read back by readers that are not Kurvix's: a WAV reader and a CSV parser here,
// NumPy (python3) for .npy, sigrok-cli for sigrok sessions. Each compares the samples with the volts
// of the measurements (SampleVoltage, one sample at a time through the reader) and the times of the
// time axis.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstring>
#include <functional>

#include "ExportTestSupport.h"
#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "measure/Voltage.h"
#include "testkit/Codes16Recording.h"
#include "testkit/CodesRecording.h"
#include "testkit/DeltaRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Detect.h"
#include "wfm/RigolWFMFile.h"

namespace {

constexpr uint32_t kSamples = 3000;

struct TRecordingCase {
  const char* Name;
  std::function<QByteArray()> Bytes;
};

// DS1000E/D with one and two channels (a position, a probe factor of 10, an inverted channel),
// DS1000Z with four and with three channels (channels 3 and 4 in lanes of their own), and recordings
// of more than four analog channels: eight interleaved, and seven of eight in runs of their own.
// A recording of Channels analog channels, those of Recorded's bits (bit k: channel k + 1) recorded,
// each with a wave, scale and position of its own.
QByteArray ManyChannels(int Channels, unsigned Recorded, uint32_t Lanes) {
  AddCodesFamily();
  TCodesSetup s;
  s.Headed = true;
  s.Channels = Channels;
  s.Samples = kSamples;
  s.Lanes = Lanes;
  s.SampleRate = 2.5e8;
  std::vector<std::vector<uint8_t>> waves;
  for (int c = 0; c < Channels; ++c) {
    s.Recorded[size_t(c)] = (Recorded >> c) & 1;
    s.Scale[size_t(c)] = 0.1 * (c + 1);
    s.Pos[size_t(c)] = 0.05 * (c - 3);
    const TWaveKind kinds[] = {TWaveKind::Sine, TWaveKind::Square, TWaveKind::Noise};
    waves.push_back(GenerateWave(kinds[c % 3], kSamples, 1 + c, 40 + 10 * c, c));
  }
  return CodesFileBytes(s, [&](int ch, uint32_t j) { return waves[size_t(ch - 1)][j]; });
}

// The code of sample j of channel ch of the 16-bit and decoded recordings: 12-bit waves of their own.
uint16_t Code12(int ch, uint32_t j) {
  switch (ch % 3) {
    case 1:
      return uint16_t(std::lround(2048 + 1700 * std::sin(j / (37.0 + ch))));
    case 2:
      return j % 400 < 150 ? 3600 - uint16_t(j % 9) : 300 + uint16_t(j % 5);
    default:
      return uint16_t((j * 2654435761u) >> 20);
  }
}

// A headed 16-bit recording of one to four channels in either byte order, as bytes.
QByteArray Codes16(int Channels, bool BigEndian) {
  AddCodesFamily();
  TCodes16Setup s;
  s.Headed = true;
  s.Channels = Channels;
  s.Samples = kSamples;
  s.BigEndian = BigEndian;
  s.SampleRate = 5e8;
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("codes16.bin"));
  WriteCodes16File(path, s, Code12);
  return ReadAll(path);
}

// A delta recording (decoded through a cache smaller than a channel) of Channels channels, as bytes.
QByteArray Delta(int Channels) {
  AddCodesFamily();
  TDeltaSetup s;
  s.Channels = Channels;
  s.Samples = kSamples;
  s.BlockSamples = 700;
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("delta.bin"));
  WriteDeltaFile(path, s, [](int ch, uint32_t j) { return uint8_t(Code12(ch, j) >> 4); });
  return ReadAll(path);
}

const std::vector<TRecordingCase>& Recordings() {
  static const std::vector<TRecordingCase> cases = {
      {"e_one_channel",
       [] {
         TWfmFields f;
         f.noDatapoints = kSamples;
         f.ch1 = {.written = 1, .scaleMicroVolts = 200000, .pos = 13, .attenuation = 0x4120};
         return BuildWfm(f, GenerateWave(TWaveKind::Sine, kSamples, 7, 90), {});
       }},
      {"e_two_channels_second_inverted",
       [] {
         TWfmFields f;
         f.noDatapoints = kSamples;
         f.samplingFrequency = 2.5e6f;
         f.timeDelayPicoseconds = 120000000;
         f.ch1 = {.written = 1, .scaleMicroVolts = 2000000, .pos = -40};
         f.ch2 = {.written = 1, .inverted = 1, .scaleMicroVolts = 500000, .pos = 25};
         return BuildWfm(f, GenerateWave(TWaveKind::Square, kSamples, 5, 60),
                         GenerateWave(TWaveKind::Noise, kSamples, 1, 100));
       }},
      {"z_four_channels",
       [] {
         TDs1000zFields z;
         for (int c = 0; c < 4; ++c)
           z.ch[c] = {.enabled = true,
                      .probe = uint8_t(c == 2 ? 9 : 6),
                      .scaleVolts = 0.5f * float(c + 1),
                      .posVolts = -0.25f * float(c)};
         return BuildDs1000z(z,
                             {GenerateWave(TWaveKind::Sine, kSamples, 3, 80),
                              GenerateWave(TWaveKind::Square, kSamples, 9, 70),
                              GenerateWave(TWaveKind::Noise, kSamples, 1, 60),
                              GenerateWave(TWaveKind::Sine, kSamples, 1, 100)},
                             kSamples);
       }},
      {"z_channels_1_3_4",
       [] {
         TDs1000zFields z;
         z.sampleRateGs = 0.25f;
         z.timeOffsetPicoseconds = -3000000;
         for (int c : {0, 2, 3})
           z.ch[c] = {.enabled = true, .scaleVolts = 2.0f, .posVolts = 1.0f, .inverted = uint8_t(c == 3)};
         return BuildDs1000z(z,
                             {GenerateWave(TWaveKind::Square, kSamples, 4, 90),
                              {},
                              GenerateWave(TWaveKind::Sine, kSamples, 2, 50),
                              GenerateWave(TWaveKind::Noise, kSamples, 1, 30)},
                             kSamples);
       }},
      {"codes_eight_channels_interleaved", [] { return ManyChannels(8, 0xFF, 8); }},
      {"codes_seven_of_eight_channels", [] { return ManyChannels(8, 0xFF & ~0x08, 1); }},
      {"codes16_one_channel_little", [] { return Codes16(1, false); }},
      {"codes16_four_channels_big", [] { return Codes16(4, true); }},
      {"codes16_three_channels_little", [] { return Codes16(3, false); }},
      {"delta_three_channels", [] { return Delta(3); }},
  };
  return cases;
}

void PrintTo(const TRecordingCase& c, std::ostream* os) {
  *os << c.Name;
}

class DataExportOfRecording : public testing::TestWithParam<TRecordingCase> {
 protected:
  void SetUp() override {
    FPath = FDir.Write(QStringLiteral("rec.wfm"), GetParam().Bytes());
    FRecording = OpenRecording(FPath);
    ASSERT_TRUE(FRecording->Valid());
    FChannels = ExportedChannels(*FRecording);
    FRange = ExportedRange(*FRecording, {0, FRecording->SampleCount()});
  }
  QString Export(TDataFormat format, TSampleRange range = {0, UINT32_MAX}) {
    const QString out = FDir.Path(QStringLiteral("out.") + DataFormatName(format));
    SaveData(*FRecording, format, range, out);
    return out;
  }
  // Volts of sample j as the measurements take them; below a thousandth of a code step they are 0.
  double Volts(size_t k, uint32_t j) const {
    const double v = SampleVoltage(*FRecording, FChannels[k], j);
    const TChannelVoltage channel(*FRecording, FChannels[k]);
    const auto& table = channel.CodeVoltages();
    return std::fabs(v) < std::fabs(table[1] - table[0]) / 1000 ? 0.0 : v;
  }
  double Time(uint32_t j) const { return TSampleClock(*FRecording).TimeOf(j); }

  TTestDir FDir;
  QString FPath;
  std::unique_ptr<TRecording> FRecording;
  std::vector<TChannel> FChannels;
  TSampleRange FRange;
};

// ---- values CSV ----

TEST_P(DataExportOfRecording, ValuesCsvHasAColumnPerRecordedChannelAndTheVoltsOfEverySample) {
  // A comma as the user's decimal separator changes nothing: the text is for programs.
  const TSeparatorScope comma(QLatin1Char(','));
  const QList<QByteArray> lines = ReadAll(Export(TDataFormat::Values)).split('\n');
  QByteArray header = "time_s";
  for (const TChannel ch : FChannels) header += ",ch" + QByteArray::number(int(ch)) + "_v";
  ASSERT_EQ(lines.first(), header);
  ASSERT_EQ(lines.size(), qsizetype(FRange.Count()) + 2);  // the header, the rows, the empty rest
  EXPECT_TRUE(lines.last().isEmpty());
  for (uint32_t r = 0; r < FRange.Count(); ++r) {
    const uint32_t j = FRange.First + r;
    const QList<QByteArray> f = lines[1 + r].split(',');
    ASSERT_EQ(f.size(), qsizetype(1 + FChannels.size())) << r;
    bool ok = false;
    const double t = f[0].toDouble(&ok);
    ASSERT_TRUE(ok) << f[0].constData();
    ASSERT_NEAR(t, Time(j), std::fabs(Time(j)) * 1e-13) << r;
    for (size_t k = 0; k < FChannels.size(); ++k) {
      ASSERT_LE(f[1 + k].size(), 21);  // 14 significant digits at most, sign, point and exponent
      ASSERT_NEAR(f[1 + k].toDouble(&ok), Volts(k, j), std::fabs(Volts(k, j)) * 1e-13) << r << " k" << k;
      ASSERT_TRUE(ok);
    }
  }
}

// ---- WAV, read by the reader below ----

struct TWav {
  uint16_t Format = 0, Channels = 0, Bits = 0;
  uint32_t Rate = 0, Frames = 0, FactFrames = 0;
  QByteArray SubFormat;
  std::vector<float> Samples;
};

template <class T>
T Little(const QByteArray& b, qsizetype at) {
  T v{};
  std::memcpy(&v, b.constData() + at, sizeof v);
  return v;
}

// Walks the RIFF chunks as any reader does; a chunk it does not know is skipped.
TWav ReadWav(const QByteArray& b) {
  TWav w;
  EXPECT_EQ(b.left(4), "RIFF");
  EXPECT_EQ(Little<uint32_t>(b, 4), uint32_t(b.size() - 8));
  EXPECT_EQ(b.mid(8, 4), "WAVE");
  for (qsizetype at = 12; at + 8 <= b.size();) {
    const QByteArray id = b.mid(at, 4);
    const uint32_t size = Little<uint32_t>(b, at + 4);
    const qsizetype body = at + 8;
    if (id == "fmt ") {
      w.Format = Little<uint16_t>(b, body);
      w.Channels = Little<uint16_t>(b, body + 2);
      w.Rate = Little<uint32_t>(b, body + 4);
      EXPECT_EQ(Little<uint16_t>(b, body + 12), 4 * w.Channels);  // block align
      w.Bits = Little<uint16_t>(b, body + 14);
      if (w.Format == 0xFFFE) w.SubFormat = b.mid(body + 24, 16);
    } else if (id == "fact") {
      w.FactFrames = Little<uint32_t>(b, body);
    } else if (id == "data") {
      w.Frames = size / (4u * std::max<uint16_t>(w.Channels, 1));
      w.Samples.resize(size / 4);
      std::memcpy(w.Samples.data(), b.constData() + body, size);
    }
    at = body + size + (size & 1);
  }
  return w;
}

TEST_P(DataExportOfRecording, WavHoldsFloatVoltsAtTheRecordingsRate) {
  const TWav w = ReadWav(ReadAll(Export(TDataFormat::Wav)));
  EXPECT_EQ(w.Channels, FChannels.size());
  EXPECT_EQ(w.Bits, 32);
  if (FChannels.size() > 2) {
    EXPECT_EQ(w.Format, 0xFFFE);
    EXPECT_EQ(w.SubFormat.toHex(), "0300000000001000800000aa00389b71");  // IEEE float
  } else {
    EXPECT_EQ(w.Format, 3);
  }
  EXPECT_EQ(w.Rate, uint32_t(std::lround(FRecording->SampleRate())));
  ASSERT_EQ(w.Frames, FRange.Count());
  EXPECT_EQ(w.FactFrames, FRange.Count());
  for (uint32_t r = 0; r < w.Frames; ++r)
    for (size_t k = 0; k < FChannels.size(); ++k)
      ASSERT_EQ(w.Samples[r * FChannels.size() + k], static_cast<float>(Volts(k, FRange.First + r))) << r;
}

// ---- .npy, read by NumPy ----

// A python3 that has NumPy: the system's first (scripts/setup installs python3-numpy there), then
// the one on the path.
QString PythonWithNumpy() {
  for (const QString& candidate :
       {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
    if (candidate.isEmpty()) continue;
    QProcess p;
    p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import numpy")});
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return candidate;
  }
  return QString();
}

QByteArray RunTool(const QString& program, const QStringList& args, int* status = nullptr) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
  if (status) *status = p.exitCode();
  EXPECT_TRUE(p.readAllStandardError().isEmpty() || status) << program.toStdString();
  return p.readAllStandardOutput();
}

TEST_P(DataExportOfRecording, NpyLoadsInNumpyWithTimeAndVoltsAsFloat64) {
  const QString python = PythonWithNumpy();
  if (python.isEmpty()) GTEST_SKIP() << "No python3 with NumPy (scripts/setup installs python3-numpy).";
  const QString file = Export(TDataFormat::Npy);
  const QList<QByteArray> lines =
      RunTool(python, {QStringLiteral("-c"),
                       QStringLiteral("import numpy, sys\n"
                                      "a = numpy.load(sys.argv[1])\n"
                                      "print(a.dtype.str, a.shape[0], a.shape[1], a.flags['C_CONTIGUOUS'])\n"
                                      "for row in a: print(','.join(v.hex() for v in row.tolist()))\n"),
                       file})
          .trimmed()
          .split('\n');
  ASSERT_EQ(lines.first(), "<f8 " + QByteArray::number(FRange.Count()) + ' ' +
                               QByteArray::number(qulonglong(1 + FChannels.size())) + " True");
  ASSERT_EQ(lines.size(), qsizetype(FRange.Count()) + 1);
  // Exact values: Python's float.hex and C's %a name the same double.
  for (uint32_t r = 0; r < FRange.Count(); ++r) {
    const QList<QByteArray> f = lines[1 + r].split(',');
    ASSERT_EQ(f.size(), qsizetype(1 + FChannels.size()));
    const double t = Time(FRange.First + r);
    EXPECT_EQ(std::strtod(f[0].constData(), nullptr), t) << r << ' ' << f[0].constData();
    for (size_t k = 0; k < FChannels.size(); ++k)
      ASSERT_EQ(std::strtod(f[1 + k].constData(), nullptr), Volts(k, FRange.First + r)) << r << " k" << k;
  }
}

// ---- sigrok sessions, read by sigrok-cli ----

QString SigrokCli() {
  return QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
}

#define SKIP_WITHOUT_SIGROK()                                                                     \
  if (SigrokCli().isEmpty())                                                                      \
  GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup installs it): the sessions cannot " \
                  "be read back."

// The samples of a session as sigrok itself writes them out: its WAV output (float32 frames, the
// sizes left at 0xFFFFFFFF as a stream's are), converted by sigrok-cli in a folder of its own.
std::vector<float> SigrokFrames(const QString& session, uint16_t* channels) {
  TTestDir dir;
  const QString wav = dir.Path(QStringLiteral("sigrok.wav"));
  int status = -1;
  RunTool(
      SigrokCli(),
      {QStringLiteral("-i"), session, QStringLiteral("-O"), QStringLiteral("wav"), QStringLiteral("-o"), wav},
      &status);
  EXPECT_EQ(status, 0);
  const QByteArray b = ReadAll(wav);
  const qsizetype data = b.indexOf("data");
  if (b.left(4) != "RIFF" || data < 0 || b.size() < 36) {
    ADD_FAILURE() << "sigrok-cli wrote no WAV";
    return {};
  }
  EXPECT_EQ(Little<uint16_t>(b, 20), 3);  // float
  *channels = Little<uint16_t>(b, 22);
  std::vector<float> frames(size_t(b.size() - data - 8) / 4);
  std::memcpy(frames.data(), b.constData() + data + 8, frames.size() * 4);
  return frames;
}

TEST_P(DataExportOfRecording, SigrokCliShowsTheChannelsTheRateAndTheVolts) {
  SKIP_WITHOUT_SIGROK();
  const QString file = Export(TDataFormat::Sigrok);
  const QByteArray show = RunTool(SigrokCli(), {QStringLiteral("-i"), file, QStringLiteral("--show")});
  EXPECT_TRUE(
      show.contains("Samplerate: " + QByteArray::number(qulonglong(std::llround(FRecording->SampleRate())))))
      << show.constData();
  EXPECT_TRUE(show.contains("Channels: " + QByteArray::number(qulonglong(FChannels.size()))))
      << show.constData();
  for (const TChannel ch : FChannels)
    EXPECT_TRUE(show.contains("- " + FRecording->Label(ch).toUtf8() + ": analog")) << show.constData();
  EXPECT_TRUE(show.contains("Analog sample count: " + QByteArray::number(FRange.Count())))
      << show.constData();

  uint16_t channels = 0;
  const std::vector<float> frames = SigrokFrames(file, &channels);
  ASSERT_EQ(channels, FChannels.size());
  ASSERT_EQ(frames.size(), size_t(FRange.Count()) * FChannels.size());
  for (uint32_t r = 0; r < FRange.Count(); ++r)
    for (size_t k = 0; k < FChannels.size(); ++k)
      ASSERT_EQ(frames[r * FChannels.size() + k], static_cast<float>(Volts(k, FRange.First + r)))
          << r << " k" << k;
}

// ---- what every format shares ----

const TDataFormat kFormats[] = {TDataFormat::Values, TDataFormat::Sigrok, TDataFormat::Wav, TDataFormat::Npy};

TEST_P(DataExportOfRecording, ARangeWritesItsSamplesOnly) {
  const TSampleRange part{100, 1100};
  const TWav w = ReadWav(ReadAll(Export(TDataFormat::Wav, part)));
  ASSERT_EQ(w.Frames, part.Count());
  EXPECT_EQ(w.Samples[0], static_cast<float>(Volts(0, part.First)));
  EXPECT_EQ(w.Samples[(part.Count() - 1) * FChannels.size()], static_cast<float>(Volts(0, part.Last - 1)));
  const QList<QByteArray> rows = ReadAll(Export(TDataFormat::Values, part)).split('\n');
  ASSERT_EQ(rows.size(), qsizetype(part.Count()) + 2);
  EXPECT_NEAR(rows[1].split(',')[0].toDouble(), Time(part.First), std::fabs(Time(part.First)) * 1e-13);
}

TEST_P(DataExportOfRecording, ACancelledExportLeavesNoFileAndAnEarlierOneAsItWas) {
  for (const TDataFormat format : kFormats) {
    SCOPED_TRACE(DataFormatName(format).toStdString());
    const QString out = FDir.Path(QStringLiteral("cancelled.") + DataFormatName(format));
    // Cancelled at once, and cancelled after the first report that some samples are done.
    for (const bool atOnce : {true, false}) {
      EXPECT_THROW(SaveData(*FRecording, format, {0, UINT32_MAX}, out,
                            [atOnce](uint64_t done, uint64_t) { return !atOnce && done == 0; }),
                   EExportCancelled);
      EXPECT_FALSE(QFile::exists(out));
    }
    FDir.Write(QStringLiteral("cancelled.") + DataFormatName(format), "earlier");
    EXPECT_THROW(
        SaveData(*FRecording, format, {0, UINT32_MAX}, out, [](uint64_t, uint64_t) { return false; }),
        EExportCancelled);
    EXPECT_EQ(ReadAll(out), "earlier");
  }
  // Nothing else is left in the folder: no temporary file.
  QStringList names = FolderEntries(FDir.Path(QString()));
  names.removeAll(QStringLiteral("rec.wfm"));
  for (const TDataFormat format : kFormats)
    names.removeAll(QStringLiteral("cancelled.") + DataFormatName(format));
  EXPECT_TRUE(names.isEmpty()) << names.join(QLatin1Char(' ')).toStdString();
}

TEST_P(DataExportOfRecording, ProgressRunsFromZeroToTheTotal) {
  for (const TDataFormat format : kFormats) {
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    QByteArray bytes;
    WriteData(
        *FRecording, format, {0, UINT32_MAX}, [&](const char* d, qsizetype n) { bytes.append(d, n); },
        [&](uint64_t done, uint64_t total) {
          reports.emplace_back(done, total);
          return true;
        });
    ASSERT_GE(reports.size(), 2u) << DataFormatName(format).toStdString();
    EXPECT_EQ(reports.front().first, 0u);
    EXPECT_EQ(reports.back().first, reports.back().second);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1].first, reports[i].first);
    EXPECT_FALSE(bytes.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, DataExportOfRecording, testing::ValuesIn(Recordings()),
                         [](const testing::TestParamInfo<TRecordingCase>& info) { return info.param.Name; });

TEST(DataExport, FileNamesKeepTheInstrumentsCsvName) {
  EXPECT_EQ(DataFileName(QStringLiteral("/d/run1.WFM"), TDataFormat::Values),
            QStringLiteral("/d/run1_values.csv"));
  EXPECT_EQ(DataFileName(QStringLiteral("/d/run1.WFM"), TDataFormat::Sigrok), QStringLiteral("/d/run1.sr"));
  EXPECT_EQ(DataFileName(QStringLiteral("/d/run1.WFM"), TDataFormat::Wav), QStringLiteral("/d/run1.wav"));
  EXPECT_EQ(DataFileName(QStringLiteral("/d/run1.WFM"), TDataFormat::Npy), QStringLiteral("/d/run1.npy"));
  for (const TDataFormat f : kFormats) EXPECT_EQ(DataFormatNamed(DataFormatName(f)), f);
  EXPECT_FALSE(DataFormatNamed(QStringLiteral("csv")));
}

TEST(DataExport, AnOutputThatCannotBeWrittenFailsAndLeavesNothing) {
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 100;
  const auto rec = OpenRecording(
      dir.Write(QStringLiteral("r.wfm"), BuildWfm(f, GenerateWave(TWaveKind::Sine, 100, 1, 50), {})));
  for (const TDataFormat format : kFormats) {
    EXPECT_THROW(SaveData(*rec, format, {0, 100}, dir.Path(QStringLiteral("missing/out.x"))), EFCreateError);
    // The recording itself is never the output.
    EXPECT_THROW(SaveData(*rec, format, {0, 100}, rec->RecordingFileName()), EFCreateError);
  }
  EXPECT_EQ(FolderEntries(dir.Path(QString())), QStringList{QStringLiteral("r.wfm")});
}

// A rate of zero has no times and no WAV or sigrok rate: refused before a byte is written.
TEST(DataExport, ARateOfZeroIsRefusedBeforeAnythingIsWritten) {
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 100;
  f.samplingFrequency = 0;
  const auto rec = OpenRecording(
      dir.Write(QStringLiteral("r.wfm"), BuildWfm(f, GenerateWave(TWaveKind::Sine, 100, 1, 50), {})));
  for (const TDataFormat format : kFormats) {
    QByteArray bytes;
    EXPECT_THROW(WriteData(*rec, format, {0, 100}, [&](const char* d, qsizetype n) { bytes.append(d, n); }),
                 Exception);
    EXPECT_TRUE(bytes.isEmpty());
  }
}

// The session leaves as it is made: by the time the last sample is read, every analog chunk has
// reached the sink (before, the whole archive was built in memory and only then handed on). A
// recording of several chunks, which sigrok reads back whole.
TEST(DataExport, TheSigrokSessionReachesTheSinkChunkByChunk) {
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 2500000;
  const std::vector<uint8_t> wave = GenerateWave(TWaveKind::Sine, f.noDatapoints, 9, 90);
  const auto rec = OpenRecording(dir.Write(QStringLiteral("r.wfm"), BuildWfm(f, wave, {})));
  const TSampleRange range = ExportedRange(*rec, {0, UINT32_MAX});
  QByteArray bytes;
  qsizetype atLastSample = -1, atFirstSample = -1;
  WriteData(
      *rec, TDataFormat::Sigrok, range, [&](const char* d, qsizetype n) { bytes.append(d, n); },
      [&](uint64_t done, uint64_t) {
        if (done > 0 && atFirstSample < 0) atFirstSample = bytes.size();
        if (done >= range.Count() && atLastSample < 0) atLastSample = bytes.size();
        return true;
      });
  EXPECT_LT(atFirstSample, 4096) << "the first block is read before any chunk is complete";
  EXPECT_GE(atLastSample, qsizetype(range.Count()) * 4) << "every chunk is out once its samples are read";
  EXPECT_GT(bytes.size(), atLastSample) << "only the zip's directory follows";
  if (SigrokCli().isEmpty()) return;
  const QString out = dir.Write(QStringLiteral("r.sr"), bytes);
  uint16_t channels = 0;
  const std::vector<float> frames = SigrokFrames(out, &channels);
  EXPECT_EQ(channels, 1);
  ASSERT_EQ(frames.size(), size_t(range.Count()));
  const std::array<double, 256> volts = TChannelVoltage(*rec, 1).CodeVoltages();
  for (const uint32_t j : {range.First, range.First + (1u << 20), range.Last - 1})
    EXPECT_EQ(frames[j - range.First], static_cast<float>(volts[wave[j]])) << j;
}

// A session that its zip's 32-bit offsets cannot hold is refused before a byte is written, however
// deep: a sparse DS1000E/D file of a billion samples (a gigabyte that takes no disk).
TEST(DataExport, ASigrokSessionBeyondFourGibibytesIsRefusedBeforeAnythingIsWritten) {
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 100;
  QByteArray bytes = BuildWfm(f, GenerateWave(TWaveKind::Sine, 100, 1, 50), {});
  const uint32_t depth = 1100000000;
  std::memcpy(bytes.data() + 28, &depth, 4);
  const QString path = dir.Write(QStringLiteral("r.wfm"), bytes);
  ASSERT_TRUE(QFile::resize(path, 272 + qint64(depth)));
  const auto rec = std::make_unique<TRigolWFMFile>();
  rec->Open(path);
  bytes.clear();
  try {
    WriteData(*rec, TDataFormat::Sigrok, {0, UINT32_MAX},
              [&](const char* d, qsizetype n) { bytes.append(d, n); });
    ADD_FAILURE() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("A sigrok session holds at most 4 GiB;"))) << e.what();
  }
  EXPECT_TRUE(bytes.isEmpty());
}

}  // namespace

namespace {

// No recording read so far holds logic lanes; a recording that reports some, over bytes whose
// values are known (channel 1's codes), shows the path: sigrok-cli must give back those bytes.
class TWithLogicLanes : public TRigolWFMFile {
 public:
  explicit TWithLogicLanes(int lanes) : FLanes(lanes) {}
  int LogicLanes() const override { return FLanes; }
  TCodeLayout LogicLayout() const override { return CodeLayout(1); }

 private:
  int FLanes;
};

TEST(DataExportLogic, SigrokCliReadsTheLanesBackBitForBit) {
  SKIP_WITHOUT_SIGROK();
  TTestDir dir;
  TWfmFields f;
  f.noDatapoints = 5000;
  const std::vector<uint8_t> codes = GenerateWave(TWaveKind::Noise, 5000, 1, 120);
  const QString path = dir.Write(QStringLiteral("r.wfm"), BuildWfm(f, codes, {}));
  // Eight lanes take a byte per sample, twelve two (the second byte the next sample's code).
  for (const int lanes : {8, 12}) {
    SCOPED_TRACE(lanes);
    TWithLogicLanes rec(lanes);
    rec.Open(path);
    const TSampleRange range{100, 4100};
    const QString out = dir.Path(QStringLiteral("logic.sr"));
    SaveData(rec, TDataFormat::Sigrok, range, out);
    const QByteArray show = RunTool(SigrokCli(), {QStringLiteral("-i"), out, QStringLiteral("--show")});
    EXPECT_TRUE(show.contains("- D0: logic")) << show.constData();
    EXPECT_TRUE(show.contains("- D" + QByteArray::number(lanes - 1) + ": logic")) << show.constData();
    EXPECT_FALSE(show.contains("- D" + QByteArray::number(lanes) + ":")) << show.constData();
    EXPECT_TRUE(show.contains("- CH1: analog")) << show.constData();
    // sigrok-cli's "bits" output: a line of 0s and 1s per lane (it prints analog samples as text
    // lines of their own, which are left out).
    const QList<QByteArray> lines = RunTool(SigrokCli(), {QStringLiteral("-i"), out, QStringLiteral("-O"),
                                                          QStringLiteral("bits:width=0")})
                                        .split('\n');
    std::vector<QByteArray> states(static_cast<size_t>(lanes));
    for (const QByteArray& line : lines) {
      const qsizetype colon = line.indexOf(':');
      if (!line.startsWith('D') || colon < 0) continue;
      const int lane = line.mid(1, colon - 1).toInt();
      ASSERT_LT(lane, lanes);
      states[size_t(lane)] += line.mid(colon + 1).replace(' ', QByteArray());
    }
    for (int lane = 0; lane < lanes; ++lane) {
      ASSERT_EQ(states[size_t(lane)].size(), qsizetype(range.Count())) << lane;
      for (uint32_t i = 0; i < range.Count(); ++i) {
        // Lane k: bit k % 8 of the sample's byte k / 8 (the second byte is the next sample's code).
        const uint8_t byte = codes[size_t(range.First + i + uint32_t(lane / 8))];
        ASSERT_EQ(states[size_t(lane)][i], (byte >> (lane % 8)) & 1 ? '1' : '0') << lane << ' ' << i;
      }
    }
  }
}

// ---- exact volts of 16-bit and decoded channels ----

// Every export of a 16-bit recording (one and four channels, either byte order) holds for every
// sample (code - zero) * voltsPerCode exactly, and of a decoded one its line's volts (the values
// CSV within its 14 digits): the CSV's text
// and the values CSV's numbers parsed, the WAV's floats and the .npy's doubles read. Long enough for
// several blocks of each export.
struct TExactCase {
  const char* Name;
  int Channels;
  bool BigEndian;
  bool Delta;
};

class ExactVolts : public testing::TestWithParam<TExactCase> {};

TEST_P(ExactVolts, EveryExportHoldsEachSamplesVolts) {
  const TExactCase& c = GetParam();
  constexpr uint32_t n = 140000;
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("rec.bin"));
  std::unique_ptr<TRecording> rec;
  std::function<uint32_t(int, uint32_t)> code;
  if (c.Delta) {
    TDeltaSetup s;
    s.Channels = c.Channels;
    s.Samples = n;
    s.BlockSamples = 1000;
    code = [](int ch, uint32_t j) { return uint32_t(Code12(ch, j) >> 4); };
    WriteDeltaFile(path, s, [&](int ch, uint32_t j) { return uint8_t(code(ch, j)); });
    rec = std::make_unique<TDeltaRecording>(path, s);
  } else {
    TCodes16Setup s;
    s.Channels = c.Channels;
    s.Samples = n;
    s.BigEndian = c.BigEndian;
    code = [](int ch, uint32_t j) { return uint32_t(Code12(ch, j)); };
    WriteCodes16File(path, s, Code12);
    rec = std::make_unique<TCodes16Recording>(path, s);
  }
  // The volts of a code: (code - zero) * voltsPerCode, or the decoded channel's line's.
  const auto volts = [&](int ch, uint32_t j) {
    if (c.Delta) return CodeVolts(rec->VoltsLine(ch), code(ch, j));
    return (double(code(ch, j)) - TCodes16Recording::kZeroCode) * TCodes16Recording::kVoltsPerCode;
  };
  const auto csvText = [&](int ch, uint32_t j) {
    if (c.Delta) return FloatToStrG(LineCsvVolts(rec->CsvVoltsLine(ch), code(ch, j)), 15);
    return FloatToStrG(volts(ch, j), 15);
  };
  const auto data = [&](TDataFormat format) {
    QByteArray bytes;
    WriteData(*rec, format, {0, n}, [&](const char* d, qsizetype size) { bytes.append(d, size); });
    return bytes;
  };

  const QStringList csv = CsvLines(BuildCsv(*rec));
  ASSERT_EQ(csv.size(), qsizetype(10 + n));
  const QList<QByteArray> values = data(TDataFormat::Values).split('\n');
  ASSERT_EQ(values.size(), qsizetype(n) + 2);
  const TWav wav = ReadWav(data(TDataFormat::Wav));
  ASSERT_EQ(wav.Samples.size(), size_t(n) * size_t(c.Channels));
  const QByteArray npy = data(TDataFormat::Npy);
  const qsizetype npyData = 10 + Little<uint16_t>(npy, 8);
  ASSERT_EQ(npy.size(), npyData + qsizetype(n) * (1 + c.Channels) * 8);
  for (uint32_t j = 0; j < n; ++j) {
    const QStringList csvFields = csv[qsizetype(10 + j)].split(QLatin1Char(','));
    const QList<QByteArray> valueFields = values[qsizetype(1 + j)].split(',');
    ASSERT_EQ(csvFields.size(), 1 + c.Channels) << j;
    ASSERT_EQ(valueFields.size(), 1 + c.Channels) << j;
    for (int ch = 1; ch <= c.Channels; ++ch) {
      const double v = volts(ch, j);
      ASSERT_EQ(csvFields[ch], csvText(ch, j)) << j << " ch" << ch;
      // The values CSV writes at most 14 significant digits: exact for the 16-bit line's binary
      // fractions, within their rounding for the decoded channel's line.
      if (c.Delta)
        ASSERT_NEAR(valueFields[ch].toDouble(), v, std::fabs(v) * 1e-13) << j << " ch" << ch;
      else
        ASSERT_EQ(valueFields[ch].toDouble(), v) << j << " ch" << ch;
      ASSERT_EQ(wav.Samples[size_t(j) * size_t(c.Channels) + size_t(ch - 1)], static_cast<float>(v)) << j;
      ASSERT_EQ(Little<double>(npy, npyData + (qsizetype(j) * (1 + c.Channels) + ch) * 8), v) << j;
    }
  }
}

const TExactCase kExactCases[] = {
    {"codes16_one_channel_little", 1, false, false},
    {"codes16_one_channel_big", 1, true, false},
    {"codes16_four_channels_little", 4, false, false},
    {"codes16_four_channels_big", 4, true, false},
    {"delta_two_channels", 2, false, true},
};
INSTANTIATE_TEST_SUITE_P(Recordings, ExactVolts, testing::ValuesIn(kExactCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
