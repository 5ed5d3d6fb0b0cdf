#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "ExportTestSupport.h"
#include "platform/Errors.h"
#include "platform/SafeWrite.h"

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

// Both ways of holding the unfinished file: without a name (O_TMPFILE) and, as on file systems
// that lack it, under a temporary name.
class SafeWriteModes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { TSafeFileWriter::SetNamedTemporariesForTesting(GetParam()); }
  void TearDown() override { TSafeFileWriter::SetNamedTemporariesForTesting(false); }
};

// Another user's link at the output's name must not make the export write where it points.
TEST_P(SafeWriteModes, ALinkAtTheTargetIsReplacedAndNeverFollowed) {
  TTestDir dir;
  TTestDir elsewhere;
  const QString yours = elsewhere.Write("yours.txt", "precious");
  const QString missing = elsewhere.Path("created.txt");
  const struct {
    const char* Name;
    QString LinkTarget;
  } cases[] = {
      {"a link to a file", yours}, {"a dangling link", missing}, {"a link to a folder", elsewhere.Path(".")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.Path("out.csv");
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(c.LinkTarget, path));
    SafeWriteFile(path, "exported");
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(QFileInfo(path).isSymLink()) << "the link itself is replaced";
    EXPECT_EQ(ReadAll(path), "exported");
    EXPECT_EQ(ReadAll(yours), "precious");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{"out.csv"});
  }
}

// A name that only just fits the folder's limit leaves no room for ".XXXXXX" after it.
TEST_P(SafeWriteModes, NamesUpToTheLimitAreWritten) {
  TTestDir dir;
  const long limit = ::pathconf(QFile::encodeName(dir.Path(".")).constData(), _PC_NAME_MAX);
  ASSERT_GT(limit, 8);
  for (const long length : {limit - 8, limit - 7, limit - 1, limit}) {
    SCOPED_TRACE(length);
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".csv");
    SafeWriteFile(dir.Path(name), "x");
    EXPECT_EQ(ReadAll(dir.Path(name)), "x");
    EXPECT_EQ(FolderEntries(dir.Path(".")), QStringList{name});
    QFile::remove(dir.Path(name));
  }
}

// Replacing a file keeps its permissions; a new file gets those the user's mask allows.
TEST_P(SafeWriteModes, PermissionsAreKeptOrFollowTheMask) {
  TTestDir dir;
  const QString kept = dir.Write("kept.txt", "old");
  ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
  SafeWriteFile(kept, "new");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const mode_t mask = ::umask(027);
  SafeWriteFile(dir.Path("fresh.txt"), "new");
  ::umask(mask);
  ASSERT_EQ(::stat(QFile::encodeName(dir.Path("fresh.txt")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// -n: whatever takes the name while the file is written (another run of the same export, the user)
// is kept, and the refused writer leaves nothing behind; a name still free is written as before.
TEST_P(SafeWriteModes, WithoutReplacingWhatAppearsBeforeTheLastStepIsKept) {
  TTestDir dir;
  TTestDir elsewhere;
  const QString missing = elsewhere.Path("created.txt");
  const struct {
    const char* Name;
    std::function<void(const QString&)> Appear;  // empty: nothing appears
    bool Replace;
  } cases[] = {
      {"a file appears", [&](const QString&) { dir.Write("out.npy", "precious"); }, false},
      {"a dangling link appears", [&](const QString& p) { QFile::link(missing, p); }, false},
      {"nothing appears", {}, false},
      {"a file appears, replacing allowed", [&](const QString&) { dir.Write("out.npy", "precious"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.Path("out.npy");
    QFile::remove(path);
    TSafeFileWriter::SetBeforeFinalStepForTesting(c.Appear);
    TSafeFileWriter w(path);
    w.SetNoReplace(!c.Replace);
    w.Write("exported");
    bool refused = false;
    try {
      w.Commit();
    } catch (const EWriteError& e) {
      refused = true;
      EXPECT_EQ(e.Message(),
                QStringLiteral("Cannot write file \"%1\". A file of that name exists now; it was not "
                               "replaced.")
                    .arg(path));
    }
    TSafeFileWriter::SetBeforeFinalStepForTesting({});
    EXPECT_EQ(refused, c.Appear && !c.Replace);
    if (!refused) {
      EXPECT_EQ(ReadAll(path), "exported");
    } else if (QFileInfo(path).isSymLink()) {
      EXPECT_FALSE(QFileInfo::exists(missing)) << "the link is kept, and nothing written where it points";
    } else {
      EXPECT_EQ(ReadAll(path), "precious");
    }
    // System: a dangling link is listed too.
    EXPECT_EQ(
        QDir(dir.Path(".")).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"out.npy"})
        << "no temporary file is left";
  }
}

// The command line sets -n for a whole job: writers made on its thread inside the scope refuse to
// replace, those made on it afterwards (and the scopes nested in one) do as they did.
TEST(SafeWrite, NoReplaceScopeSetsTheWritersOfItsThread) {
  EXPECT_FALSE(TSafeFileWriter(QStringLiteral("a")).NoReplace());
  {
    const TNoReplaceScope scope;
    EXPECT_TRUE(TSafeFileWriter(QStringLiteral("a")).NoReplace());
    {
      const TNoReplaceScope inner(false);
      EXPECT_TRUE(TSafeFileWriter(QStringLiteral("a")).NoReplace()) << "an inner scope does not lift -n";
    }
    EXPECT_TRUE(TSafeFileWriter(QStringLiteral("a")).NoReplace());
  }
  EXPECT_FALSE(TSafeFileWriter(QStringLiteral("a")).NoReplace());
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeWriteModes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Named" : "Nameless";
                         });

}  // namespace
