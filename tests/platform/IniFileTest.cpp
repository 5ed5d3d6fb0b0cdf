/*
 * Exercises TMemIniFile both on text handed to its constructor and on real files in a temporary
 * folder. The table tests build an object from text, read or change it, and compare the answers or
 * the text it would write. The disk tests follow the path of a settings file: the constructor
 * reads it and settles the encoding, writes change the object in memory, and UpdateFile puts the
 * whole text back in that encoding. Output has one normal form, with CR LF line ends and an empty
 * line after each section. Failures are part of the contract: EFOpenError from the constructor,
 * EConvertError from a write that would break lines, EFCreateError from UpdateFile.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <functional>
#include <optional>

#include "platform/Errors.h"
#include "support/TestFiles.h"

namespace {

// Lets the tables spell line ends as "\n". The input must not contain CR LF already, or it would
// become CR CR LF, and it ends at the first NUL, so UTF-16 text cannot pass through here.
QByteArray Crlf(const char* lines) {
  return QByteArray(lines).replace("\n", "\r\n");
}

// --- Numbers ---------------------------------------------------------------------------------

struct TIntCase {
  const char* Text;
  std::optional<int32_t> Value;  // nothing: not an integer, the default applies
};

// Decimal text must lie in the signed range, so 4294967295 is refused, while hexadecimal gives the
// bit pattern: $FFFFFFFF is -1 and $FF00000F is 4278190095 - 2^32 = -16777201. A sign goes before
// the prefix, as in -$10, and not after it, as in 0x-5.
const TIntCase kIntCases[] = {
    {"0", 0},
    {"32896", 32896},
    {"-16777201", -16777201},
    {"+7", 7},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},  // beyond 32 bits
    {"-2147483649", std::nullopt},
    {"4294967295", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$0000FF", 255},
    {"0x0000FF", 255},
    {"0X0000ff", 255},
    {"$ff", 255},
    {"$FFFFFFFF", -1},  // hexadecimal spells the 32 bits
    {"$FF00000F", static_cast<int32_t>(0xFF00000F)},
    {"$100000000", std::nullopt},
    {"-$10", -16},
    {"", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"red", std::nullopt},
    {"12a", std::nullopt},
    {"$12G", std::nullopt},
    {"1 2", std::nullopt},
    {"0x-5", std::nullopt},
    {"--5", std::nullopt},
    {"1.5", std::nullopt},
};

TEST(IniFileTest, IntegersAreDecimalOrHexadecimalWithin32Bits) {
  for (const TIntCase& c : kIntCases) {
    SCOPED_TRACE(c.Text);
    int32_t v = 12345;
    const bool ok = TMemIniFile::TryStrToInt(QString::fromLatin1(c.Text), v);
    // Has to be an ASSERT: if the text were accepted where the row holds no value, the lines below
    // would dereference an empty optional.
    ASSERT_EQ(ok, c.Value.has_value());
    if (ok) {
      EXPECT_EQ(v, *c.Value);
    }
    // The same text now goes through a key of a file. ReadInteger must return the default exactly
    // where TryStrToInt refuses, the empty value included. No row has -77 as its value, so the
    // default cannot be mistaken for a parsed number.
    TMemIniFile ini(QString(), QStringLiteral("[S]\nk=%1\n").arg(QString::fromLatin1(c.Text)));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -77), c.Value.value_or(-77));
  }
}

TEST(IniFileTest, BooleansAreIntegers) {
  // Each text is read with both defaults, which tells a parsed value from a fallback. "5" and "-1"
  // give true either way because any nonzero integer is true; "yes" is no integer, so the answer
  // follows the default.
  const struct {
    const char* Text;
    bool DefaultTrue, DefaultFalse;
  } cases[] = {{"0", false, false},  {"1", true, true},    {"5", true, true}, {"-1", true, true},
               {"$0", false, false}, {"yes", true, false}, {"", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TMemIniFile ini(QString(), QStringLiteral("[S]\nb=%1\n").arg(QString::fromLatin1(c.Text)));
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("b"), true), c.DefaultTrue);
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("b"), false), c.DefaultFalse);
  }
}

// --- Reading rules ---------------------------------------------------------------------------

struct TReadCase {
  const char* Name;
  const char* Text;
  const char* Section;
  const char* Key;
  const char* Expected;  // nullptr: missing, the default comes back
};

// A key ends at its first equals sign, so "k=a=b" gives "a=b". Stripping works on the ends only:
// the space inside "v w" stays. Of two equal keys the first wins, but a repeated section adds its
// keys to the earlier one. The comment rows ask for ";k" to show that the line was not stored
// under that odd name.
const TReadCase kReadCases[] = {
    {"section name without case", "[COLORS]\nceBkGnd=1\n", "Colors", "ceBkGnd", "1"},
    {"key without case", "[Colors]\nCECH1COLOR=2\n", "colors", "ceCh1Color", "2"},
    {"spaces around the equals sign", "[S]\n  key  =  value  \n", "S", "key", "value"},
    {"tabs and controls stripped", "[S]\n\tkey\t=\tv w\t\x01\n", "S", "key", "v w"},
    {"value keeps inner equals signs", "[S]\nk=a=b\n", "S", "k", "a=b"},
    {"section name stripped", "[  S  ]\nk=1\n", "S", "k", "1"},
    {"spaces around the section line", "   [S]   \nk=1\n", "S", "k", "1"},
    {"comment line dropped", "[S]\n;k=1\n", "S", ";k", nullptr},
    {"indented comment dropped", "[S]\n   ;k=1\n", "S", ";k", nullptr},
    {"lines before the first section dropped", "k=1\n[S]\n", "S", "k", nullptr},
    {"the first of two equal keys", "[S]\nk=1\nK=2\n", "S", "k", "1"},
    {"a section given twice is one", "[S]\na=1\n[T]\n[s]\nb=2\n", "S", "b", "2"},
    {"LF line ends", "[S]\nk=1\nj=2", "S", "j", "2"},
    {"CR line ends", "[S]\rk=1\rj=2\r", "S", "j", "2"},
    {"empty value", "[S]\nk=\n", "S", "k", ""},
    {"missing section", "[S]\nk=1\n", "T", "k", nullptr},
    {"a line without equals sign is no key", "[S]\nk\n", "S", "k", nullptr},
};

TEST(IniFileTest, ReadingRules) {
  for (const TReadCase& c : kReadCases) {
    SCOPED_TRACE(c.Name);
    TMemIniFile ini(QString(), QString::fromLatin1(c.Text));
    // No row contains "<default>", so a missing key can be told from one with an empty value: "k="
    // must give the empty text.
    const QString got = ini.ReadString(QString::fromLatin1(c.Section), QString::fromLatin1(c.Key),
                                       QStringLiteral("<default>"));
    EXPECT_EQ(got.toStdString(), c.Expected ? c.Expected : "<default>");
  }
}

// --- Writing rules: text in, writes, text out ------------------------------------------------

struct TWriteCase {
  const char* Name;
  const char* Text;  // as read
  std::function<void(TMemIniFile&)> Writes;
  const char* Expected;  // what UpdateFile writes, with "\n" for CR LF
};

// Rewriting a key keeps its place but takes the caller's spelling, while a section keeps the
// spelling of the file. Lines are written afresh rather than copied: "foo = bar" comes out as
// "foo=bar", and the empty lines of the input are replaced by the single one that closes each
// section.
const TWriteCase kWriteCases[] = {
    {"empty object", "", [](TMemIniFile&) {}, ""},
    {"new section and keys in the order written", "",
     [](TMemIniFile& i) {
       i.WriteInteger("Colors", "ceCh1Color", 32896);
       i.WriteBool("Colors", "chkGrid", true);
       i.WriteBool("General", "ViewMessageLog", false);
     },
     "[Colors]\nceCh1Color=32896\nchkGrid=1\n\n[General]\nViewMessageLog=0\n\n"},
    {"a key rewritten in place with the program's spelling, the section keeps its case",
     "[COLORS]\nA=1\nCECH1COLOR=255\nZ=2\n",
     [](TMemIniFile& i) { i.WriteInteger("Colors", "ceCh1Color", 7); },
     "[COLORS]\nA=1\nceCh1Color=7\nZ=2\n\n"},
    {"a new key goes to the end of its section, not of the file", "[A]\nx=1\n[B]\ny=2\n",
     [](TMemIniFile& i) { i.WriteString("a", "z", "3"); }, "[A]\nx=1\nz=3\n\n[B]\ny=2\n\n"},
    {"comments and lines before the first section are lost, unknown keys kept",
     "orphan=1\n; comment\n[Colors]\n; another\nlinewidth=1\n\n\n[Mine]\nfoo = bar\n",
     [](TMemIniFile& i) { i.WriteBool("Colors", "chkGrid", false); },
     "[Colors]\nlinewidth=1\nchkGrid=0\n\n[Mine]\nfoo=bar\n\n"},
    {"a line without equals sign is written back", "[S]\njust text\n", [](TMemIniFile&) {},
     "[S]\njust text\n\n"},
    {"an empty section is kept", "[Empty]\n[S]\nk=1\n", [](TMemIniFile&) {}, "[Empty]\n\n[S]\nk=1\n\n"},
    {"negative numbers", "", [](TMemIniFile& i) { i.WriteInteger("S", "c", -16777201); },
     "[S]\nc=-16777201\n\n"},
    {"a deleted key goes, found without case; the rest stays in order", "[S]\na=1\nB=2\nc=3\n[T]\nb=4\n",
     [](TMemIniFile& i) { i.DeleteKey("s", "b"); }, "[S]\na=1\nc=3\n\n[T]\nb=4\n\n"},
    {"deleting the last key leaves the section", "[S]\na=1\n", [](TMemIniFile& i) { i.DeleteKey("S", "a"); },
     "[S]\n\n"},
    {"deleting what is not there changes nothing", "[S]\na=1\n",
     [](TMemIniFile& i) {
       // Two different misses: an unknown key in a section that exists, then a section that does
       // not exist. The second must not leave an empty [X] behind.
       i.DeleteKey("S", "x");
       i.DeleteKey("X", "a");
     },
     "[S]\na=1\n\n"},
};

TEST(IniFileTest, WritingRules) {
  for (const TWriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.Name);
    TMemIniFile ini(QString(), QString::fromLatin1(c.Text));
    c.Writes(ini);
    // Texts are compared in memory, without a file. toLatin1 loses characters above U+00FF, so
    // rows must stay within Latin-1.
    EXPECT_EQ(ini.Text().toLatin1().toStdString(), Crlf(c.Expected).toStdString());
  }
}

TEST(IniFileTest, SectionsAndValuesAreFoundWithoutCase) {
  TMemIniFile ini(QString(), QStringLiteral("[colors_rigol]\nceBkGnd=16777215\n"));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("colors_Rigol")));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("COLORS_RIGOL"), QStringLiteral("CEBKGND")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("colors_rigol"), QStringLiteral("ceCh1Color")));
  // Lookups ignore case, but the list gives the name as the file spells it, not as the last caller
  // did.
  EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("colors_rigol")});
}

// --- The file on disk ------------------------------------------------------------------------

TEST(IniFileTest, MissingFileIsEmptyAndIsCreatedByUpdateFile) {
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("Kurvix.ini"));
  // A missing file is no error, unlike one that exists and cannot be read. The object starts
  // empty, and with no bytes to judge by it takes the system's encoding.
  TMemIniFile ini(path);
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  EXPECT_EQ(ini.Encoding(), TMemIniFile::TEncoding::System);
  ini.WriteInteger(QStringLiteral("Colors"), QStringLiteral("ceBkGnd"), 0);
  ini.UpdateFile();
  EXPECT_EQ(ReadAll(path), QByteArray("[Colors]\r\nceBkGnd=0\r\n\r\n"));
}

// No byte order mark comes out, as WriteBom is not set, so the callers put the mark in front
// themselves. encode returns a lazy object that refers to enc; the QByteArray return type converts
// it before enc is destroyed.
QByteArray Encode(QStringConverter::Encoding e, const QString& s) {
  QStringEncoder enc(e, QStringConverter::Flag::Stateless);
  return enc.encode(s);
}

TEST(IniFileTest, ByteOrderMarkDecidesDecodingAndIsWrittenBack) {
  // The dash and the last character lie outside Latin-1, so a file decoded byte by byte could not
  // pass.
  const QString in = QStringLiteral("[Colors]\nceBkGnd=255\n[Notes]\nname=Zo\u00EB \u2013 \u6CE2\n");
  const QString out =
      QStringLiteral("[Colors]\r\nceBkGnd=16777215\r\n\r\n[Notes]\r\nname=Zo\u00EB \u2013 \u6CE2\r\n\r\n");
  const struct {
    const char* Name;
    QByteArray Mark;
    QStringConverter::Encoding Enc;
    TMemIniFile::TEncoding Kind;
  } cases[] = {
      {"UTF-8", QByteArray("\xEF\xBB\xBF"), QStringConverter::Utf8, TMemIniFile::TEncoding::Utf8Bom},
      {"UTF-16 LE", QByteArray("\xFF\xFE"), QStringConverter::Utf16LE, TMemIniFile::TEncoding::Utf16LE},
      {"UTF-16 BE", QByteArray("\xFE\xFF"), QStringConverter::Utf16BE, TMemIniFile::TEncoding::Utf16BE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDir dir;
    const QString path = dir.Write(QStringLiteral("k.ini"), c.Mark + Encode(c.Enc, in));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.Encoding(), c.Kind);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("colors"), QStringLiteral("cebkgnd"), -1), 255);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Notes"), QStringLiteral("name"), QString()),
              QStringLiteral("Zo\u00EB \u2013 \u6CE2"));
    // 0xFFFFFF is 16777215, the number in the expected text. Only this key changes, so all other
    // differences between in and out come from the normal form.
    ini.WriteInteger(QStringLiteral("Colors"), QStringLiteral("ceBkGnd"), 0xFFFFFF);
    ini.UpdateFile();
    // Hexadecimal makes a wrong mark or byte order visible in the failure message, where raw bytes
    // would not be readable.
    EXPECT_EQ(ReadAll(path).toHex().toStdString(), (c.Mark + Encode(c.Enc, out)).toHex().toStdString());
  }
}

TEST(IniFileTest, FileWithoutMarkIsWrittenWithoutOne) {
  TTestDir dir;
  const QString path = dir.Write(QStringLiteral("k.ini"), "[S]\nk=1\n");
  TMemIniFile ini(path);
  EXPECT_EQ(ini.Encoding(), TMemIniFile::TEncoding::System);
  // UpdateFile writes even though no value was set, which brings the file into the normal form: LF
  // becomes CR LF and the closing empty line is added.
  ini.UpdateFile();
  EXPECT_EQ(ReadAll(path), QByteArray("[S]\r\nk=1\r\n\r\n"));
}

// A hand-edited file without a mark whose bytes are not text in the system's code page (Latin-1
// or a broken UTF-8 sequence): the lines the program does not touch come back byte for byte, and
// the values it writes land among them.
TEST(IniFileTest, FileNotInTheSystemCodePageComesBackByteForByte) {
  // One bad byte changes how the whole file is read. In the last row the valid pair C3 AB is also
  // taken as two characters, and it comes back as the same two bytes. Broken bytes may stand in a
  // section name too, as in the second row.
  const struct {
    const char* Name;
    QByteArray In;
    QByteArray Out;
  } cases[] = {
      {"Latin-1", Crlf("[Notes]\nname=Caf\xE9 \xB5s\n[Colors]\nceBkGnd=1\n"),
       Crlf("[Notes]\nname=Caf\xE9 \xB5s\n\n[Colors]\nceBkGnd=0\n\n")},
      {"cut UTF-8 sequence", Crlf("[N\xC3]\nk=\xE2\x82\n"),
       Crlf("[N\xC3]\nk=\xE2\x82\n\n[Colors]\nceBkGnd=0\n\n")},
      {"valid UTF-8 beside a stray byte", Crlf("[Notes]\na=Zo\xC3\xAB\nb=\xFF\n"),
       Crlf("[Notes]\na=Zo\xC3\xAB\nb=\xFF\n\n[Colors]\nceBkGnd=0\n\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDir dir;
    const QString path = dir.Write(QStringLiteral("k.ini"), c.In);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.Encoding(), TMemIniFile::TEncoding::Bytes);
    ini.WriteInteger(QStringLiteral("Colors"), QStringLiteral("ceBkGnd"), 0);
    ini.UpdateFile();
    EXPECT_EQ(ReadAll(path).toHex(' ').toStdString(), c.Out.toHex(' ').toStdString());
    // U+FFFD is what a decoder puts in place of a byte it cannot read, so finding one would mean
    // that the original byte is lost.
    EXPECT_FALSE(ini.Text().contains(QChar::ReplacementCharacter));
  }
  // Text that is valid in the system's code page is read as such, not byte by byte.
  TTestDir dir;
  // Expects the system's code page to be UTF-8, as do the cases above: in a Latin-1 locale their
  // bytes would be valid text.
  TMemIniFile utf8(dir.Write(QStringLiteral("u.ini"), "[Notes]\nname=Zo\xC3\xAB\n"));
  EXPECT_EQ(utf8.Encoding(), TMemIniFile::TEncoding::System);
  EXPECT_EQ(utf8.ReadString(QStringLiteral("Notes"), QStringLiteral("name"), QString()),
            QStringLiteral("Zo\u00EB"));
}

TEST(IniFileTest, FileThatExistsButCannotBeReadRaisesOpenError) {
  TTestDir dir;
  const QString unreadable = dir.Write(QStringLiteral("locked.ini"), "[S]\nk=1\n");
  ::chmod(QFile::encodeName(unreadable).constData(), 0);
  const QString folder = dir.Path(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkdir(folder));
  // Not regular files: reading them would block the start (a pipe without a writer) or never end.
  const QString fifo = dir.Path(QStringLiteral("pipe.ini"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.Path(QStringLiteral("zero.ini"));
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
  const QString random = dir.Path(QStringLiteral("random.ini"));
  ASSERT_EQ(::symlink("/dev/urandom", QFile::encodeName(random).constData()), 0);
  // The section line adds 4 bytes to kMaxFileSize, so the file is just over the limit. Its
  // contents are otherwise acceptable, one section and a comment line, which leaves size as the
  // sole reason to refuse it.
  const QString large =
      dir.Write(QStringLiteral("large.ini"), "[S]\n" + QByteArray(TMemIniFile::kMaxFileSize, ';'));
  const struct {
    const char* Name;
    QString Path;
    // False skips the row when the condition cannot be set up for this user.
    bool Applies;
  } cases[] = {
      // Whoever may read anything (root) can read this one: nothing to check then.
      {"no read permission", unreadable, ::access(QFile::encodeName(unreadable).constData(), R_OK) != 0},
      {"a folder by that name", folder, true},
      {"a named pipe", fifo, true},
      {"a link to /dev/zero", zero, true},
      {"a link to /dev/urandom", random, true},
      {"a file larger than a settings file can be", large, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Applies) continue;
    try {
      // The constructor does the reading, so the error has to come from here and not from a later
      // call.
      TMemIniFile ini(c.Path);
      ADD_FAILURE() << "no error raised";
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.Message().contains(c.Path)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file"))) << e.Message().toStdString();
    }
  }
  ::chmod(QFile::encodeName(unreadable).constData(), 0600);
}

// No time is asserted, but the count matters: comparing each header with all earlier ones would
// take about five billion comparisons.
TEST(IniFileTest, ManySectionsAreReadAndFoundWithoutCase) {
  QString text;
  constexpr int kSections = 100000;
  // arg replaces both %1, so the key of each section holds the section's own number.
  for (int i = 0; i < kSections; ++i) text += QStringLiteral("[Section%1]\nkey=%1\n").arg(i);
  text += QStringLiteral("[section77]\nsecond=2\n");  // the same section again, in other letters
  const TMemIniFile ini(QStringLiteral("x.ini"), text);
  // The count stays at 100000 because the extra [section77] joins Section77 instead of becoming a
  // section of its own.
  EXPECT_EQ(ini.ReadSections().size(), kSections);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("SECTION99999"), QStringLiteral("key"), -1), 99999);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Section77"), QStringLiteral("second"), -1), 2);
  // The numbers end at 99999, so this section does not exist and the default comes back.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Section100000"), QStringLiteral("key"), -1), -1);
  EXPECT_EQ(ini.ReadSections()[77], QStringLiteral("Section77")) << "the first spelling and place stay";
}

// A value from outside (a file's name) must not add lines to the file.
TEST(IniFileTest, AValueNeverBreaksTheLinesOfTheFile) {
  TMemIniFile ini(QStringLiteral("x.ini"), QStringLiteral("[Recent]\nFile1=a\n"));
  // Written as it stands, this value would end its line and open a [Colors] section with a key of
  // its own.
  const QString evil = QStringLiteral("evil\n[Colors]\nlinewidth=60\n[View]\nMeasurements=1\nx.wfm");
  for (const QString& bad : {evil, QStringLiteral("a\rb"), QStringLiteral("\n")}) {
    EXPECT_THROW(ini.WriteString(QStringLiteral("Recent"), QStringLiteral("File2"), bad), EConvertError);
    // A section name is held to the same rule, as its header also fills one line.
    EXPECT_THROW(ini.WriteString(bad, QStringLiteral("k"), QStringLiteral("v")), EConvertError);
  }
  // Six writes were refused and nothing of them remains: no File2 and no new section.
  EXPECT_EQ(ini.Text(), QStringLiteral("[Recent]\r\nFile1=a\r\n\r\n"));

  // CanStoreValue answers whether a value would come back from the file unchanged. That is
  // stricter than not breaking a line: outer spaces fit on the line but are lost on reading, and a
  // lone surrogate such as U+DCFF has no UTF-8 form.
  const struct {
    QString Value;
    bool Storable;
  } cases[] = {
      {QStringLiteral("/home/u/run 1.wfm"), true},
      {QStringLiteral("/home/u/caf\u00e9 \U0001F600.wfm"), true},
      {evil, false},
      {QStringLiteral("tab\there"), false},
      {QStringLiteral(" leading space"), false},  // the reader strips it
      {QStringLiteral("trailing space "), false},
      {QString::fromUtf16(u"bad\xdcffname"), false},  // a byte of a name that is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value.toStdString());
    EXPECT_EQ(ini.CanStoreValue(c.Value), c.Storable);
  }
  // A file read one byte to a character holds nothing beyond Latin-1.
  TTestDir dir;
  // The byte E9 followed by "t" is not valid UTF-8, which puts the object into Bytes. There U+00E9
  // fits in one byte, while U+2212 is above U+00FF and has no place.
  const TMemIniFile bytes(dir.Write(QStringLiteral("l.ini"), "[S]\nk=\xe9t\xe9\n"));
  ASSERT_EQ(bytes.Encoding(), TMemIniFile::TEncoding::Bytes);
  EXPECT_TRUE(bytes.CanStoreValue(QStringLiteral("\u00e9t\u00e9")));
  EXPECT_FALSE(bytes.CanStoreValue(QStringLiteral("\u2212")));
}

// Limits the size of files this process may write, so a write fails even for root.
class TFileSizeLimit {
 public:
  // The limit holds for the whole process, other threads included, so an object should live only
  // around the write that is to fail.
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with EFBIG, which the code under test can report.
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one is kept, because an unprivileged process could
    // not raise it again in the destructor.
    rlimit lim = FOld;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~TFileSizeLimit() {
    // The limit goes back before the handler. The other way round, a write in between could still
    // raise the signal with its default action.
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  sighandler_t FOldHandler;
};

TEST(IniFileTest, FailedWriteLeavesThePreviousFileWhole) {
  TTestDir dir;
  const QByteArray before = Crlf("[Colors]\nceBkGnd=0\nlinewidth=1\n\n");
  const QString path = dir.Write(QStringLiteral("Kurvix.ini"), before);
  TMemIniFile ini(path);
  // Fifty lines of at least 12 bytes each make the new text far longer than the 16 bytes allowed
  // below.
  for (int i = 0; i < 50; ++i)
    ini.WriteString(QStringLiteral("Colors_User"), QStringLiteral("key%1").arg(i), QStringLiteral("value"));
  try {
    // Declared inside the try block so that unwinding lifts the limit before the handler runs; the
    // checks and their output are then free of it.
    TFileSizeLimit limit(16);
    ini.UpdateFile();
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(path)))
        << e.Message().toStdString();
  }
  // The old bytes survive only if the new text is not written over the file in place.
  EXPECT_EQ(ReadAll(path), before);
  // Nothing half-written is left beside it.
  EXPECT_EQ(QDir(dir.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("Kurvix.ini")});
}

TEST(IniFileTest, WriteIntoReadOnlyFolderFailsAndKeepsTheFile) {
  TTestDir dir;
  const QString folder = dir.Path(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString path = folder + QStringLiteral("/Kurvix.ini");
  {
    // The inner block closes the file, and so flushes it, before the folder is locked and the file
    // is read.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\r\nk=1\r\n\r\n");
  }
  ::chmod(QFile::encodeName(folder).constData(), 0555);
  // Root ignores permission bits, so the failure cannot be provoked for such a user. The folder is
  // made writable again before the skip so that it can be cleaned up.
  if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) {
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    GTEST_SKIP() << "this user may write into read-only folders";
  }
  TMemIniFile ini(path);
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 2);
  // The file's own permissions are untouched; only its folder is locked. UpdateFile fails because
  // it has to create a new file in that folder, which is also what keeps the old one whole.
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  EXPECT_EQ(ReadAll(path), QByteArray("[S]\r\nk=1\r\n\r\n"));
}

TEST(IniFileTest, WriteIntoMissingFolderNamesThePath) {
  TTestDir dir;
  const QString path = dir.Path(QStringLiteral("no/such/folder/Kurvix.ini"));
  // A missing folder counts as a missing file here: the object is simply empty, and the error
  // comes only with UpdateFile, which does not create folders.
  TMemIniFile ini(path);
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1);
  try {
    ini.UpdateFile();
    ADD_FAILURE() << "no error raised";
  } catch (const EFCreateError& e) {
    // The message must carry the full path as the caller gave it, not just the file's name.
    EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
