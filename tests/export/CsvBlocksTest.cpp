// The CSV's rows formatted block by block on two threads: the text is the one the per-sample rule
// gives, whatever the length, the families' lane layouts, the time column and the size of the pieces;
// the progress and a cancel fall where they fell when every row was formatted on one thread.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringEncoder>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "ExportTestSupport.h"
#include "export/CsvExport.h"
#include "export/SampleBlocks.h"
#include "measure/ChannelCodes.h"
#include "measure/SampleTime.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Detect.h"

namespace {

QByteArray SystemText(const QString& text) {
  QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
  return encoder.encode(text);
}

// The sample lines as the single-threaded rule forms them, one sample after the other: the
// sample clock's time, then each column's CSV value of the code the sample has, read on its own.
QByteArray ReferenceSampleLines(const TRecording& rec, bool time) {
  QByteArray text;
  const std::vector<TChannel> cols = rec.CsvChannels();
  std::vector<TCodeTableX> volts;
  for (const TChannel ch : cols) volts.push_back(rec.CsvVolts(ch));
  const TSampleClock clock(rec);
  for (uint32_t j = 0; j < rec.SampleCount(); ++j) {
    if (time) text += SystemText(FloatToStrG(static_cast<long double>(clock.TimeOf(j)), 15));
    for (size_t k = 0; k < cols.size(); ++k)
      text += ',' + SystemText(FloatToStrG(volts[k][CodeAt(rec, cols[k], j)], 15));
    text += "\r\n";
  }
  return text;
}

// The text after the ten header lines.
QByteArray SampleLines(const QByteArray& csv) {
  qsizetype at = 0;
  for (int line = 0; line < 10; ++line) at = csv.indexOf("\r\n", at) + 2;
  return csv.mid(at);
}

QByteArray Collect(const TRecording& rec, qsizetype chunk, const TCsvOptions& options, qsizetype* largest) {
  QByteArray text;
  WriteCsv(
      rec,
      [&](const char* d, qsizetype n) {
        text.append(d, n);
        *largest = std::max(*largest, n);
      },
      chunk, options);
  return text;
}

std::unique_ptr<TRecording> OpenAny(const QString& path) {
  return OpenRecording(path);
}

// A two-channel DS1000E/D recording of n samples.
QString WriteDs1000e(const TTestDir& dir, uint32_t n) {
  TWfmFields fields;
  fields.noDatapoints = n;
  fields.ch2.written = 1;
  fields.ch2.attenuation = ra_10;
  fields.samplingFrequency = 3e3f;  // times of all 15 digits
  fields.timeDelayOrigPicoseconds = 7;
  return dir.Write(QStringLiteral("e%1.wfm").arg(n),
                   BuildWfm(fields, GenerateWave(TWaveKind::Noise, n, 1, 120, 7),
                            GenerateWave(TWaveKind::Sine, n, 3, 100)));
}

// A DS1000Z recording of channels 1, 3 and 4: four interleaved lanes.
QString WriteDs1000z(const TTestDir& dir, uint32_t n) {
  TDs1000zFields fields;
  for (const int ch : {0, 2, 3}) fields.ch[size_t(ch)].enabled = true;
  fields.ch[2].probe = 9;
  fields.ch[3].posVolts = 0.25f;
  const std::array<std::vector<uint8_t>, 4> codes{GenerateWave(TWaveKind::Noise, n, 1, 100, 3),
                                                  {},
                                                  GenerateWave(TWaveKind::Square, n, 9, 80),
                                                  GenerateWave(TWaveKind::Sine, n, 5, 110)};
  return dir.Write(QStringLiteral("z%1.wfm").arg(n), BuildDs1000z(fields, codes, n));
}

}  // namespace

TEST(CsvBlocks, RowsOnTwoThreadsEqualTheSingleThreadedRule) {
  TTestDir dir;
  struct TCase {
    std::string Name;
    QString Path;
  };
  std::vector<TCase> cases = {
      {"DS1000E/D, a block and a half-block's worth", WriteDs1000e(dir, kExportBlock + 2049)},
      {"DS1000E/D, two whole blocks", WriteDs1000e(dir, 2 * kExportBlock)},
      {"DS1000E/D, fewer rows than a thread takes", WriteDs1000e(dir, 1500)},
      {"DS1000Z, four lanes, an odd length", WriteDs1000z(dir, 40001)},
  };
  if (HaveSharedData())
    for (const char* name :
         {"DS1000E-A.wfm", "DS1102D-A.wfm", "DS1000Z/DS1054Z-CH1UartCH2OffCh3SquareCh4Sine.wfm",
          "DS1000Z/DS1054Z-ch1SquareCH4Uart.wfm"})
      cases.push_back({name, SharedData(name)});
  for (const TCase& c : cases) {
    const std::unique_ptr<TRecording> rec = OpenAny(c.Path);
    for (const bool time : {false, true}) {
      SCOPED_TRACE(c.Name + (time ? ", time column" : ""));
      const TCsvOptions options{.TimeColumn = time, .Folder = {}, .Progress = {}};
      qsizetype largest = 0;
      const QByteArray whole = Collect(*rec, kCsvChunkSize, options, &largest);
      EXPECT_LE(largest, kCsvChunkSize);
      const QByteArray expected = ReferenceSampleLines(*rec, time);
      ASSERT_EQ(SampleLines(whole).size(), expected.size());
      EXPECT_TRUE(SampleLines(whole) == expected) << "the sample lines differ from the per-sample rule";
      // Small pieces: blocks too short for a second thread; the same text.
      qsizetype largestSmall = 0;
      EXPECT_TRUE(Collect(*rec, 4096, options, &largestSmall) == whole);
      EXPECT_LE(largestSmall, 4096);
    }
  }
}

// The progress every 65,536 samples and at the end, as before; a cancel stops the text after the
// lines reported, and the file is not written.
TEST(CsvBlocks, ProgressAndCancelFallWhereTheyFellOnOneThread) {
  TTestDir dir;
  const QString path = WriteDs1000e(dir, 3 * kExportBlock + 5);
  const std::unique_ptr<TRecording> rec = OpenAny(path);
  const QByteArray whole = BuildCsv(*rec);
  const uint64_t n = 3 * kExportBlock + 5;
  struct TCase {
    const char* Name;
    uint64_t CancelAt;  // 0: never
    std::vector<uint64_t> Reports;
  } cases[] = {
      {"to the end", 0, {0, kExportBlock, 2 * kExportBlock, 3 * kExportBlock, n}},
      {"cancelled at the second report", 2 * kExportBlock, {0, kExportBlock, 2 * kExportBlock}},
      {"cancelled at the first report after the start", 1, {0, kExportBlock}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint64_t> reports;
    TCsvOptions options;
    options.Progress = [&](uint64_t done, uint64_t total) {
      EXPECT_EQ(total, n);
      reports.push_back(done);
      return c.CancelAt == 0 || done < c.CancelAt;
    };
    QByteArray text;
    bool cancelled = false;
    try {
      WriteCsv(
          *rec, [&](const char* d, qsizetype size) { text.append(d, size); }, kCsvChunkSize, options);
    } catch (const EExportCancelled&) {
      cancelled = true;
    }
    EXPECT_EQ(reports, c.Reports);
    EXPECT_EQ(cancelled, c.CancelAt != 0);
    if (cancelled) {
      EXPECT_TRUE(whole.startsWith(text)) << "the text before a cancel is the start of the whole text";
      EXPECT_LE(text.count("\r\n"), qsizetype(10 + reports.back()))
          << "no line past the report that cancelled";
      TLogCapture log;
      EXPECT_THROW(SaveFileAsCSV(rec.get(), options), EExportCancelled);
      EXPECT_FALSE(QFileInfo::exists(CsvTargetName(path)));
    } else {
      EXPECT_TRUE(text == whole);
    }
  }
}

// The helper the text exports share: the rows of a block in order, a second thread for a long
// block, pieces no longer than asked, and an error of either half raised in the order of the rows.
TEST(CsvBlocks, TwoThreadRowsKeepTheOrderAndTheFirstError) {
  struct TCase {
    const char* Name;
    uint32_t Count;
    int64_t FailAt;  // the row that raises; -1: none
    size_t Threads;
    qsizetype Sent;  // rows whose text reaches the sink
  } cases[] = {
      {"one row", 1, -1, 1, 1},
      {"just too short for two threads", TTwoThreadRows::kTwoThreadRows - 1, -1, 1,
       TTwoThreadRows::kTwoThreadRows - 1},
      {"two threads", TTwoThreadRows::kTwoThreadRows, -1, 2, TTwoThreadRows::kTwoThreadRows},
      {"a whole odd block", kExportBlock - 1, -1, 2, kExportBlock - 1},
      {"an error in the first half", 10000, 17, 2, 0},
      {"an error in the second half", 10000, 9000, 2, 5000},
  };
  TTwoThreadRows halves(8, kExportBlock);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::mutex lock;
    std::set<std::thread::id> threads;
    const auto rows = [&](uint32_t from, uint32_t until, char* p) {
      {
        const std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
      }
      for (uint32_t i = from; i < until; ++i) {
        if (int64_t(i) == c.FailAt) throw std::runtime_error("row " + std::to_string(i));
        std::snprintf(p, 8, "%06u\n", i);
        p += 7;
      }
      return p;
    };
    QByteArray text;
    qsizetype largest = 0;
    std::string error;
    try {
      halves.Write(
          c.Count, rows,
          [&](const char* d, qsizetype n) {
            text.append(d, n);
            largest = std::max(largest, n);
          },
          1000);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    EXPECT_EQ(threads.size(), c.Threads);
    EXPECT_EQ(error, c.FailAt < 0 ? std::string() : "row " + std::to_string(c.FailAt));
    EXPECT_LE(largest, 1000);
    ASSERT_EQ(text.size(), c.Sent * 7);
    for (qsizetype i = 0; i < c.Sent; i += 997)
      EXPECT_EQ(text.mid(i * 7, 7), QByteArray::number(int(i)).rightJustified(6, '0') + '\n');
  }
}
