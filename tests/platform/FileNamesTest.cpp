#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>

#include "platform/FileNames.h"
#include "support/TestFiles.h"

namespace {

// Names as Linux holds them: any bytes but "/" and NUL. Each must come back byte for byte.
TEST(FileNames, EveryByteSequenceComesBackAsItWas) {
  const QByteArray cases[] = {
      "plain.wfm",
      "bad\xffname.wfm",             // a byte that starts nothing
      "caf\xc3\xa9.wfm",             // UTF-8
      "half\xc3.wfm",                // a sequence cut short
      "over\xc0\xaf.wfm",            // an overlong "/"
      "surrogate\xed\xb2\x80.wfm",   // UTF-8 of U+DC80, which a name must not smuggle in as text
      "emoji\xf0\x9f\x98\x80.wfm",   // four bytes, a surrogate pair in the string
      "beyond\xf4\x90\x80\x80.wfm",  // above U+10FFFF
      "latin1 \xe9t\xe9.wfm",
      "\x80\x81\xfe",
  };
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const QString name = DecodeFileName(bytes);
    EXPECT_EQ(EncodeFileName(name), bytes);
    // Bytes that are UTF-8 are plain text, as every other part of the program expects.
    if (QString::fromUtf8(bytes).toUtf8() == bytes) EXPECT_EQ(name, QString::fromUtf8(bytes));
  }
  // All 256 bytes one after the other (NUL and "/" are not in names but must not break the code).
  QByteArray all;
  for (int b = 1; b < 256; ++b) all += char(b);
  EXPECT_EQ(EncodeFileName(DecodeFileName(all)), all);
}

TEST(FileNames, PrintableTextEscapesWhatATerminalWouldObey) {
  const struct {
    QString Text;
    const char* Printed;
  } cases[] = {
      {QStringLiteral("plain.wfm"), "plain.wfm"},
      {QStringLiteral("a\nb\tc\rd"), "a\\nb\\tc\\rd"},
      {QStringLiteral("\x1b[31mred"), "\\x1b[31mred"},
      {DecodeFileName(QByteArray("bad\xffname")), "bad\\xffname"},
      {QString(QChar(0x85)) + QChar(0x7f), "\\x85\\x7f"},
      {QStringLiteral("caf\u00e9 \u2212 ok"), "caf\u00e9 \u2212 ok"},
      {QString(QChar(0x2028)), "\\u2028"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Printed);
    EXPECT_EQ(PrintableText(c.Text), QString::fromUtf8(c.Printed));
  }
}

TEST(FileNames, PartsAndAbsoluteNamesKeepTheBytes) {
  const QString bad = DecodeFileName(QByteArray("/tmp/d\xff/x\xfe.wfm"));
  EXPECT_EQ(EncodeFileName(FolderOf(bad)), QByteArray("/tmp/d\xff"));
  EXPECT_EQ(EncodeFileName(NameOf(bad)), QByteArray("x\xfe.wfm"));
  EXPECT_EQ(FolderOf(QStringLiteral("x.wfm")), QStringLiteral("."));
  EXPECT_EQ(FolderOf(QStringLiteral("/x.wfm")), QStringLiteral("/"));

  TTestDir dir;
  const QByteArray folder = QFile::encodeName(dir.Path(QString())) + "/w\xff";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QString cwd = QDir::currentPath();
  ASSERT_EQ(::chdir(folder.constData()), 0);
  EXPECT_EQ(EncodeFileName(AbsoluteFileName(DecodeFileName(QByteArray("sub/../r\xfd.wfm")))),
            folder + "/r\xfd.wfm");
  ASSERT_EQ(::chdir(QFile::encodeName(cwd).constData()), 0);
}

// A toolkit dialog shows "bad\xffname.wfm" as "bad\uFFFDname.wfm", a name that does not exist.
TEST(FileNames, ALossyNameFindsTheOneEntryThatLooksLikeIt) {
  TTestDir dir;
  const QByteArray folder = QFile::encodeName(dir.Path(QString()));
  auto make = [&](const QByteArray& name) {
    const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  };
  make("bad\xffname.wfm");
  const QString lossy = dir.Path(QStringLiteral("bad\uFFFDname.wfm"));
  const QString found = RecoverLossyFileName(lossy);
  EXPECT_EQ(EncodeFileName(found), folder + "/bad\xffname.wfm");
  EXPECT_TRUE(IsRegularFile(found));
  // Two entries look the same: which one was meant cannot be told.
  make("bad\xfename.wfm");
  EXPECT_EQ(RecoverLossyFileName(lossy), lossy);
  // A name that exists, or one without U+FFFD, is taken as it is.
  EXPECT_EQ(RecoverLossyFileName(dir.Path("x.wfm")), dir.Path("x.wfm"));
}

}  // namespace
