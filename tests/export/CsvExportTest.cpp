/*
 * Exports small recordings, mostly built in a fresh temporary folder, to CSV and compares the text
 * byte by byte or line by line with literal lines or with a slow per-sample rule. BuildCsv and
 * WriteCsv are used where only the text matters; SaveFileAsCSV is used where the file, the log
 * line and the folder's contents matter. A failed export must raise the right error, log nothing
 * and leave the folder as it was, so those tests list the folder afterwards. The decimal separator
 * is state shared by the whole process: it shapes both the export and the expected text, so a test
 * sets it before building either.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <csignal>

#include "ExportTestSupport.h"
#include "export/CsvExport.h"
#include "export/ExportNames.h"
#include "measure/SampleTime.h"
#include "platform/Errors.h"
#include "testkit/CodesRecording.h"
#include "wfm/RigolWFMFile.h"

namespace {

// The headers are written out literally, spelling included, so any change to the exported wording
// fails here. Column A carries only the row titles, which is why the first channel is column B in
// the formulas.
const QString kHeader1 = QStringLiteral(
    "Channel,Ch1,Ch2,\"This does not contain timing information, but contains all of the datapoits\"");
// Rows are counted from 1 as in a spreadsheet: B2 is the Pos line and B4 the Scale line of channel
// 1.
const QString kHeader7 = QStringLiteral("Position1,\"=B2*B4\",=C2*C4");
const QString kHeader8 = QStringLiteral("Height,0,0");
// The row range is fixed and does not follow the sample count; the five-sample test expects the
// same text. Sample j stands on row 11 + j, so row 18, where the range begins, is sample 7.
const QString kHeader9 = QStringLiteral(
    "Min,\"=Min(B18:B8250)\",=Min(C18:C8250),\"We ignore the first few pieces of data, usually weird data\"");
const QString kHeader10 = QStringLiteral(
    "Max,\"=Max(B18:B8250)\",=Max(C18:C8250),\"We ignore the first few pieces of data, usually weird data\"");

// The sample line as the plain per-sample rule forms it: each channel's sample through the reader,
// times its factor, in extended precision.
QString ReferenceLine(const TRigolWFMFile& f, uint32_t j) {
  // Both operands are widened before the multiplication, so the product is not rounded to double
  // first, which could change the last printed digits. The leading comma leaves column A empty.
  // Format uses the current decimal separator, so this must run under the same separator as the
  // export it is compared with.
  return Format(
      QStringLiteral(",%g,%g"),
      {static_cast<long double>(f.GetChannelData(1, j)) * static_cast<long double>(f.GetChAttenuation(1)),
       static_cast<long double>(f.GetChannelData(2, j)) * static_cast<long double>(f.GetChAttenuation(2))});
}

// Compares each line after the ten headers with the reference. The count is asserted first because
// the loop indexes the list without a further check. A fatal failure here leaves only this helper,
// and the calling test goes on.
void ExpectSampleLinesMatchReference(const TRigolWFMFile& f, const QStringList& lines) {
  const uint32_t n = f.NoDatapoints();
  ASSERT_EQ(lines.size(), qsizetype(10) + n);
  for (uint32_t j = 0; j < n; ++j) {
    const QString expected = ReferenceLine(f, j);
    if (lines[10 + j] != expected) {
      // One mismatch is reported and the rest skipped; a wrong scale would otherwise print a
      // failure for nearly every sample.
      ADD_FAILURE() << "sample " << j << ": " << lines[10 + j].toStdString()
                    << " != " << expected.toStdString();
      return;
    }
  }
}

// Codes count downwards from 125 at zero volts, with 25 codes to a division. Channel 2's first
// code, 150, gives (125 - 150) / 25 * 0.5 V * 10 = -5, and channel 1's code 255 gives -5.2. The
// position shifts no sample: code 125 of channel 1 gives 0 although its Pos line says -1.
TEST(CsvExport, TwoChannelRecordingGivesHeaderAndOneLinePerSample) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 5;
  // Position and original position are in the same 25 steps per division: -25 gives Pos -1 at 1
  // V/div. The original position 50 gives 50 / 25 * 1 V = 2; with the original scale of 2 V it
  // would be 4, so the two scales differ on purpose.
  fields.ch1 = {.written = 1,
                .scaleMicroVolts = 1000000,
                .pos = -25,
                .attenuation = ra_1,
                .scaleOrigMicroVolts = 2000000,
                .posOrig = 50};
  fields.ch2 = {.written = 1, .scaleMicroVolts = 500000, .pos = 50, .attenuation = ra_10};
  auto f = OpenRecording(dir, "two.wfm", BuildWfm(fields, {125, 0, 250, 255, 100}, {150, 75, 125, 0, 250}));

  const QByteArray text = BuildCsv(*f);
  ASSERT_TRUE(text.endsWith("\r\n"));
  // Equal counts mean that no line feed stands without a carriage return before it.
  EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends with CR LF";
  const QStringList lines = CsvLines(text);
  const QStringList expected = {
      kHeader1,      "Pos,-1,1",
      "PosOrig,2,1",  // scaled with GetChScale, not with the original scale
      "Scale,1,0.5", "ScaleOrig,2,0.5", "Atten,1,10", kHeader7, kHeader8, kHeader9, kHeader10,
      ",0,-5",  // line 11: sample 0; channel 2 from its own bytes after channel 1's, times 10
      ",5,10",       ",-5,0",           ",-5.2,25",
      ",1,-25",  // line 10 + N: sample N - 1
  };
  EXPECT_EQ(lines, expected);
  ExpectSampleLinesMatchReference(*f, lines);
}

// A recording of more than four analog channels has a column for each recorded one, in order, with
// each channel's own volts, and the formulas name the columns after D.
TEST(CsvExport, EightChannelsGiveAColumnEach) {
  TTestDir dir;
  // The same codes are stored once in eight lanes and once in a single one. Both runs are held to
  // the same expected values, so the layout in the file must not show in the text.
  for (const uint32_t lanes : {8u, 1u}) {
    SCOPED_TRACE(lanes);
    TCodesSetup s;
    s.Channels = 8;
    s.Samples = 300;
    s.Lanes = lanes;
    for (size_t i = 0; i < 8; ++i) {
      // The gap lies in the middle so that a column index and a channel number part ways: the
      // sixth column belongs to channel 7. A mix-up of the two would pass if the last channel were
      // the one left out.
      s.Recorded[i] = i != 5;  // channel 6 not recorded
      s.Scale[i] = 0.5 * double(i + 1);
      s.Pos[i] = 0.1 * double(i);
    }
    const QString path = dir.Path(QStringLiteral("codes%1.bin").arg(lanes));
    // The code wraps at 256 and differs between the channels at the same sample, for example 29
    // for channel 1 and 232 for channel 8 at sample 0, so swapped columns are noticed.
    WriteCodesFile(path, s, [](int ch, uint32_t j) { return uint8_t(ch * 29 + j * 7); });
    const TCodesRecording rec(path, s);
    const QStringList lines = CsvLines(BuildCsv(rec));
    ASSERT_EQ(lines.size(), 10 + 300);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Channel,Ch1,Ch2,Ch3,Ch4,Ch5,Ch7,Ch8,\"")));
    EXPECT_EQ(lines[7], QStringLiteral("Height,0,0,0,0,0,0,0"));
    // Seven channel columns after the empty column A end at H.
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(",=H2*H4")));
    const int channels[] = {1, 2, 3, 4, 5, 7, 8};
    // A step of 37 samples moves the code by 37 * 7 = 259, which is 3 modulo 256, so the nine
    // lines looked at have different codes in each channel.
    for (uint32_t j = 0; j < 300; j += 37) {
      const QStringList f = lines[10 + int(j)].split(QLatin1Char(','));
      // Eight fields are the empty column A and seven values. Splitting at commas works only while
      // the decimal separator is not a comma.
      ASSERT_EQ(f.size(), 8) << j;
      for (size_t k = 0; k < 7; ++k) {
        const TCodeTableX volts = rec.CsvVolts(channels[k]);
        const uint8_t code = uint8_t(channels[k] * 29 + j * 7);
        EXPECT_EQ(f[qsizetype(k + 1)], FloatToStrG(volts[code], 15)) << j << " ch" << channels[k];
      }
    }
  }
}

// Both columns are always filled: with one recorded channel they come from the same sample bytes,
// each with its own channel's scale and factor; a flag byte of 2 counts twice for the layout.
struct TLayoutCase {
  const char* name;
  // These go into the file as they are: the flag's value, and not just whether it is zero, decides
  // where channel 2's samples are looked for.
  uint8_t written1, written2;
  std::vector<uint8_t> samples;  // as stored from byte 272
  QStringList sampleLines;
};

// With flags 2 and 0 and three samples, channel 1 takes bytes 0 to 2 and channel 2 bytes 3 to 5.
// Code 100 in byte 3 is then one division up: 0.2 V * 100 = 20. With one recorded channel both
// columns read byte 0, whose code 0 is five divisions up, giving 5 for channel 1 and 5 * 0.2 * 100
// = 100 for channel 2.
TEST(CsvExport, ColumnsFollowTheReadersSampleLayout) {
  // Channel 1: 1 V/div, factor 1; channel 2: 0.2 V/div, factor 100.
  const TLayoutCase cases[] = {
      {"only channel 1", 1, 0, {0, 125, 250}, {",5,100", ",0,0", ",-5,-100"}},
      {"only channel 2", 0, 1, {0, 125, 250}, {",5,100", ",0,0", ",-5,-100"}},
      {"flag bytes 2 and 0", 2, 0, {0, 125, 250, 100, 150, 125}, {",5,20", ",0,-20", ",-5,0"}},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    TWfmFields fields;
    fields.noDatapoints = 3;
    fields.ch1 = {.written = c.written1, .scaleMicroVolts = 1000000, .attenuation = ra_1};
    fields.ch2 = {.written = c.written2, .scaleMicroVolts = 200000, .attenuation = ra_100};
    auto f = OpenRecording(dir, "layout.wfm", BuildWfm(fields, c.samples));
    const QStringList lines = CsvLines(BuildCsv(*f));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.mid(10), c.sampleLines);
    EXPECT_EQ(lines[3], "Scale,1,0.2");
    EXPECT_EQ(lines[5], "Atten,1,100");
    ExpectSampleLinesMatchReference(*f, lines);
  }
}

// No recorded channel counts as a successful export: the file is created and logged, but not even
// the header lines are written.
TEST(CsvExport, RecordingWithoutChannelsGivesAnEmptyFileAndTheLogLine) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 4;
  fields.ch1.written = 0;
  fields.ch2.written = 0;
  auto f = OpenRecording(dir, "none.wfm", BuildWfm(fields, {1, 2, 3, 4}));
  TLogCapture log;
  const QString path = SaveFileAsCSV(f.get());
  EXPECT_EQ(path, dir.Path("none_.csv"));
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFile(path).size(), 0);
  EXPECT_EQ(log.Lines, QStringList{"File Saved as CSV: " + path});
}

TEST(CsvExport, ChannelWithoutSamplesGivesTheTenHeaderLines) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 0;
  auto f = OpenRecording(dir, "empty.wfm", BuildWfm(fields, std::vector<uint8_t>{}));
  const QByteArray text = BuildCsv(*f);
  const QStringList lines = CsvLines(text);
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], kHeader1);
  EXPECT_EQ(lines[9], kHeader10);
  EXPECT_TRUE(text.endsWith(kHeader10.toLatin1() + "\r\n"));
}

// Cut within its last page, a mapped file reads zeros where its samples were, without any fault: the
// export must notice before it keeps its result.
TEST(CsvExport, ARecordingCutWhileOpenLeavesNoFile) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 5000;
  const QByteArray bytes = BuildWfm(fields, GenerateWave(TWaveKind::Sine, 5000, 3, 120));
  auto f = OpenRecording(dir, "cut.wfm", bytes);
  // The file is shortened under the open mapping by a few bytes only. Removing whole pages would
  // make a read past the new end raise SIGBUS instead of giving zeros, and the quiet case would go
  // untested.
  ASSERT_EQ(::truncate(QFile::encodeName(dir.Path("cut.wfm")).constData(), bytes.size() - 52), 0);
  TLogCapture log;
  try {
    SaveFileAsCSV(f.get(), TCsvOptions{.TimeColumn = true});
    ADD_FAILURE() << "no error raised";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("it was shortened"))) << e.what();
  }
  EXPECT_TRUE(log.Lines.isEmpty());
  // The listing also shows that no temporary file stayed behind, which a check for the CSV's name
  // alone would miss.
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"cut.wfm"});
}

TEST(CsvExport, AnOutputThatIsTheRecordingIsRefused) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 100;
  const QByteArray bytes = BuildWfm(fields, GenerateWave(TWaveKind::Sine, 100, 3, 120));
  // The recording's other name is the name of its CSV.
  auto f = OpenRecording(dir, "rec.wfm", bytes);
  // A hard link gives one file two names, so comparing paths cannot tell that the target is the
  // source; the export has to compare the files themselves.
  ASSERT_EQ(::link(QFile::encodeName(dir.Path("rec.wfm")).constData(),
                   QFile::encodeName(dir.Path("rec_.csv")).constData()),
            0);
  try {
    SaveFileAsCSV(f.get());
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot create file \"%1\". It is the recording being exported.")
                               .arg(dir.Path("rec_.csv")));
  }
  // Both names are read back: writing in place would change the contents under both, while
  // replacing the file would change only what the CSV's name leads to.
  EXPECT_EQ(ReadAll(dir.Path("rec_.csv")), bytes);
  EXPECT_EQ(ReadAll(dir.Path("rec.wfm")), bytes);
}

// Code 100 is one division above 125, so the reader gives 0.25 V and the sample column 0.25 * 10 =
// 2.5. The Pos and Scale lines stay at 0.25, and the factor shows in the header only on the Atten
// line.
TEST(CsvExport, SamplesCarryTheProbeFactorWhileTheHeaderDoesNot) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 1;
  fields.ch1 = {.written = 1, .scaleMicroVolts = 250000, .pos = 25, .attenuation = ra_10};
  auto f = OpenRecording(dir, "probe.wfm", BuildWfm(fields, {100}, {}));  // code 100: one division up
  ASSERT_EQ(f->GetChannelData(1, 0), 0.25);
  const QStringList lines = CsvLines(BuildCsv(*f));
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[1], "Pos,0.25,0");
  EXPECT_EQ(lines[3], "Scale,0.25,1");
  EXPECT_EQ(lines[5], "Atten,10,1");
  // Field 0 is the empty column A, so field 1 is channel 1.
  EXPECT_EQ(lines[10].section(',', 1, 1), "2.5");
}

// With a decimal comma the fields can no longer be told apart by splitting: ",2,5,-0,5" is the two
// values 2,5 and -0,5. The test therefore compares whole lines.
TEST(CsvExport, CommaLocaleWritesCommasUnquoted) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 2;
  fields.ch1 = {.written = 1, .scaleMicroVolts = 250000, .pos = 25, .attenuation = ra_10};
  fields.ch2 = {.written = 1, .scaleMicroVolts = 500000, .attenuation = ra_1};
  auto f = OpenRecording(dir, "comma.wfm", BuildWfm(fields, {100, 125}, {150, 0}));
  TSeparatorScope comma(QLatin1Char(','));
  const QByteArray text = BuildCsv(*f);
  EXPECT_FALSE(text.contains("\"0,")) << "numbers are never quoted";
  const QStringList lines = CsvLines(text);
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[1], "Pos,0,25,0");
  EXPECT_EQ(lines[3], "Scale,0,25,0,5");
  EXPECT_EQ(lines[5], "Atten,10,1");
  EXPECT_EQ(lines[10], ",2,5,-0,5");
  EXPECT_EQ(lines[11], ",0,2,5");
  ExpectSampleLinesMatchReference(*f, lines);
}

// A separator beyond Latin-1 (the Arabic decimal separator of fa_IR and ar_EG) is written in the
// system's code page, UTF-8 here, without a byte-order mark; nothing becomes "?".
TEST(CsvExport, SeparatorBeyondLatin1IsWrittenInTheSystemCodePage) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 2;
  fields.ch1 = {.written = 1, .scaleMicroVolts = 250000, .pos = 25, .attenuation = ra_10};
  fields.ch2 = {.written = 1, .scaleMicroVolts = 500000, .attenuation = ra_1};
  auto f = OpenRecording(dir, "arabic.wfm", BuildWfm(fields, {100, 125}, {150, 0}));
  // The same text as with a full stop, the full stops (none of them outside the numbers) replaced.
  const QString withStops = QString::fromLatin1(BuildCsv(*f));
  // Without a full stop in the text the replacement below would change nothing, and the comparison
  // would prove nothing about the separator.
  ASSERT_TRUE(withStops.contains(QLatin1Char('.')));
  const QChar arabic(0x066B);
  // The full-stop text must be built before this point, since BuildCsv takes the separator in
  // force when it runs.
  TSeparatorScope guard(arabic);
  const QByteArray text = BuildCsv(*f);
  EXPECT_FALSE(text.contains('?'));
  EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
  const QString expected = QString(withStops).replace(QLatin1Char('.'), arabic);
  QStringEncoder system(QStringConverter::System);
  const QByteArray expectedBytes = system.encode(expected);
  // The bytes are compared as hex so that a failure shows which byte differs, whatever the
  // terminal's encoding.
  EXPECT_EQ(text.toHex(' ').toStdString(), expectedBytes.toHex(' ').toStdString());
  // On Linux the system's code page is UTF-8: the separator is its two bytes.
  EXPECT_TRUE(
      text.contains("2\xD9\xAB"
                    "5"));
}

// Only the last dot of the last path part starts the extension, so the dot in "/x.y/name" is left
// alone. A trailing dot is an empty extension and is dropped. In ".hidden" the whole name counts
// as the extension, which leaves just "_.csv".
TEST(CsvExport, FileNameReplacesTheExtension) {
  const struct {
    const char* wave;
    const char* csv;
  } cases[] = {
      {"/a/run1.WFM", "/a/run1_.csv"}, {"a.b.WFM", "a.b_.csv"},    {"/x.y/name", "/x.y/name_.csv"},
      {"/x/name.", "/x/name_.csv"},    {"/x/.hidden", "/x/_.csv"}, {"plain", "plain_.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wave);
    EXPECT_EQ(CsvFileName(QString::fromUtf8(c.wave)), QString::fromUtf8(c.csv));
  }
}

TEST(CsvExport, SaveWritesBesideTheWaveformFileAndLogsThePath) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 3;
  auto f = OpenRecording(dir, "run1.WFM", BuildWfm(fields, {1, 2, 3}, {}));
  // A longer earlier file is replaced whole, not overwritten in place.
  dir.Write("run1_.csv", QByteArray(100000, 'x'));
  TLogCapture log;
  const QString path = SaveFileAsCSV(f.get());
  EXPECT_EQ(path, dir.Path("run1_.csv"));
  // The earlier file's 100,000 bytes are far more than the new text needs, so a tail left over
  // from it would show here.
  EXPECT_EQ(ReadAll(path), BuildCsv(*f));
  EXPECT_EQ(log.Lines, QStringList{"File Saved as CSV: " + dir.Path("run1_.csv")});
  EXPECT_EQ(FolderEntries(dir.Path(".")), (QStringList{"run1.WFM", "run1_.csv"}));
}

// Neither case raises an error: the caller learns that nothing was exported only from the empty
// path returned.
TEST(CsvExport, NoReaderOrAnInvalidFileWritesAndLogsNothing) {
  TTestDir dir;
  TWfmFields fields;
  fields.signature = 0xA4A5;
  fields.noDatapoints = 1;
  auto f = OpenRecording(dir, "bad.wfm", BuildWfm(fields, {1}, {}));
  TLogCapture log;
  EXPECT_EQ(SaveFileAsCSV(nullptr), QString());
  EXPECT_EQ(SaveFileAsCSV(f.get()), QString());
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"bad.wfm"});
}

// An export that fails leaves the folder as it was and logs nothing; the error is the one the
// plain per-sample reading raises.
struct TFailureCase {
  const char* name;
  TWfmFields fields;
  std::vector<uint8_t> samples;
  QString message;  // empty: the message of reading every sample through GetChannelData
};

TEST(CsvExport, ReaderErrorsEndTheExportWithoutAFile) {
  TWfmFields cutShort;
  cutShort.noDatapoints = 10;
  cutShort.ch2.written = 1;  // channel 2 would start at 282: channel 1's bytes are cut short first
  // The fields equal those of the case before; only the sample bytes differ. Fifteen bytes hold
  // all ten samples of channel 1 and five of channel 2, so here it is channel 2 that runs out.
  TWfmFields cutShortCh2 = cutShort;
  TWfmFields unknownCh2;
  unknownCh2.noDatapoints = 2;
  unknownCh2.ch2 = {.written = 0, .attenuation = 0x0000};  // not recorded, still read for line 6
  TWfmFields unknownCh1 = unknownCh2;
  unknownCh1.ch1.attenuation = 0x4121;
  // Channel 2 gets a known factor again, so only channel 1 can raise the error.
  unknownCh1.ch2.attenuation = ra_1;
  TWfmFields tooMany;
  // The message of this case is given literally, because reading sample by sample would meet the
  // missing bytes first and raise a different error than the range check.
  tooMany.noDatapoints = 0x80000001u;  // the last index 2^31 does not fit a 32-bit signed number
  TWfmFields mostAllowed;
  mostAllowed.noDatapoints = 0x80000000u;  // fits; fails on reading the missing samples instead

  const TFailureCase cases[] = {
      {"samples cut short", cutShort, std::vector<uint8_t>(5, 125), QString()},
      {"channel 2 cut short", cutShortCh2, std::vector<uint8_t>(15, 125), QString()},
      {"unknown attenuation of an unrecorded channel 2", unknownCh2, {1, 2}, "Unknown attenuation used."},
      {"unknown attenuation of channel 1", unknownCh1, {1, 2}, "Unknown attenuation used."},
      {"more than 2^31 samples", tooMany, {1, 2}, "Range check error"},
      {"2^31 samples in a short file", mostAllowed, {1, 2}, QString()},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDir dir;
    auto f = OpenRecording(dir, "fail.wfm", BuildWfm(c.fields, c.samples));
    QString expected = c.message;
    if (expected.isEmpty()) {
      try {
        // The loop ends at the first sample that cannot be read. With two bytes stored that is
        // index 2 at the latest, so even the case of 2^31 samples is quick.
        for (uint32_t j = 0; j < f->NoDatapoints(); ++j) ReferenceLine(*f, j);
        FAIL() << "the per-sample reading should fail";
      } catch (const Exception& e) {
        expected = e.Message();
      }
    }
    TLogCapture log;
    try {
      SaveFileAsCSV(f.get());
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), expected);
    }
    EXPECT_TRUE(log.Lines.isEmpty());
    EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"fail.wfm"});
  }
}

// A long recording is written to the temporary file while it is read: an error after the first
// pieces still leaves no file behind and the earlier export as it was.
TEST(CsvExport, LongRecordingCutShortLeavesNoFile) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 300000;
  std::vector<uint8_t> samples = GenerateWave(TWaveKind::Noise, 300000, 1, 120, 5);
  // Ten samples are missing at the very end, so almost all the text has been formed and handed out
  // before the error appears.
  samples.resize(299990);
  auto f = OpenRecording(dir, "long.wfm", BuildWfm(fields, samples));
  const QByteArray earlier = "an earlier export\r\n";
  dir.Write("long_.csv", earlier);
  int pieces = 0;
  // Writing to a plain counter first proves that pieces do leave WriteCsv before the error.
  // Otherwise the file test below could pass merely because nothing had been written yet.
  EXPECT_THROW(WriteCsv(*f, [&](const char*, qsizetype) { ++pieces; }), EReadError);
  ASSERT_GT(pieces, 1) << "the text must be long enough to be handed out in several pieces";
  TLogCapture log;
  EXPECT_THROW(SaveFileAsCSV(f.get()), EReadError);
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_EQ(ReadAll(dir.Path("long_.csv")), earlier);
  EXPECT_EQ(FolderEntries(dir.Path(".")), (QStringList{"long.wfm", "long_.csv"}));
}

// Channel 1 runs through the 256 codes upwards and channel 2 downwards. The codes of one line
// always add up to 255, an odd number, so they are never equal and a column using the other's code
// is noticed.
TEST(CsvExport, TheSampleTextsEqualThePerSampleFormulaForEveryCode) {
  std::vector<uint8_t> ch1(256), ch2(256);
  for (int c = 0; c < 256; ++c) {
    ch1[c] = uint8_t(c);
    ch2[c] = uint8_t(255 - c);
  }
  // The scales include 0, 1 and the largest 32-bit value, and uneven ones such as 123457, whose
  // products need many digits and so reveal a difference in rounding.
  const struct {
    uint32_t scale1, scale2;
    uint16_t att1, att2;
  } cases[] = {
      {1000000, 500000, ra_1, ra_10}, {5000, 2000000, ra_100, ra_500}, {1, 4294967295u, ra_1000, ra_1},
      {123457, 3, ra_10, ra_1000},    {0, 7, ra_500, ra_100},          {2, 1000, ra_1000, ra_500},
      {999999, 333333, ra_10, ra_10},
  };
  for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
    TSeparatorScope guard(sep);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "scales " << c.scale1 << "/" << c.scale2 << " codes " << c.att1
                                      << "/" << c.att2 << " separator " << sep.toLatin1());
      TTestDir dir;
      TWfmFields fields;
      fields.noDatapoints = 256;
      fields.ch1 = {.written = 1, .scaleMicroVolts = c.scale1, .attenuation = c.att1};
      fields.ch2 = {.written = 1, .scaleMicroVolts = c.scale2, .attenuation = c.att2};
      auto f = OpenRecording(dir, "codes.wfm", BuildWfm(fields, ch1, ch2));
      ExpectSampleLinesMatchReference(*f, CsvLines(BuildCsv(*f)));
    }
  }
}

// The loop compares two ways of reading the same file, which could share a mistake. The last
// checks therefore use literal values: at 2 V/div code 0 is 125 / 25 * 2 = 10, and at 1 V/div code
// 90 is 35 / 25 = 1.4.
TEST(CsvExport, RealRecordingsMatchThePerSampleFormula) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name :
       {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1102E-B.wfm", "DS1102E-D.wfm", "DS1102E-G.wfm"}) {
    SCOPED_TRACE(name);
    TRigolWFMFile f;
    f.Open(SharedData(name));
    const QStringList lines = CsvLines(BuildCsv(f));
    ExpectSampleLinesMatchReference(f, lines);
  }
  TRigolWFMFile a;
  a.Open(SharedData("DS1000E-A.wfm"));
  const QStringList lines = CsvLines(BuildCsv(a));
  ASSERT_EQ(lines.size(), 10 + 8192);
  EXPECT_EQ(lines[3], "Scale,2,1");
  EXPECT_EQ(lines[10], ",10,1.4");  // codes 0 and 90
}

TEST(CsvExport, TextHandedOutInChunksIsTheWholeText) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 20000;
  fields.ch2.written = 1;
  auto f = OpenRecording(dir, "long.wfm",
                         BuildWfm(fields, GenerateWave(TWaveKind::Noise, 20000, 1, 120, 7),
                                  GenerateWave(TWaveKind::Sine, 20000, 3, 100)));
  QByteArray joined;
  int pieces = 0;
  WriteCsv(
      *f,
      [&](const char* d, qsizetype n) {
        joined.append(d, n);
        ++pieces;
      },
      4096);
  // The shortest possible sample line, ",0,0" with its line break, has 6 bytes, so 20,000 lines
  // are at least 120,000 bytes. In pieces of no more than 4096 bytes that makes 30 or more.
  EXPECT_GT(pieces, 10);
  const QByteArray whole = BuildCsv(*f);
  EXPECT_EQ(joined, whole);
  ExpectSampleLinesMatchReference(*f, CsvLines(whole));
}

// A folder the export may not write: the create error with the path, no log line, no file, and an
// earlier good file untouched.
TEST(CsvExport, ReadOnlyFolderRaisesTheCreateError) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 3;
  auto f = OpenRecording(dir, "ro.wfm", BuildWfm(fields, {1, 2, 3}, {}));
  const QByteArray earlier = "an earlier export\r\n";
  dir.Write("ro_.csv", earlier);
  const QByteArray folder = QFile::encodeName(dir.Path("."));
  // Without write permission on the folder no file can be created or renamed in it, while the
  // files already there stay readable for the checks below.
  ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
  // A destructor restores the mode because the test can also leave early through the skip or a
  // failed assertion. It is declared after the folder object and so is destroyed first, which
  // makes the folder writable again before its clean-up.
  struct TRestore {
    QByteArray folder;
    ~TRestore() { ::chmod(folder.constData(), 0755); }
  } restore{folder};
  // Permission bits do not hold back root, so the export would succeed and the test would fail for
  // no good reason.
  if (::access(folder.constData(), W_OK) == 0)
    GTEST_SKIP() << "the folder stays writable for this user (root)";

  TLogCapture log;
  try {
    SaveFileAsCSV(f.get());
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    // The message names the CSV the user asked for, whichever file could not be created.
    EXPECT_EQ(
        e.Message(),
        QStringLiteral("Cannot create file \"%1\". %2").arg(dir.Path("ro_.csv"), SysErrorMessage(EACCES)));
  }
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_EQ(ReadAll(dir.Path("ro_.csv")), earlier);
  EXPECT_EQ(FolderEntries(dir.Path(".")), (QStringList{"ro.wfm", "ro_.csv"}));
}

// The same without relying on permissions: the folder is gone (the mapping outlives it).
TEST(CsvExport, MissingFolderRaisesTheCreateError) {
  // The folder object is on the heap so that it can be destroyed while the recording is still
  // open. The target's path has to be taken before that.
  auto dir = std::make_unique<TTestDir>();
  TWfmFields fields;
  fields.noDatapoints = 3;
  auto f = OpenRecording(*dir, "gone.wfm", BuildWfm(fields, {1, 2, 3}, {}));
  const QString target = dir->Path("gone_.csv");
  dir.reset();
  ASSERT_FALSE(QDir(QFileInfo(target).path()).exists());
  TLogCapture log;
  try {
    SaveFileAsCSV(f.get());
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Cannot create file \"%1\". %2").arg(target, SysErrorMessage(ENOENT)));
  }
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_FALSE(QFile::exists(target));
}

// A write that fails half-way (here: a file size limit) keeps the earlier file and leaves no
// temporary file behind.
TEST(CsvExport, FailedWriteKeepsTheEarlierFile) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 200000;
  auto f =
      OpenRecording(dir, "big.wfm", BuildWfm(fields, GenerateWave(TWaveKind::Noise, 200000, 1, 100), {}));
  const QByteArray earlier = "an earlier export\r\n";
  dir.Write("big_.csv", earlier);

  // The limit holds for the whole process, so the recording and the earlier export are written
  // before it is lowered.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. When it is ignored, the write past the limit returns an
  // error instead, which the export can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit goes down; the hard limit is kept, so the process may raise the soft one
  // again afterwards. With 200,000 lines of at least 6 bytes the text is sure to pass 100,000
  // bytes.
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  TLogCapture log;
  bool raised = false;
  try {
    SaveFileAsCSV(f.get());
  } catch (const EWriteError& e) {
    // The outcome is kept in a flag and checked once the limit and the signal handler are back, so
    // the later checks run under normal conditions.
    raised = true;
    EXPECT_TRUE(
        e.Message().startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(dir.Path("big_.csv"))))
        << e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(log.Lines.isEmpty());
  EXPECT_EQ(ReadAll(dir.Path("big_.csv")), earlier);
  EXPECT_EQ(FolderEntries(dir.Path(".")), (QStringList{"big.wfm", "big_.csv"}));
}

}  // namespace

namespace {

// Column A of every sample line, as written.
QStringList TimeColumn(const QByteArray& text) {
  // The text must have been written with a full stop: with a decimal comma the first field would
  // end inside the number.
  QStringList times;
  const QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
  // Index 10 is the first line after the headers. The split leaves an empty piece after the last
  // line break, which is skipped.
  for (qsizetype i = 10; i < lines.size(); ++i)
    if (!lines[i].isEmpty()) times << lines[i].section(QLatin1Char(','), 0, 0);
  return times;
}

}  // namespace

// For 5 samples at 1 kSa/s and a delay of 1 ms, sample 0 lies at (0 - 2.5) / 1000 + 0.001 =
// -0.0015 s. The half is not rounded for an odd count: with 3 samples at 2 kSa/s the first is at
// -1.5 / 2000 = -0.00075 s.
TEST(CsvExport, TimeColumnHoldsEachSamplesTimeFromTheMeasuredDelay) {
  // Sample j lies at (j - N/2) / rate + the delay at byte 112; the displayed delay (byte 92) and time
  // base play no part.
  struct Case {
    const char* Name;
    uint32_t N;
    float Rate;
    int64_t DelayOrigPs;
    int64_t DelayShownPs;
    // The times are kept as text because the number format is tested too: the exponent has three
    // digits, and 0.00025 is written plainly while 0.00002 becomes 2E-005.
    std::vector<const char*> Times;
  } cases[] = {
      {"1 MSa/s, no delay", 4, 1e6f, 0, 0, {"-2E-006", "-1E-006", "0", "1E-006"}},
      {"1 kSa/s, 1 ms after", 5, 1e3f, 1000000000, 0, {"-0.0015", "-0.0005", "0.0005", "0.0015", "0.0025"}},
      {"100 kSa/s, 20 us before, shown 5 ms", 2, 1e5f, -20000000, 5000000000, {"-3E-005", "-2E-005"}},
      {"odd count centres half a sample early", 3, 2e3f, 0, 0, {"-0.00075", "-0.00025", "0.00025"}},
  };
  SetDecimalSeparator(QLatin1Char('.'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDir dir;
    TWfmFields fields;
    fields.noDatapoints = c.N;
    fields.samplingFrequency = c.Rate;
    fields.timeDelayPicoseconds = c.DelayShownPs;
    fields.timeDelayOrigPicoseconds = c.DelayOrigPs;
    auto f = OpenRecording(dir, "t.wfm", BuildWfm(fields, std::vector<uint8_t>(c.N, 125), {}));
    const QByteArray text = BuildCsv(*f, TCsvOptions{.TimeColumn = true, .Folder = {}});
    QStringList expected;
    for (const char* t : c.Times) expected << QString::fromLatin1(t);
    EXPECT_EQ(TimeColumn(text), expected);
    // Only line 1 and column A differ from the plain export.
    QStringList plain = QString::fromLatin1(BuildCsv(*f)).split(QStringLiteral("\r\n"));
    QStringList timed = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    ASSERT_EQ(plain.size(), timed.size());
    EXPECT_EQ(timed[0],
              QStringLiteral("Channel,Ch1,Ch2,\"Column A holds the time of each sample in seconds\""));
    for (qsizetype i = 1; i < plain.size(); ++i) {
      if (i < 10 || plain[i].isEmpty())
        EXPECT_EQ(timed[i], plain[i]) << "line " << i + 1;
      else
        EXPECT_EQ(timed[i], expected[i - 10] + plain[i]) << "line " << i + 1;
    }
  }
}

// The three times are near -0.0005, -0.000167 and 0.000167 s, shifted by 7 ps, so they need many
// digits. The expected line is built by joining the time and the plain line; with a decimal comma
// it could not be split back into fields.
TEST(CsvExport, TimeColumnIsTheSampleClocksTimeInTheLocalesFormat) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 3;
  fields.samplingFrequency = 3e3f;  // a third of a millisecond: all 15 digits
  fields.timeDelayOrigPicoseconds = 7;
  auto f = OpenRecording(dir, "t.wfm", BuildWfm(fields, {1, 2, 3}, {}));
  const TSampleClock clock(*f);
  for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
    SCOPED_TRACE(QString(sep).toStdString());
    SetDecimalSeparator(sep);
    const QStringList plain = QString::fromLatin1(BuildCsv(*f)).split(QStringLiteral("\r\n"));
    const QStringList timed = QString::fromLatin1(BuildCsv(*f, TCsvOptions{.TimeColumn = true, .Folder = {}}))
                                  .split(QStringLiteral("\r\n"));
    for (uint32_t j = 0; j < 3; ++j) {
      SCOPED_TRACE(j);
      const QString time = Format(QStringLiteral("%g"), {clock.TimeOf(j)});
      // A time without a fraction would look the same under both separators, and the comparison
      // below would then say nothing about the locale.
      EXPECT_TRUE(time.contains(sep));
      EXPECT_EQ(timed[10 + j], time + plain[10 + j]);
    }
  }
  // The separator outlives the test, so it is put back for those that run later in the same
  // process.
  SetDecimalSeparator(QLatin1Char('.'));
}

// The failing export runs first, so the missing file is checked before the plain export creates
// one under the same name.
TEST(CsvExport, TimeColumnOfAZeroRateFailsWithoutAFile) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 4;
  fields.samplingFrequency = 0.0f;
  auto f = OpenRecording(dir, "z.wfm", BuildWfm(fields, {1, 2, 3, 4}, {}));
  EXPECT_THROW(SaveFileAsCSV(f.get(), TCsvOptions{.TimeColumn = true, .Folder = {}}), EZeroDivide);
  EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("z_.csv"))));
  // Without the time column the rate is never divided by.
  EXPECT_EQ(SaveFileAsCSV(f.get()), dir.Path(QStringLiteral("z_.csv")));
}

// The folder is made beforehand. The option replaces only the directory: the name is still formed
// from the recording's, and nothing may appear beside the recording itself.
TEST(CsvExport, FolderOptionWritesTheSameNameThere) {
  TTestDir dir;
  QDir().mkpath(dir.Path(QStringLiteral("out")));
  TWfmFields fields;
  fields.noDatapoints = 2;
  auto f = OpenRecording(dir, "rec.WFM", BuildWfm(fields, {1, 2}, {}));
  const QString out = dir.Path(QStringLiteral("out"));
  EXPECT_EQ(SaveFileAsCSV(f.get(), TCsvOptions{.Folder = out}), dir.Path(QStringLiteral("out/rec_.csv")));
  EXPECT_EQ(ReadAll(dir.Path(QStringLiteral("out/rec_.csv"))), BuildCsv(*f));
  EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("rec_.csv"))));
}
