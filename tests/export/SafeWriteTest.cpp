#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "ExportTestSupport.h"
#include "platform/SafeWrite.h"
#include "platform/SysUtils.h"

namespace {

TEST(SafeWrite, WritesAndReplacesWholeFiles) {
  TTestDir dir;
  const QString path = dir.Path("out.txt");
  SafeWriteFile(path, QByteArray(5000, 'a'));
  EXPECT_EQ(ReadAll(path), QByteArray(5000, 'a'));
  SafeWriteFile(path, "short");
  EXPECT_EQ(ReadAll(path), "short");
  SafeWriteFile(path, QByteArray());
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFile(path).size(), 0);
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"out.txt"});
}

TEST(SafeWrite, NothingReachesTheTargetBeforeCommit) {
  TTestDir dir;
  const QString path = dir.Path("out.txt");
  dir.Write("out.txt", "earlier");
  {
    TSafeFileWriter w(path);
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"out.txt"})
        << "nothing is created before the first write";
    w.Write("new text");
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(ReadAll(path), "earlier");
  }  // dropped without Commit, as when an error ends the export
  EXPECT_EQ(ReadAll(path), "earlier");
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"out.txt"}) << "the temporary file is removed";
}

TEST(SafeWrite, TargetThatIsAFolderRaisesTheCreateError) {
  TTestDir dir;
  ASSERT_TRUE(QDir(dir.Path(".")).mkdir("target"));
  const QString path = dir.Path("target");
  try {
    SafeWriteFile(path, "x");
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path))) << e.what();
  }
  EXPECT_TRUE(QFileInfo(path).isDir());
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"target"});
}

// A file protected against writing stays protected, although the folder would allow a rename.
TEST(SafeWrite, ReadOnlyTargetRaisesTheCreateError) {
  TTestDir dir;
  const QString path = dir.Write("locked.txt", "kept");
  const QByteArray native = QFile::encodeName(path);
  ASSERT_EQ(::chmod(native.constData(), 0444), 0);
  if (::access(native.constData(), W_OK) == 0) GTEST_SKIP() << "the file stays writable for this user (root)";
  try {
    SafeWriteFile(path, "replaced");
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Cannot create file \"%1\". %2").arg(path, SysErrorMessage(EACCES)));
  }
  EXPECT_EQ(ReadAll(path), "kept");
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"locked.txt"});
}

TEST(SafeWrite, EncoderFailureReportsTheReason) {
  TTestDir dir;
  const QString path = dir.Path("img.png");
  TSafeFileWriter w(path);
  w.Open();
  try {
    w.RaiseError(QStringLiteral("Unsupported image format"));
    ADD_FAILURE() << "no error raised";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot write file \"%1\". Unsupported image format.").arg(path));
  }
  EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{}) << "the temporary file is removed";
}

}  // namespace
