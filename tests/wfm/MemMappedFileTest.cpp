// The mapped file: opening, the typed reads and their bounds, failures that release exactly what
// was obtained, and a file truncated by another program while it is mapped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "WfmTestHelpers.h"
#include "testkit/WfmWriter.h"
#include "wfm/MemMappedFile.h"
#include "wfm/RigolWFMFile.h"

namespace {

int CountOpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n - 1;  // the directory stream's own descriptor
}

QByteArray Pattern(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return b;
}

TEST(MemMappedFileTest, TwoByteFile) {
  TTestDir dir;
  TMemoryMappedFile f;
  f.Open(dir.Write(QStringLiteral("two.bin"), QByteArray("\x34\x12", 2)));
  EXPECT_EQ(f.Size(), 2u);
  EXPECT_EQ(f.GetAsWord(0), 0x1234);
  EXPECT_EQ(f.GetAsByte(1), 0x12);
  ExpectRaises([&] { (void)f.GetAsByte(2); }, "beyond the end");
  ExpectRaises([&] { (void)f.GetAsWord(1); }, "beyond the end");
  ExpectRaises([&] { (void)f.GetAsCardinal(0); }, "beyond the end");
}

// Each typed read at the last offset where its bytes fit, and one byte further.
TEST(MemMappedFileTest, TypedReadsStopAtTheEnd) {
  TTestDir dir;
  const QByteArray bytes = Pattern(37);
  TMemoryMappedFile f;
  const QString path = dir.Write(QStringLiteral("bounds.bin"), bytes);
  f.Open(path);
  const struct {
    const char* name;
    uint32_t width;
    std::function<uint64_t(uint32_t)> read;
  } reads[] = {
      {"Boolean", 1, [&](uint32_t o) { return f.GetAsBoolean(o).Ord(); }},
      {"Byte", 1, [&](uint32_t o) { return f.GetAsByte(o); }},
      {"Smallint", 2, [&](uint32_t o) { return uint16_t(f.GetAsSmallint(o)); }},
      {"Word", 2, [&](uint32_t o) { return f.GetAsWord(o); }},
      {"Cardinal", 4, [&](uint32_t o) { return f.GetAsCardinal(o); }},
      {"Single", 4,
       [&](uint32_t o) {
         const float v = f.GetAsSingle(o);
         uint32_t bits;
         std::memcpy(&bits, &v, 4);
         return bits;
       }},
      {"Int64", 8, [&](uint32_t o) { return uint64_t(f.GetAsInt64(o)); }},
      {"UINT64", 8, [&](uint32_t o) { return f.GetAsUINT64(o); }},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.name);
    for (uint32_t at : {0u, 1u, 3u, 37u - r.width}) {  // unaligned offsets included
      uint64_t expected = 0;
      for (uint32_t k = 0; k < r.width; ++k) expected |= uint64_t(uint8_t(bytes[at + k])) << (8 * k);
      EXPECT_EQ(r.read(at), expected) << "offset " << at;
    }
    const std::string msg = ExpectRaises([&] { r.read(37 - r.width + 1); }, "beyond the end");
    EXPECT_NE(msg.find(path.toStdString()), std::string::npos) << msg;  // names the file
    ExpectRaises([&] { r.read(0xFFFFFFF0u); }, "beyond the end");
    ExpectRaises([&] { r.read(0xFFFFFFFFu); }, "Integer overflow");
  }
}

TEST(MemMappedFileTest, FailedOpens) {
  TTestDir dir;
  const QString missing = dir.Path(QStringLiteral("missing.wfm"));
  const QString empty = dir.Write(QStringLiteral("empty.wfm"), {});
  const QString folder = dir.Path(QStringLiteral("folder.wfm"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString fifo = dir.Path(QStringLiteral("pipe.wfm"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Sparse: 4 GiB on a few bytes of disk. Exactly 4 GiB is one byte beyond the 32-bit offsets.
  const QString huge = dir.Write(QStringLiteral("huge.wfm"), "x");
  ASSERT_TRUE(QFile::resize(huge, qint64(1) << 32));
  const struct {
    const char* name;
    QString path;
    const char* reason;
  } cases[] = {
      {"missing file", missing, "No such file or directory"},
      {"empty file", empty, "empty"},
      {"folder", folder, "Not a regular file"},
      {"named pipe, without waiting for a writer", fifo, "Not a regular file"},
      {"empty name", QString(), "No such file or directory"},
      {"4 GiB", huge,
       "The file holds 4294967296 bytes; files are read up to 4294967295 bytes (offsets are 32-bit)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = CountOpenDescriptors();
    {
      auto f = std::make_unique<TMemoryMappedFile>();
      try {
        f->Open(c.path);
        ADD_FAILURE() << "opened";
      } catch (const EFOpenError& e) {
        const std::string msg = e.Message().toStdString();
        EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"" + c.path.toStdString() + "\""), std::string::npos) << msg;
      }
      ExpectRaises([&] { (void)f->GetAsByte(0); }, "beyond the end");  // nothing is mapped
    }  // destroying the object releases what the failed Open obtained
    EXPECT_EQ(CountOpenDescriptors(), before);
  }
}

TEST(MemMappedFileTest, CloseReleasesTheDescriptorAndTheName) {
  TTestDir dir;
  const QString path = dir.Write(QStringLiteral("a.bin"), Pattern(100));
  const int before = CountOpenDescriptors();
  TMemoryMappedFile f;
  f.Open(path);
  EXPECT_EQ(f.FileName(), path);
  EXPECT_GE(f.hFile(), 0);
  EXPECT_EQ(CountOpenDescriptors(), before + 1);
  // Opening again, which the program never does, replaces the first file instead of leaking it.
  const QString second = dir.Write(QStringLiteral("b.bin"), QByteArray(3, '\x42'));
  f.Open(second);
  EXPECT_EQ(CountOpenDescriptors(), before + 1);
  EXPECT_EQ(f.Size(), 3u);
  EXPECT_EQ(f.GetAsByte(2), 0x42);
  f.Close();
  EXPECT_EQ(CountOpenDescriptors(), before);
  EXPECT_TRUE(f.FileName().isEmpty());
  ExpectRaises([&] { (void)f.GetAsByte(0); }, "beyond the end");
  f.Close();  // a second Close releases nothing
  EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(MemMappedFileTest, TwoReadersOfOneFileReadTheSameBytes) {
  TTestDir dir;
  const QByteArray bytes = Pattern(10000);
  const QString path = dir.Write(QStringLiteral("shared.bin"), bytes);
  TMemoryMappedFile a, b;
  a.Open(path);
  b.Open(path);
  for (uint32_t i = 0; i < 10000; i += 97) {
    EXPECT_EQ(a.GetAsByte(i), uint8_t(bytes[i]));
    EXPECT_EQ(b.GetAsByte(i), uint8_t(bytes[i]));
  }
  EXPECT_EQ(a.GetAsUINT64(9992), b.GetAsUINT64(9992));
  a.Close();
  EXPECT_EQ(b.GetAsByte(5000), uint8_t(bytes[5000]));  // closing one leaves the other mapped
}

// Linux has no share mode that stops another program from shortening a mapped file; a load from a
// page past the new end would raise SIGBUS and end the program.
TEST(MemMappedFileTest, FileTruncatedWhileMappedRaisesEReadError) {
  TTestDir dir;
  const QByteArray bytes = Pattern(64 * 1024);
  const QString victim = dir.Write(QStringLiteral("victim.wfm"), bytes);
  const QString other = dir.Write(QStringLiteral("other.wfm"), bytes);
  auto a = std::make_unique<TMemoryMappedFile>();
  a->Open(victim);
  TMemoryMappedFile b;
  b.Open(other);
  EXPECT_EQ(a->GetAsByte(40000), uint8_t(bytes[40000]));

  QFile shorten(victim);
  ASSERT_TRUE(shorten.resize(8));

  for (uint32_t at : {40000u, 8192u, 65535u - 7}) {
    SCOPED_TRACE(at);
    try {
      (void)a->GetAsUINT64(at);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(victim)) << e.Message().toStdString();
    }
  }
  // The mapping is marked as damaged: even the bytes still in the file are refused now, so a
  // reader never mixes old and missing data.
  ExpectRaises([&] { (void)a->GetAsByte(0); }, "no longer be read");
  // The other file is unaffected.
  EXPECT_EQ(b.GetAsByte(40000), uint8_t(bytes[40000]));
  a.reset();  // the damaged reader can be destroyed
  uint32_t expected;
  std::memcpy(&expected, bytes.constData() + 12345, 4);
  EXPECT_EQ(b.GetAsCardinal(12345), expected);

  // A new reader of the shortened file sees its new size.
  TMemoryMappedFile c;
  c.Open(victim);
  EXPECT_EQ(c.Size(), 8u);
  EXPECT_EQ(c.GetAsByte(7), uint8_t(bytes[7]));
}

TEST(MemMappedFileTest, TruncatedRecordingFailsInTheReader) {
  TTestDir dir;
  const QByteArray bytes = Pattern(300000);
  const QString path = dir.Write(QStringLiteral("rec.wfm"), bytes);
  TRigolWFMFile r;
  r.Open(path);
  ASSERT_TRUE(QFile(path).resize(1000));
  ExpectRaises([&] { (void)r.GetAsByte(200000); }, "no longer be read");
  ExpectRaises([&] { (void)r.NoDatapoints(); }, "no longer be read");
}

// Emptied while mapped: the very first header read of GetChannelData meets a lost page, and that
// is the error reported, before the offset sum overflows or the sample lies past the end, exactly
// as when the same fields are read one by one.
TEST(MemMappedFileTest, EmptiedRecordingReportsTheFirstFailedRead) {
  TTestDir dir;
  TWfmFields fields;
  fields.noDatapoints = 50000;
  const std::vector<uint8_t> wave(50000, 100);
  const QString path = dir.Write(QStringLiteral("emptied.wfm"), BuildWfm(fields, wave, wave));
  const struct {
    const char* name;
    int ch;
    uint32_t position;
  } cases[] = {
      {"sum overflows", 1, 0xFFFFFFFFu},
      {"sample past the end", 2, 60000},
      {"sample inside the old file", 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRigolWFMFile r;
    r.Open(path);
    EXPECT_EQ(r.GetChannelData(c.ch, 10), ExtendedVolts(100, 1.0));
    ASSERT_TRUE(QFile(path).resize(0));
    ExpectRaises([&] { (void)r.GetChannelData(c.ch, c.position); }, "no longer be read");
    dir.Write(QStringLiteral("emptied.wfm"), BuildWfm(fields, wave, wave));
  }
}

// A SIGBUS that does not come from one of our mappings is not swallowed: it ends the program as
// it would without the guard (instead of faulting again and again).
TEST(MemMappedFileDeathTest, ForeignSigbusStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TTestDir dir;
  const QString path = dir.Write(QStringLiteral("foreign.bin"), Pattern(64 * 1024));
  // Install the guard in this process, as any reader does.
  TMemoryMappedFile ours;
  ours.Open(path);
  EXPECT_EXIT(
      {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        void* p = mmap(nullptr, 64 * 1024, PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED || ftruncate(fd, 8) != 0) _exit(3);
        volatile uint8_t v = static_cast<const uint8_t*>(p)[40000];
        (void)v;
        _exit(0);
      },
      [](int status) {
        // Killed by the signal, or, under a sanitizer that reports faults, ended by its report.
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
               (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3);
      },
      "");
}

TEST(MemMappedFileTest, LongAndNonAsciiNamesReachTheSystemWhole) {
  TTestDir dir;
  // A name of over 1024 characters, as deep folders give on Linux, opens like any other.
  QString folder = dir.Path(QString());
  while (folder.size() < 1100) {
    folder += QLatin1Char('/') + QString(100, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  const QString longName = folder + QStringLiteral("/deep.wfm");
  ASSERT_GT(longName.size(), 1024);
  {
    QFile out(longName);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\xA5\xA5", 2);
  }
  TMemoryMappedFile f;
  f.Open(longName);
  EXPECT_EQ(f.GetAsWord(0), 0xA5A5);

  const QString unicode =
      dir.Write(QStringLiteral("Messung \u00e4\u00f6\u00fc \u6ce2\u5f62.wfm"), "\x01\x02");
  TMemoryMappedFile g;
  g.Open(unicode);
  EXPECT_EQ(g.FileName(), unicode);
  EXPECT_EQ(g.GetAsWord(0), 0x0201);
}

}  // namespace
