// Which reader takes a file: by its bytes, never its name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>

#include "WfmTestHelpers.h"
#include "testkit/CodesRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "testkit/WfmWriter.h"
#include "wfm/Detect.h"

namespace {

TDetection Detect(const QByteArray& head) {
  return DetectRecording(reinterpret_cast<const uint8_t*>(head.constData()), uint32_t(head.size()));
}

TEST(Detect, SignaturesPickTheReaderOrNameTheFamily) {
  struct TCase {
    const char* name;
    QByteArray head;
    const char* reader;  // the family whose reader takes it (null: none)
    const char* family;
  } cases[] = {
      {"DS1000E/D", QByteArray("\xA5\xA5\x00\x00\x00\x00\x00\x00", 8), "DS1000E/D", ""},
      {"DS1000E/D, damaged signature", QByteArray("\xA5\x5A\x00\x00\x10\x00", 6), "DS1000E/D", ""},
      {"too short to tell", QByteArray("\xA5", 1), "DS1000E/D", ""},
      {"empty", QByteArray(), "DS1000E/D", ""},
      {"DS1000Z", QByteArray("\x01\xFF\xFF\xFF\xA5\xA5\x38\x00", 8), "DS1000Z", ""},
      {"DS1000Z, A6", QByteArray("\x01\xFF\xFF\xFF\xA6\xA5\x38\x00", 8), "DS1000Z", ""},
      {"DS2000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS2A1528",
                  12),
       nullptr, "DS2000"},
      {"DS4000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS4A2005",
                  12),
       nullptr, "DS4000"},
      {"DS6000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS6A0001",
                  12),
       nullptr, "DS6000"},
      {"DS1000B",
       QByteArray("\xA5\xA5\xA4\x01"
                  "DS1204B",
                  11),
       nullptr, "DS1000B"},
      {"DS1000C", QByteArray("\xA1\xA5\x00\x00\x00\x00", 6), nullptr, "DS1000C"},
      {"A5 A5 38 00 of no family",
       QByteArray("\xA5\xA5\x38\x00"
                  "XY",
                  6),
       "DS1000E/D", ""},
      {"text", QByteArray("not a recording"), nullptr, ""},
      {"DS1000Z magic without its mark", QByteArray("\x01\xFF\xFF\xFF\x00\x00", 6), nullptr, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TDetection d = Detect(c.head);
    EXPECT_EQ(d.Readable(), c.reader != nullptr);
    if (c.reader) {
      ASSERT_NE(d.Signature, nullptr);
      EXPECT_STREQ(d.Signature->Family, c.reader);
    }
    EXPECT_EQ(d.Family, QString::fromLatin1(c.family));
  }
}

TEST(Detect, MessagesNameTheFamilyWhereTheSignatureDoes) {
  EXPECT_EQ(UnreadableMessage({nullptr, {}}),
            QStringLiteral("This file is not a recording Kurvix can read."));
  EXPECT_EQ(UnreadableMessage({nullptr, QStringLiteral("DS2000")}),
            QStringLiteral(
                "This file is not a recording Kurvix can read: it looks like a DS2000-series recording."));
}

// The name plays no part: a DS1000Z recording named .csv opens, a text named .wfm does not.
TEST(Detect, OpenRecordingGoesByContentNotByName) {
  TTestDir dir;
  TDs1000zFields z;
  z.ch[0].enabled = true;
  EXPECT_EQ(OpenRecording(dir.Write(QStringLiteral("capture.csv"), BuildDs1000z(z, {}, 10)))->Family(),
            QStringLiteral("DS1000Z"));
  TWfmFields e;
  e.noDatapoints = 10;
  EXPECT_EQ(OpenRecording(dir.Write(QStringLiteral("capture.bin"), BuildWfm(e, {}, {})))->Family(),
            QStringLiteral("DS1000E/D"));
  ExpectRaises([&] { OpenRecording(dir.Write(QStringLiteral("notes.wfm"), QByteArray("some notes\n"))); },
               "This file is not a recording Kurvix can read.");
  ExpectRaises([&] { OpenRecording(dir.Path(QStringLiteral("missing.wfm"))); }, "Cannot open file");
}

// The families named as read (the About box's list) are those of the detection's table that a
// reader takes, under the names the readers give their recordings; the others are only named.
TEST(Detect, ReadableFamiliesAreTheTablesReadersUnderTheirOwnNames) {
  TTestDir dir;
  TDs1000zFields z;
  z.ch[0].enabled = true;
  TWfmFields e;
  e.noDatapoints = 10;
  QStringList opened;
  for (const QByteArray& bytes : {BuildDs1000z(z, {}, 10), BuildWfm(e, {}, {})})
    opened << OpenRecording(dir.Write(QStringLiteral("r%1.wfm").arg(opened.size()), bytes))->Family();
  QStringList readable = ReadableFamilies();
  std::sort(readable.begin(), readable.end());
  opened.sort();
  EXPECT_EQ(readable, opened);
  for (const TFamilySignature& f : FamilySignatures()) {
    SCOPED_TRACE(f.Family);
    EXPECT_EQ(ReadableFamilies().contains(QString::fromLatin1(f.Family)), f.Open != nullptr);
  }
}

// A family is a row of the table: its signature, and the open of its reader. A table with a row of
// its own (a made-up family of bare codes behind the bytes "KVXC", and one named but not read)
// opens and names files by that row alone; the rows after it are not reached.
TEST(Detect, ARowOfTheTableIsAFamily) {
  static constexpr auto kHead = [](const uint8_t* h, uint32_t n, char last) {
    return n >= 4 && h[0] == 'K' && h[1] == 'V' && h[2] == 'X' && h[3] == uint8_t(last);
  };
  const std::vector<TFamilySignature> table = {
      {"CODES", [](const uint8_t* h, uint32_t n) { return kHead(h, n, 'C'); },
       [](const QString& f) -> std::unique_ptr<TRecording> {
         TCodesSetup s;
         s.Recorded[0] = true;
         s.Samples = 8;
         return std::make_unique<TCodesRecording>(f, s);
       }},
      {"NAMED", [](const uint8_t* h, uint32_t n) { return kHead(h, n, 'N'); }, nullptr},
  };
  TTestDir dir;
  const std::unique_ptr<TRecording> codes =
      OpenRecording(dir.Write(QStringLiteral("c.wfm"), "KVXC1234"), table);
  EXPECT_EQ(codes->Family(), QStringLiteral("codes"));
  EXPECT_EQ(codes->SampleCount(), 8u);
  ExpectRaises([&] { OpenRecording(dir.Write(QStringLiteral("n.wfm"), "KVXN1234"), table); },
               "it looks like a NAMED-series recording.");
  // A DS1000E/D file is no row of this table.
  TWfmFields e;
  e.noDatapoints = 10;
  ExpectRaises([&] { OpenRecording(dir.Write(QStringLiteral("e.wfm"), BuildWfm(e, {}, {})), table); },
               "This file is not a recording Kurvix can read.");
}

// Each later family's sample file gets the one clear message that names it.
TEST(DetectRealRecordings, OtherFamiliesAreNamed) {
  SKIP_WITHOUT_SHARED_DATA();
  const struct {
    const char* file;
    const char* family;
  } cases[] = {
      {"DS2000/DS2000-A.wfm", "DS2000"},    {"DS2000/DS2072A-9.wfm", "DS2000"},
      {"DS4000/DS4022-A.wfm", "DS4000"},    {"DS4000/DS4024-A.wfm", "DS4000"},
      {"DS1000B/DS1204B-A.wfm", "DS1000B"}, {"DS1000B/DS1204B-B.wfm", "DS1000B"},
      {"DS1000B/DS1204B-C.wfm", "DS1000B"}, {"DS1000C/DS1202CA-A.wfm", "DS1000C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = ExpectRaises([&] { OpenRecording(SharedData(QString::fromLatin1(c.file))); },
                                             "This file is not a recording Kurvix can read");
    EXPECT_EQ(message, std::string("This file is not a recording Kurvix can read: it looks like a ") +
                           c.family + "-series recording.");
  }
  for (const char* file :
       {"DS1000Z/DS1054Z-A.wfm", "DS1000Z/DS1054Z-B.wfm", "DS1000E-A.wfm", "DS1102E-G.wfm"})
    EXPECT_TRUE(OpenRecording(SharedData(QString::fromLatin1(file)))->Valid()) << file;
}

}  // namespace
