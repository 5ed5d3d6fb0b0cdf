// Which reader takes a file: by its bytes, never its name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>

#include "WfmTestHelpers.h"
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
    TRecordingKind kind;
    const char* family;
  } cases[] = {
      {"DS1000E/D", QByteArray("\xA5\xA5\x00\x00\x00\x00\x00\x00", 8), TRecordingKind::Ds1000ED, ""},
      {"DS1000E/D, damaged signature", QByteArray("\xA5\x5A\x00\x00\x10\x00", 6), TRecordingKind::Ds1000ED,
       ""},
      {"too short to tell", QByteArray("\xA5", 1), TRecordingKind::Ds1000ED, ""},
      {"empty", QByteArray(), TRecordingKind::Ds1000ED, ""},
      {"DS1000Z", QByteArray("\x01\xFF\xFF\xFF\xA5\xA5\x38\x00", 8), TRecordingKind::Ds1000Z, ""},
      {"DS1000Z, A6", QByteArray("\x01\xFF\xFF\xFF\xA6\xA5\x38\x00", 8), TRecordingKind::Ds1000Z, ""},
      {"DS2000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS2A1528",
                  12),
       TRecordingKind::Unreadable, "DS2000"},
      {"DS4000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS4A2005",
                  12),
       TRecordingKind::Unreadable, "DS4000"},
      {"DS6000",
       QByteArray("\xA5\xA5\x38\x00"
                  "DS6A0001",
                  12),
       TRecordingKind::Unreadable, "DS6000"},
      {"DS1000B",
       QByteArray("\xA5\xA5\xA4\x01"
                  "DS1204B",
                  11),
       TRecordingKind::Unreadable, "DS1000B"},
      {"DS1000C", QByteArray("\xA1\xA5\x00\x00\x00\x00", 6), TRecordingKind::Unreadable, "DS1000C"},
      {"A5 A5 38 00 of no family",
       QByteArray("\xA5\xA5\x38\x00"
                  "XY",
                  6),
       TRecordingKind::Ds1000ED, ""},
      {"text", QByteArray("not a recording"), TRecordingKind::Unreadable, ""},
      {"DS1000Z magic without its mark", QByteArray("\x01\xFF\xFF\xFF\x00\x00", 6),
       TRecordingKind::Unreadable, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TDetection d = Detect(c.head);
    EXPECT_EQ(d.Kind, c.kind);
    EXPECT_EQ(d.Family, QString::fromLatin1(c.family));
  }
}

TEST(Detect, MessagesNameTheFamilyWhereTheSignatureDoes) {
  EXPECT_EQ(UnreadableMessage({TRecordingKind::Unreadable, {}}),
            QStringLiteral("This file is not a recording Kurvix can read."));
  EXPECT_EQ(UnreadableMessage({TRecordingKind::Unreadable, QStringLiteral("DS2000")}),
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
    EXPECT_EQ(ReadableFamilies().contains(QString::fromLatin1(f.Family)),
              f.Kind != TRecordingKind::Unreadable);
  }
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
