// Where the settings file lives: beside the executable in the portable case, else in the per-user
// config folder.
#include "platform/SettingsLocation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include "support/TestFiles.h"

namespace {

struct TPlaceCase {
  const char* Name;
  const char* Exe;
  QStringList Files;     // the files that exist
  QStringList Writable;  // the folders this process may write
  const char* Expected;
};

const QStringList kInstalled{QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin"),
                             QStringLiteral("/home/me/.local/bin")};

// The choice with the file system's answers given, so that a folder this process may not write is
// tested even as root, who may write every folder.
TEST(SettingsLocationTest, BesideTheExecutableOrInTheUserFolder) {
  const TPlaceCase cases[] = {
      {"portable: a folder the user may write",
       "/home/me/kurvix/Kurvix",
       {},
       {"/home/me/kurvix"},
       "/home/me/kurvix/Kurvix.ini"},
      {"portable: the extension goes", "/home/me/k/Kurvix.bin", {}, {"/home/me/k"}, "/home/me/k/Kurvix.ini"},
      {"read-only folder without the file", "/srv/tools/Kurvix", {}, {}, "/cfg/Kurvix/Kurvix.ini"},
      {"read-only folder with the file, which stays in use",
       "/srv/tools/Kurvix",
       {"/srv/tools/Kurvix.ini"},
       {},
       "/srv/tools/Kurvix.ini"},
      {"installed, even when the folder may be written (root)",
       "/usr/bin/kurvix",
       {},
       {"/usr/bin"},
       "/cfg/Kurvix/Kurvix.ini"},
      {"installed by make install",
       "/usr/local/bin/Kurvix",
       {},
       {"/usr/local/bin"},
       "/cfg/Kurvix/Kurvix.ini"},
      {"installed, with a file put beside it by hand",
       "/usr/bin/kurvix",
       {"/usr/bin/kurvix.ini"},
       {},
       "/usr/bin/kurvix.ini"},
      {"the build's own installation folder",
       "/home/me/.local/bin/Kurvix",
       {},
       {"/home/me/.local/bin"},
       "/cfg/Kurvix/Kurvix.ini"},
      {"a folder that only begins like an installed one",
       "/usrdata/Kurvix",
       {},
       {"/usrdata"},
       "/usrdata/Kurvix.ini"},
      {"a file in the user folder does not make the folder beside lose",
       "/home/me/kurvix/Kurvix",
       {"/cfg/Kurvix/Kurvix.ini"},
       {"/home/me/kurvix"},
       "/home/me/kurvix/Kurvix.ini"},
  };
  for (const TPlaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList asked;
    const QString chosen = ChooseSettingsFile(
        TSettingsPlaces{QString::fromLatin1(c.Exe), QStringLiteral("/cfg/Kurvix"), kInstalled},
        [&](const QString& p) { return c.Files.contains(p); },
        [&](const QString& p) {
          asked << p;
          return c.Writable.contains(p);
        });
    EXPECT_EQ(chosen.toStdString(), c.Expected);
    for (const QString& folder : asked)
      EXPECT_FALSE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
  }
}

// The real folder: QStandardPaths' config location of the application Kurvix, whatever name this
// process was given.
TEST(SettingsLocationTest, UserFolderIsTheAppConfigLocationOfKurvix) {
  const QString before = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("Kurvix"));
  const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QCoreApplication::setApplicationName(QStringLiteral("something-else"));
  EXPECT_EQ(UserSettingsFolder(), expected);
  QCoreApplication::setApplicationName(before);
  EXPECT_TRUE(expected.endsWith(QStringLiteral("/Kurvix"))) << expected.toStdString();
  EXPECT_TRUE(InstalledProgramFolders().contains(QStringLiteral("/usr")));
}

// Restores an environment variable at the end of a test.
class TEnvGuard {
 public:
  TEnvGuard(const char* name, const QByteArray& value) : FName(name), FHad(qEnvironmentVariableIsSet(name)) {
    FOld = qgetenv(name);
    qputenv(name, value);
  }
  ~TEnvGuard() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  bool FHad;
  QByteArray FOld;
};

// The real file system: an executable in a folder of its own, writable and then read-only, with the
// per-user folder under a temporary XDG_CONFIG_HOME.
TEST(SettingsLocationTest, RealReadOnlyFolderUsesTheUserFolder) {
  TTestDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.Path(QStringLiteral("bin"))));
  const QString exe = dir.Write(QStringLiteral("bin/Kurvix"), "#!/bin/sh\n");
  const TEnvGuard config("XDG_CONFIG_HOME", QFile::encodeName(dir.Path(QStringLiteral("config"))));
  const QString user = dir.Path(QStringLiteral("config/Kurvix/Kurvix.ini"));

  EXPECT_EQ(SettingsFileFor(exe), dir.Path(QStringLiteral("bin/Kurvix.ini")));

  const QByteArray bin = QFile::encodeName(dir.Path(QStringLiteral("bin")));
  ASSERT_EQ(::chmod(bin.constData(), 0555), 0);
  struct TRestore {
    QByteArray path;
    ~TRestore() { ::chmod(path.constData(), 0755); }
  } restore{bin};
  if (::access(bin.constData(), W_OK) == 0)
    GTEST_SKIP() << "this user (root) may write the read-only folder " << bin.toStdString()
                 << "; the read-only case is covered by BesideTheExecutableOrInTheUserFolder";
  EXPECT_EQ(SettingsFileFor(exe), user);
  EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("config")))) << "nothing is made by the choice";
  MakeSettingsFolder(user);
  EXPECT_TRUE(QFileInfo(dir.Path(QStringLiteral("config/Kurvix"))).isDir());
}

}  // namespace
