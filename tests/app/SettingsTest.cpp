// The settings file as the main window reads it at start and writes it at exit, and the colour
// schemes of the View menu.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QStringEncoder>
#include <functional>
#include <optional>

#include "AppTestSupport.h"
#include "app/CsvTimeOption.h"
#include "app/MeasureViews.h"
#include "app/RecentMenu.h"
#include "app/ToolBar.h"
#include "platform/IniFile.h"
#include "platform/SettingsLocation.h"
#include "testkit/WfmWriter.h"
#include "widgets/ColorBox.h"

namespace {

// Puts the two mark bytes FF FE in front of the encoded text. The mark can be a plain C string
// because it holds no zero byte; the encoded part is full of them, so it is joined as a byte array
// with its own length.
QByteArray Utf16LE(const QByteArray& text) {
  QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
  return QByteArray("\xFF\xFE") + QByteArray(enc.encode(QString::fromUtf8(text)));
}

// One start and exit of the program over a given settings file. A row without a file differs from
// a row with an empty one: an empty QByteArray would still be written to disk.
struct TIniRow {
  const char* Name;
  std::optional<QByteArray> File;  // nothing: no settings file
  TColorSet Colors;                // at start
  bool LogShown;                   // at start
  QByteArray Written;              // the file after the exit, with nothing changed in between
};

// The expected files follow one pattern. A key the program knows keeps its place and is rewritten
// in the program's spelling, missing keys are added after it in the order channel 1, channel 2,
// background, grid lines, grid switch, and a missing section goes to the end. Colours are written
// as signed decimals: 0x008080 becomes 32896 and 0xC0C0C0 becomes 12632256. A system colour has
// its top bit set and so comes out negative: 0xFF00000F is -16777201. Unknown keys and sections
// are carried over.
const TIniRow kIniRows[] = {
    {"first start without a file", std::nullopt, kProgramSet, true, kFirstExit},
    {"capital key found, rewritten in place in the program's spelling, the header keeps its capitals",
     Crlf("[COLORS]\nCECH1COLOR=255\n"),
     {0x0000FF, 0x808000, 0, 0xC0C0C0, true},
     true,
     Crlf("[COLORS]\nceCh1Color=255\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"comment line dropped, linewidth kept", Crlf("; my scope colours\n[Colors]\nlinewidth=1\n"), kProgramSet,
     true,
     Crlf("[Colors]\nlinewidth=1\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\n"
          "chkGrid=1\n\n[General]\nViewMessageLog=1\n\n")},
    {"hexadecimal with $",
     QByteArray("[Colors]\nceCh1Color=$0000FF\n"),
     {0x0000FF, 0x808000, 0, 0xC0C0C0, true},
     true,
     Crlf("[Colors]\nceCh1Color=255\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"hexadecimal with 0x",
     QByteArray("[Colors]\nceCh1Color=0x0000FF\n"),
     {0x0000FF, 0x808000, 0, 0xC0C0C0, true},
     true,
     Crlf("[Colors]\nceCh1Color=255\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"a word is no number: the default",
     QByteArray("[Colors]\nceCh1Color=red\nceBkGnd=16777215\n"),
     {0x008080, 0x808000, 0xFFFFFF, 0xC0C0C0, true},
     true,
     Crlf("[Colors]\nceCh1Color=32896\nceBkGnd=16777215\nceCh2Color=8421376\nCeGridLines=12632256\nchkGrid="
          "1\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"grid switch 0",
     QByteArray("[Colors]\nchkGrid=0\n"),
     {0x008080, 0x808000, 0, 0xC0C0C0, false},
     true,
     Crlf("[Colors]\nchkGrid=0\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"grid switch 5 counts as on", QByteArray("[Colors]\nchkGrid=5\n"), kProgramSet, true,
     Crlf("[Colors]\nchkGrid=1\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\n\n"
          "[General]\nViewMessageLog=1\n\n")},
    {"UTF-16 file written back with its mark",
     Utf16LE(Crlf("[Colors]\nceBkGnd=16777215\n")),
     {0x008080, 0x808000, 0xFFFFFF, 0xC0C0C0, true},
     true,
     Utf16LE(Crlf("[Colors]\nceBkGnd=16777215\nceCh1Color=32896\nceCh2Color=8421376\nCeGridLines=12632256\n"
                  "chkGrid=1\n\n[General]\nViewMessageLog=1\n\n"))},
    {"log hidden", Crlf("[general]\nviewmessagelog=0\n"), kProgramSet, false,
     Crlf("[general]\nViewMessageLog=0\n\n[Colors]\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\n"
          "CeGridLines=12632256\nchkGrid=1\n\n")},
    {"system colour as a negative number",
     QByteArray("[Colors]\nceBkGnd=-16777201\n"),
     {0x008080, 0x808000, clBtnFace, 0xC0C0C0, true},
     true,
     Crlf("[Colors]\nceBkGnd=-16777201\nceCh1Color=32896\nceCh2Color=8421376\nCeGridLines=12632256\n"
          "chkGrid=1\n\n[General]\nViewMessageLog=1\n\n")},
    {"sections the program does not know are kept in their place",
     Crlf("[Mine]\nx = 1\n[Colors_Rigol]\nceBkGnd=1\n"), kProgramSet, true,
     Crlf("[Mine]\nx=1\n\n[Colors_Rigol]\nceBkGnd=1\n\n[Colors]\nceCh1Color=32896\nceCh2Color=8421376\n"
          "ceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n[General]\nViewMessageLog=1\n\n")},
};

// Each row gets a fixture of its own, so no row finds the settings file another one left behind.
TEST(SettingsTest, FileReadAtStartAndWrittenAtExit) {
  for (const TIniRow& row : kIniRows) {
    SCOPED_TRACE(row.Name);
    TWindowFixture f;
    // A row holding nothing skips the write, which makes this a first start with no file at all.
    if (row.File) f.WriteIni(*row.File);
    TfmMain& w = f.Start();
    EXPECT_EQ(ShownColors(w), row.Colors);
    EXPECT_EQ(w.itmMessageLog->isChecked(), row.LogShown);
    // The bottom panel and its splitter have to follow the menu item together.
    EXPECT_EQ(w.pnlBottom->isVisible(), row.LogShown);
    EXPECT_EQ(w.splBottom->isVisible(), row.LogShown);
    // Nothing reaches the disk before the exit.
    EXPECT_EQ(QFileInfo::exists(f.IniPath), row.File.has_value());
    f.Exit();
    // Compared as std::string over the full length, so the zero bytes of the UTF-16 row count too,
    // and a mismatch is printed as text.
    EXPECT_EQ(f.IniBytes().toStdString(), row.Written.toStdString());
    EXPECT_TRUE(f.Shown.Errors.isEmpty()) << f.Shown.Errors.join(QLatin1Char('\n')).toStdString();
  }
}

// Only the last suffix of the file name gives way to .ini. "Kurvix.v2.bin" becomes
// "Kurvix.v2.ini", and the dot in the folder "bin.d" is left alone because it is not part of the
// file name.
TEST(SettingsTest, SettingsFileLiesBesideTheExecutable) {
  const struct {
    const char* Exe;
    const char* Ini;
  } cases[] = {
      {"/opt/kurvix/Kurvix", "/opt/kurvix/Kurvix.ini"},
      {"/opt/kurvix/Kurvix.exe", "/opt/kurvix/Kurvix.ini"},
      {"/home/me/bin.d/kurvix", "/home/me/bin.d/kurvix.ini"},
      {"/x/Kurvix.v2.bin", "/x/Kurvix.v2.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Exe);
    EXPECT_EQ(TfmMain::SettingsPathFor(QString::fromLatin1(c.Exe)).toStdString(), c.Ini);
  }
  // The default path is built from the running test executable, so the expected name is worked out
  // here in place of a fixed string.
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  EXPECT_EQ(TfmMain::DefaultSettingsPath(),
            exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini"));
}

// An installed program: its folder may not be written and holds no settings file, so the first
// exit of a fresh start writes the ten lines into the per-user folder, which it makes; a file put
// beside the program by hand stays the one in use. Both with a read-only executable folder, given
// to the choice, so that the case holds for root too.
TEST(SettingsTest, ReadOnlyExecutableFolderKeepsTheSettingsInTheUserFolder) {
  const struct {
    const char* Name;
    bool FileBeside;
  } cases[] = {{"no file beside the program", false}, {"a file beside the program", true}};
  // Both cases use the same folders and differ only in whether bin/Kurvix.ini exists before the
  // choice is made.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.Path(QStringLiteral("bin"))));
    const QString beside = dir.Path(QStringLiteral("bin/Kurvix.ini"));
    if (c.FileBeside) dir.Write(QStringLiteral("bin/Kurvix.ini"), Crlf("[Colors]\nlinewidth=1\n"));
    // The two functions answer the questions whether a file exists and whether a folder may be
    // written. The first asks the real disk, the second says no to everything, so the outcome
    // hangs on the file beside the program alone.
    const QString path = ChooseSettingsFile(
        TSettingsPlaces{dir.Path(QStringLiteral("bin/Kurvix")), dir.Path(QStringLiteral("config/Kurvix")),
                        InstalledProgramFolders()},
        [](const QString& p) { return QFileInfo::exists(p); }, [](const QString&) { return false; });
    // Set up before the window is built, so that an error box raised while the window starts or
    // closes is collected here.
    TShownBoxes shown;
    auto w = std::make_unique<TfmMain>(path);
    w->show();
    QApplication::processEvents();
    // Destroying the window is the exit in this test: it writes the settings, and the checks below
    // read what it left.
    w.reset();
    EXPECT_TRUE(shown.Errors.isEmpty()) << shown.Errors.join(QLatin1Char('\n')).toStdString();
    if (c.FileBeside) {
      EXPECT_EQ(path, beside);
      // Only the beginning is compared, because the exit adds the missing colour keys after
      // linewidth.
      EXPECT_TRUE(ReadAll(beside).startsWith(Crlf("[Colors]\nlinewidth=1\n")));
      // The per-user folder must not even be created when the file beside the program is in use.
      EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("config"))));
    } else {
      EXPECT_EQ(path, dir.Path(QStringLiteral("config/Kurvix/Kurvix.ini")));
      EXPECT_EQ(ReadAll(path).toStdString(), kFirstExit.toStdString());
      EXPECT_FALSE(QFileInfo::exists(beside));
    }
  }
}

// --- Colour schemes --------------------------------------------------------------------------

struct TSchemeRow {
  // One colour command of the View menu. The action is held as a pointer to member, because the
  // table exists before any window does and the test binds it to the window of the row.
  const char* Name;
  QAction* TfmMain::*Action;
  // Empty means that no settings file is written before the start.
  QByteArray File;
  TColorSet Expected;
};

// The built-in values of the light and the dark Rigol presets, in the order channel 1, channel 2,
// background, grid lines, grid switch. A row whose file changes some keys repeats the remaining
// values from here.
const TColorSet kLightSet{0xFF8B8B, 0x8A88F9, 0xFFFFFF, 0xBCBCBC, true};
const TColorSet kRigolSet{0x007272, 0x727322, 0x000000, 0x444444, true};

// A preset section in the file overrides the built-in preset key by key, whatever the case of its
// letters. With only ceBkGnd=16777215 under colors_rigol, the background turns 0xFFFFFF and the
// other four values remain those of kRigolSet. CEGRIDLINES=255 likewise changes just the grid
// lines, to 0x0000FF.
const TSchemeRow kSchemeRows[] = {
    {"Program Standard, built in", &TfmMain::actProgramStandard, {}, kProgramSet},
    {"Rigol Inverted, built in", &TfmMain::actRigolInverted, {}, kLightSet},
    {"Rigol Standard, built in", &TfmMain::actRigolStandard, {}, kRigolSet},
    {"user colours without a file are the program's", &TfmMain::actLoaduserColors, {}, kProgramSet},
    {"a hand-written colors_rigol with only the background",
     &TfmMain::actRigolStandard,
     QByteArray("[colors_rigol]\nceBkGnd=16777215\n"),
     {0x007272, 0x727322, 0xFFFFFF, 0x444444, true}},
    {"a private light preset, key by key",
     &TfmMain::actRigolInverted,
     QByteArray("[Colors_Light]\nceCh2Color=$00FF00\nchkGrid=0\n"),
     {0xFF8B8B, 0x00FF00, 0xFFFFFF, 0xBCBCBC, false}},
    {"a private program preset",
     &TfmMain::actProgramStandard,
     QByteArray("[COLORS_PROGRAM]\nCEGRIDLINES=255\n"),
     {0x008080, 0x808000, 0x000000, 0x0000FF, true}},
};

// Runs each command in a fresh window and then checks two things: the colours it shows, and that
// the exit has not added a preset section to the file.
TEST(SettingsTest, ColourCommandsApplyTheirSections) {
  for (const TSchemeRow& row : kSchemeRows) {
    SCOPED_TRACE(row.Name);
    TWindowFixture f;
    if (!row.File.isEmpty()) f.WriteIni(row.File);
    TfmMain& w = f.Start();
    // Something that matches no preset first, so every value has to be set by the command.
    SetShownColors(w, {0x010101, 0x020202, 0x030303, 0x040404, false});
    (w.*row.Action)->trigger();
    EXPECT_EQ(ShownColors(w), row.Expected);
    f.Exit();
    // The presets are only read: the program never writes their sections.
    const QString written = QString::fromLatin1(f.IniBytes());
    // A preset section may be in the written file exactly when the row's file already had it. The
    // search ignores case, since the rows spell the section names in several ways.
    for (const char* preset : {"colors_program", "colors_light", "colors_Rigol"})
      EXPECT_EQ(written.contains(QString::fromLatin1(preset), Qt::CaseInsensitive),
                QString::fromLatin1(row.File).contains(QString::fromLatin1(preset), Qt::CaseInsensitive))
          << preset;
    EXPECT_TRUE(f.Shown.Errors.isEmpty());
  }
}

// Both runs share one fixture and so one settings file, which is the only way the colours can pass
// from the first window to the second.
TEST(SettingsTest, UserColoursSurviveTwoStarts) {
  TWindowFixture f;
  // Mixes the kinds of value that have to survive: a free colour (0x123456, written as 1193046), a
  // system colour that is written negative, a named colour (clMoneyGreen, written as 12639424) and
  // a grid switch that is off.
  const TColorSet mine{0x123456, clBtnFace, 0xFFFFFF, clMoneyGreen, false};
  {
    TfmMain& w = f.Start();
    SetShownColors(w, mine);
    w.actSaveUserColors->trigger();
    // Saved in memory only.
    EXPECT_FALSE(QFileInfo::exists(f.IniPath));
    // Going back to the program's colours keeps the saved set out of the [Colors] section. The
    // second start then shows the program's set, and only the load command can bring the saved one
    // back.
    w.actProgramStandard->trigger();
    EXPECT_EQ(ShownColors(w), kProgramSet);
    f.Exit();
  }
  EXPECT_TRUE(f.IniBytes().contains(
      Crlf("[Colors_User]\nceCh1Color=1193046\nceCh2Color=-16777201\nceBkGnd=16777215\nCeGridLines=12639424\n"
           "chkGrid=0\n\n")))
      << f.IniBytes().toStdString();
  {
    // A new window on the file the first run wrote. It comes up in the colours of [Colors], not in
    // those of [Colors_User].
    TfmMain& w = f.Start();
    EXPECT_EQ(ShownColors(w), kProgramSet);
    w.actLoaduserColors->trigger();
    EXPECT_EQ(ShownColors(w), mine);
    // The custom colour shows as the custom entry, the system colour by its name.
    EXPECT_EQ(w.ceCh1Color->currentIndex(), TColorBox::kCustomIndex);
    EXPECT_EQ(w.ceCh2Color->currentText(), QStringLiteral("Button Face"));
    f.Exit();
  }
  EXPECT_TRUE(f.Shown.Errors.isEmpty());
}

// No save command is used here: the exit itself takes the colours from the controls. 0x00FF00 is
// written as 65280 and 0x808080 as 8421504.
TEST(SettingsTest, ColoursAtExitAreTheColoursShown) {
  TWindowFixture f;
  TfmMain& w = f.Start();
  SetShownColors(w, {0x0000FF, 0x00FF00, 0xFFFFFF, 0x808080, false});
  w.itmMessageLog->trigger();  // hides the log
  f.Exit();
  EXPECT_EQ(
      f.IniBytes().toStdString(),
      Crlf("[Colors]\nceCh1Color=255\nceCh2Color=65280\nceBkGnd=16777215\nCeGridLines=8421504\nchkGrid=0\n\n"
           "[General]\nViewMessageLog=0\n\n")
          .toStdString());
}

// --- Files that cannot be read or written ---------------------------------------------------

TEST(SettingsTest, UnreadableFileIsShownKeptAndNotOverwritten) {
  // The white background differs from the built-in black, so a start that did read this file would
  // show up in the colour check.
  const QByteArray content = Crlf("[Colors]\nceBkGnd=16777215\nViewMessageLog=0\n");
  // The kinds of thing put at the settings path before the start. The switch after the exit uses
  // the same kinds to check that each one is still there.
  enum class TKind { NoRead, Folder, Fifo, DevZero };
  const struct {
    const char* Name;
    TKind Kind;
  } cases[] = {{"no read permission", TKind::NoRead},
               {"a folder by that name", TKind::Folder},
               {"a named pipe, which would block the start", TKind::Fifo},
               {"a link to /dev/zero, which would be read without end", TKind::DevZero}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWindowFixture f;
    // The POSIX calls below need the path as bytes in the file system's encoding, not as a
    // QString.
    const QByteArray native = QFile::encodeName(f.IniPath);
    switch (c.Kind) {
      case TKind::Folder:
        ASSERT_TRUE(QDir().mkdir(f.IniPath));
        break;
      case TKind::Fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
        break;
      case TKind::DevZero:
        ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0);
        break;
      case TKind::NoRead:
        f.WriteIni(content);
        ::chmod(native.constData(), 0);
        break;
    }
    // Taking the read permission away does not stop root, so this asks the system whether the file
    // can still be read.
    if (c.Kind == TKind::NoRead && ::access(native.constData(), R_OK) == 0) {
      // This user reads anything (root): the row does not apply.
      ::chmod(native.constData(), 0600);
      continue;
    }
    TfmMain& w = f.Start();
    // An assertion that ends the test, because the next check reads the first entry of the list.
    ASSERT_EQ(f.Shown.Errors.size(), 1);
    EXPECT_TRUE(f.Shown.Errors[0].startsWith(QStringLiteral("Cannot open file \"%1\".").arg(f.IniPath)))
        << f.Shown.Errors[0].toStdString();
    // The program goes on with the built-in settings, the log shown.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kurvix V2.01.00"));
    EXPECT_EQ(ShownColors(w), kProgramSet);
    EXPECT_TRUE(w.itmMessageLog->isChecked());
    EXPECT_TRUE(w.pnlBottom->isVisible());
    // This flag has to be off from the start, as the exit must leave the path alone.
    EXPECT_FALSE(w.SettingsWritable());
    // Changing and saving colours gives the exit something it would normally write. Without that,
    // an untouched file would prove less.
    w.actRigolStandard->trigger();
    w.actSaveUserColors->trigger();
    f.Exit();
    // Nothing else is shown, and the file it could not read is left as it was.
    EXPECT_EQ(f.Shown.Errors.size(), 1);
    // lstat looks at the link itself. With stat the link to /dev/zero would be followed, and a
    // replaced link could not be told from a kept one.
    struct stat st {};
    ASSERT_EQ(::lstat(native.constData(), &st), 0);
    // For the folder, the pipe and the link, the type is what gets checked. Reading them for a
    // comparison is no option: the pipe would block and /dev/zero has no end.
    switch (c.Kind) {
      case TKind::Folder:
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        break;
      case TKind::Fifo:
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        break;
      case TKind::DevZero:
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(QFile::symLinkTarget(f.IniPath), QStringLiteral("/dev/zero"));
        break;
      case TKind::NoRead:
        ::chmod(native.constData(), 0600);
        // Can only be read once the permission has been given back, one line earlier.
        EXPECT_EQ(f.IniBytes(), content);
        break;
    }
  }
}

// The exit fails while writing, and the user must get one message and still have the complete old
// file.
TEST(SettingsTest, FailedWriteAtExitIsShownAndKeepsThePreviousFile) {
  TWindowFixture f;
  const QByteArray before = Crlf("[Colors]\nceBkGnd=16777215\n");
  f.WriteIni(before);
  TfmMain& w = f.Start();
  // Makes the new contents differ from the old, so the final comparison can tell which of them is
  // on the disk.
  w.actRigolInverted->trigger();
  {
    // Eight bytes are less than the settings text, so the write at exit cannot finish. The inner
    // block ends the limit before the checks run.
    TFileSizeLimit limit(8);
    f.Exit();
  }
  ASSERT_EQ(f.Shown.Errors.size(), 1);
  EXPECT_TRUE(f.Shown.Errors[0].startsWith(QStringLiteral("Cannot create file \"%1\".").arg(f.IniPath)))
      << f.Shown.Errors[0].toStdString();
  // The old contents must be there byte for byte, neither cut short nor mixed with the new.
  EXPECT_EQ(f.IniBytes(), before);
}

}  // namespace

// "CSV with Time Column": off at a fresh start and never written until the user changes it; once
// written, it comes back at the next start and the export commands follow it.
TEST(SettingsTest, CsvTimeColumnIsWrittenOnlyOnceChangedAndComesBack) {
  const QByteArray fresh = Crlf(
      "[Colors]\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n"
      "[General]\nViewMessageLog=1\n\n");
  // One run of the program in a sequence. The steps are not independent: each starts from the file
  // the step before it wrote, so CheckedAtStart has to agree with the Written text of the previous
  // step. Reordering or removing a step changes what the next one finds.
  struct Step {
    const char* Name;
    int Clicks;           // on the menu item during the run
    bool CheckedAtStart;  // as the run finds it
    QByteArray Written;   // the file after the exit
  } steps[] = {
      {"fresh start, untouched", 0, false, fresh},
      {"untouched again", 0, false, fresh},
      {"turned on", 1, false, fresh + Crlf("[Export]\nCsvTimeColumn=1\n\n")},
      {"on at the next start, untouched", 0, true, fresh + Crlf("[Export]\nCsvTimeColumn=1\n\n")},
      {"turned off and on and off", 3, true, fresh + Crlf("[Export]\nCsvTimeColumn=0\n\n")},
      {"off stays written", 0, false, fresh + Crlf("[Export]\nCsvTimeColumn=0\n\n")},
  };
  // Made once, outside the loop, so that the settings file lives on from step to step.
  TWindowFixture f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    TfmMain& w = f.Start();
    // Checked first, since every line below goes through this pointer.
    ASSERT_NE(w.CsvTime().itmCsvTimeColumn, nullptr);
    EXPECT_TRUE(w.File1->actions().contains(w.CsvTime().itmCsvTimeColumn));
    EXPECT_EQ(w.CsvTime().itmCsvTimeColumn->text(), QStringLiteral("CSV with Time Column"));
    EXPECT_EQ(w.CsvTime().itmCsvTimeColumn->isChecked(), s.CheckedAtStart);
    EXPECT_EQ(w.CsvTime().Checked(), s.CheckedAtStart);
    // Each trigger flips the item. Three clicks on an item that starts on give off, on, off, so
    // the run ends with 0 in the file.
    for (int i = 0; i < s.Clicks; ++i) w.CsvTime().itmCsvTimeColumn->trigger();
    f.Exit();
    // Turning the option off again leaves CsvTimeColumn=0 in the file. The section does not
    // vanish, which is how a changed setting differs from an untouched one.
    EXPECT_EQ(f.IniBytes().toStdString(), s.Written.toStdString());
  }
}

// Each unit writes its own section when asked, and only that one; the units of the features added
// to the window write nothing until the user has changed them. At the exit the sections follow in
// the order they always had: colours, log, CSV time column, recent files, views.
TEST(SettingsTest, EachUnitWritesOnlyItsOwnSection) {
  TWindowFixture f;
  TfmMain& w = f.Start();
  TWfmFields fields;
  // Has to match the 600 samples generated for the file below.
  fields.noDatapoints = 600;
  // A real recording is needed because the recent files list changes by opening one.
  const QString path = f.Dir.Write(QStringLiteral("unit.wfm"),
                                   BuildWfm(fields, GenerateWave(TWaveKind::Sine, 600, 3, 40), {}));
  // The rows act on one window in turn, and their changes add up. When a later unit is saved, the
  // earlier ones have already been changed, so anything that slipped in from them would show in
  // its text.
  const struct {
    const char* Name;
    std::function<void()> Change;
    std::function<void(TMemIniFile&)> Save;
    QByteArray Untouched;  // written before the change
    QByteArray Changed;    // and after it
  } rows[] = {
      {"colours",
       [&] {
         SetShownColors(w, {0x0000FF, 0x00FF00, 0xFFFFFF, 0x808080, false});
       },
       [&](TMemIniFile& ini) { w.ToolBar().SaveColors(ini, QStringLiteral("Colors")); },
       Crlf("[Colors]\nceCh1Color=32896\nceCh2Color=8421376\nceBkGnd=0\nCeGridLines=12632256\nchkGrid=1\n\n"),
       Crlf("[Colors]\nceCh1Color=255\nceCh2Color=65280\nceBkGnd=16777215\nCeGridLines=8421504\nchkGrid="
            "0\n\n")},
      {"CSV time column",
       [&] { w.CsvTime().itmCsvTimeColumn->trigger(); },
       [&](TMemIniFile& ini) { w.CsvTime().Save(ini); },
       {},
       Crlf("[Export]\nCsvTimeColumn=1\n\n")},
      {"recent files",
       [&] { w.OpenRigolFiles({path}); },
       [&](TMemIniFile& ini) { w.Recent().Save(ini); },
       {},
       Crlf("[Recent]\nFile1=") + path.toUtf8() + Crlf("\n\n")},
      {"measuring views",
       [&] { w.MeasureViews().itmCursors->trigger(); },
       [&](TMemIniFile& ini) { w.MeasureViews().Save(ini); },
       {},
       Crlf("[View]\nCursors=1\n\n")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // Unchanged first, then changed. The order matters, as a change is not taken back.
    for (const bool changed : {false, true}) {
      if (changed) row.Change();
      // A new settings object for each save, so its text holds what this one call wrote. It is
      // compared in memory and no file of that name is written here.
      TMemIniFile ini(f.Dir.Path(QStringLiteral("unit.ini")), QString());
      row.Save(ini);
      EXPECT_EQ(ini.Text().toUtf8().toStdString(), (changed ? row.Changed : row.Untouched).toStdString());
    }
  }
  f.Exit();
  // The log section is not among the rows. It stands between the colours and the rest, and keeps
  // the value 1 because nothing here hides the log.
  QByteArray all = rows[0].Changed + Crlf("[General]\nViewMessageLog=1\n\n");
  // Starts at 1 since the colours are already in the text. The order of the rows is therefore the
  // expected order of the sections in the file.
  for (size_t i = 1; i < std::size(rows); ++i) all += rows[i].Changed;
  EXPECT_EQ(f.IniBytes().toStdString(), all.toStdString());
  EXPECT_TRUE(f.Shown.Errors.isEmpty()) << f.Shown.Errors.join(QLatin1Char('\n')).toStdString();
}
