// Reading the command line: which action, which mode, which options, and which usage errors.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include "cli/CliModes.h"

namespace {

// Builds the argument list in the shape of argv, with the program's name at index 0, because
// ParseCommandLine expects it there. The tables below list only what follows the name, and
// "kurvix" must not turn up among the files they expect.
QStringList Args(std::initializer_list<const char*> list) {
  QStringList a{QStringLiteral("kurvix")};
  // Decoded as UTF-8, so a case may hold a name outside ASCII.
  for (const char* s : list) a << QString::fromUtf8(s);
  return a;
}

// Each row pairs a command line with the action, mode and files it must give. Help wins over what
// stands beside it: "--export csv --help" lacks a file, a usage error otherwise, yet gives Help
// with mode and files empty. The toolkit rows show that the parser has to know which of those
// options take a value: "fusion" after -style is not a file, while -reverse takes nothing.
TEST(CommandLine, ActionsModesAndFiles) {
  struct Case {
    // An initializer_list does not own its elements. The arrays behind these live as long as the
    // table because the table's own braces create them; a Case returned from a function or kept
    // beyond the test would point at dead storage.
    std::initializer_list<const char*> Args;
    TCliAction Action;
    // The full name in the mode table, so an export carries its format: "--export=png" and
    // "--export png" both give "export png". Empty for actions that run no mode.
    const char* Mode;
    // In the order given, with options and their values taken out, wherever they stood.
    QStringList Files;
  } cases[] = {
      {{}, TCliAction::Window, "", {}},
      {{"a.wfm", "b.WFM"}, TCliAction::Window, "", {"a.wfm", "b.WFM"}},
      // The toolkit's own options stay for the window's application object.
      {{"-style", "fusion", "a.wfm", "-reverse"}, TCliAction::Window, "", {"a.wfm"}},
      {{"-platform", "offscreen", "a.wfm"}, TCliAction::Window, "", {"a.wfm"}},
      {{"--help"}, TCliAction::Help, "", {}},
      {{"-h"}, TCliAction::Help, "", {}},
      {{"a.wfm", "--help"}, TCliAction::Help, "", {}},
      {{"--export", "csv", "--help"}, TCliAction::Help, "", {}},
      {{"--version"}, TCliAction::Version, "", {}},
      // After "--" every argument is a file, even one called --help.
      {{"--", "--help", "-o"}, TCliAction::Window, "", {"--help", "-o"}},
      {{"--export", "csv", "a.wfm", "b.wfm"}, TCliAction::Run, "export csv", {"a.wfm", "b.wfm"}},
      {{"--export=png", "a.wfm"}, TCliAction::Run, "export png", {"a.wfm"}},
      {{"a.wfm", "--export", "jpg"}, TCliAction::Run, "export jpg", {"a.wfm"}},
      {{"--info", "x.wfm", "--", "-y.wfm"}, TCliAction::Run, "info", {"x.wfm", "-y.wfm"}},
      {{"--measure", "x.wfm", "y.wfm"}, TCliAction::Run, "measure", {"x.wfm", "y.wfm"}},
      {{"--export", "values", "a.wfm"}, TCliAction::Run, "export values", {"a.wfm"}},
      {{"--export=sr", "--from", "0", "a.wfm", "b.wfm"}, TCliAction::Run, "export sr", {"a.wfm", "b.wfm"}},
      {{"--export", "wav", "-o", "-", "a.wfm"}, TCliAction::Run, "export wav", {"a.wfm"}},
      {{"--export", "npy", "--to", "1", "-n", "a.wfm"}, TCliAction::Run, "export npy", {"a.wfm"}},
      {{"--export", "csv", "-o", "-", "a.wfm"}, TCliAction::Run, "export csv", {"a.wfm"}},
      {{"--info", "--json", "x.wfm"}, TCliAction::Run, "info", {"x.wfm"}},
      {{"--measure", "--json", "--from", "0", "x.wfm"}, TCliAction::Run, "measure", {"x.wfm"}},
  };
  for (const Case& c : cases) {
    const QStringList args = Args(c.Args);
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    // The checks that follow are non-fatal, so one wrong row does not hide the result of the next,
    // and the trace shows which command line failed.
    const TCliOptions o = ParseCommandLine(args);
    // The parser's error text goes with a mismatch, since an unexpected UsageError is best
    // explained by its own message.
    EXPECT_EQ(o.Action, c.Action) << o.Error.toStdString();
    EXPECT_EQ(o.Mode, QString::fromLatin1(c.Mode));
    EXPECT_EQ(o.Files, c.Files);
    // Ties the parser to the mode table: a mode it accepts for running must be one FindCliMode can
    // find, or the caller would have nothing to run.
    if (o.Action == TCliAction::Run) EXPECT_NE(FindCliMode(o.Mode), nullptr);
  }
}

// Covers the values that options leave in TCliOptions, and the defaults that stand when they are
// absent. An ASSERT on the action comes before most groups, because after a usage error the fields
// say nothing about the options.
TEST(CommandLine, OptionValues) {
  const TCliOptions csv = ParseCommandLine(Args({"--export", "csv", "--time", "-o", "out", "a.wfm"}));
  ASSERT_EQ(csv.Action, TCliAction::Run) << csv.Error.toStdString();
  EXPECT_TRUE(csv.TimeColumn);
  EXPECT_FALSE(csv.NoClobber);
  // Both spellings must set the same flag; csv above, given neither, shows that it is off by
  // default.
  for (const char* option : {"-n", "--no-clobber"}) {
    const TCliOptions kept = ParseCommandLine(Args({"--export", "jpg", option, "a.wfm"}));
    ASSERT_EQ(kept.Action, TCliAction::Run) << kept.Error.toStdString();
    EXPECT_TRUE(kept.NoClobber);
  }
  EXPECT_EQ(csv.OutputFolder, QStringLiteral("out"));

  // No option but the mode, so these are the defaults: zoom 100 percent, grid on, and a plot size
  // of 0 by 0, which stands for no --size given. Zero cannot be mistaken for a request, as --size
  // refuses it.
  const TCliOptions plain = ParseCommandLine(Args({"--export", "png", "a.wfm"}));
  EXPECT_EQ(plain.Zoom, 100);
  EXPECT_EQ(plain.PlotWidth, 0);
  EXPECT_EQ(plain.PlotHeight, 0);
  EXPECT_TRUE(plain.Colors.isEmpty());
  EXPECT_TRUE(plain.Grid);
  EXPECT_FALSE(plain.TimeColumn);
  EXPECT_TRUE(plain.OutputFolder.isEmpty());

  // Picture options set together, each to something other than its default, so that an ignored
  // option shows. The output folder is given here in the long form joined by "=", and has to land
  // in the same field as "-o out" above.
  const TCliOptions png =
      ParseCommandLine(Args({"--export", "png", "--zoom", "250", "--size", "800x400", "--colors", "inverted",
                             "--no-grid", "--output=o", "a.wfm"}));
  ASSERT_EQ(png.Action, TCliAction::Run) << png.Error.toStdString();
  EXPECT_EQ(png.Zoom, 250);
  EXPECT_EQ(png.PlotWidth, 800);
  EXPECT_EQ(png.PlotHeight, 400);
  EXPECT_EQ(png.Colors, QStringLiteral("inverted"));
  EXPECT_FALSE(png.Grid);
  EXPECT_EQ(png.OutputFolder, QStringLiteral("o"));

  // A missing bound is an empty optional and not 0, because 0 is a valid time to start or end at.
  const TCliOptions whole = ParseCommandLine(Args({"--measure", "a.wfm"}));
  EXPECT_FALSE(whole.From.has_value());
  EXPECT_FALSE(whole.To.has_value());
  // Seconds as scripts write them, either bound alone, the options in either order (a range given
  // backwards is a usage error, below).
  const TCliOptions window =
      ParseCommandLine(Args({"--measure", "--to=-0.001", "--from", "-2.5e-3", "a.wfm"}));
  ASSERT_EQ(window.Action, TCliAction::Run) << window.Error.toStdString();
  // Exact comparison works here: "-2.5e-3" and the literal -0.0025 are the same decimal number and
  // so round to the same double. An empty optional never equals a number, so no separate has_value
  // check is needed. The value after --from begins with "-" and still must not be read as an
  // option.
  EXPECT_EQ(window.From, -0.0025);
  EXPECT_EQ(window.To, -0.001);
  EXPECT_EQ(ParseCommandLine(Args({"--measure", "--to", "1", "a.wfm"})).To, 1.0);

  const TCliOptions data =
      ParseCommandLine(Args({"--export", "values", "--from", "-1e-3", "-o", "-", "a.wfm"}));
  ASSERT_EQ(data.Action, TCliAction::Run) << data.Error.toStdString();
  EXPECT_EQ(data.From, -0.001);
  // A lone "-" after -o means standard output. The check below with "./-" shows the way to reach a
  // folder that really has that name.
  EXPECT_TRUE(data.ToStandardOutput());
  EXPECT_FALSE(data.Json);
  EXPECT_FALSE(ParseCommandLine(Args({"--export", "values", "-o", "./-", "a.wfm"})).ToStandardOutput());
  EXPECT_TRUE(ParseCommandLine(Args({"--info", "--json", "a.wfm"})).Json);
}

// Every row must be refused from its arguments alone; the files named need not exist. Of the size
// limits, 20000x20000 keeps both sides under 1000000 but has 400000000 pixels, over the 268435456
// allowed. 65500x400 is within the range of --size itself and fails as jpg because the picture is
// larger than its plot. The same number can be refused for its form: --zoom 1e2 is not accepted as
// 100.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::initializer_list<const char*> Args;
    // The whole message, compared word for word, so a change of wording in the parser has to be
    // made here too. Values are quoted as typed: the backwards range says "--to 1e-3", not 0.001,
    // and "--to=-0.5" is reported without its equals sign.
    const char* Error;
  } cases[] = {
      {{"--bogus"}, "Unknown option 'bogus'."},
      {{"-x", "a.wfm"}, "Unknown option 'x'."},
      {{"--export"}, "Missing value after '--export'."},
      {{"--export", "bmp", "a.wfm"}, "--export takes csv, values, sr, wav, npy, png or jpg, not \"bmp\"."},
      {{"--export", "png", "-o", "-", "a.wfm"},
       "-o - writes csv, values, sr, wav or npy to standard output, not pictures; give a folder."},
      {{"--export", "values", "-o", "-", "a.wfm", "b.wfm"},
       "-o - writes one file's export to standard output, not 2 files'."},
      {{"--export", "wav", "--json", "a.wfm"}, "--json does not go with --export wav."},
      {{"--export", "npy", "--time", "a.wfm"}, "--time does not go with --export npy."},
      {{"--export", "sr", "--from", "x", "a.wfm"}, "--from takes a time in seconds, not \"x\"."},
      {{"--json", "a.wfm"}, "--json does not go with the window."},
      {{"--export", "csv"}, "--export csv needs at least one file."},
      {{"--info"}, "--info needs at least one file."},
      {{"--export", "csv", "--info", "a.wfm"}, "--export, --info and --measure cannot be combined."},
      {{"--measure", "--info", "a.wfm"}, "--export, --info and --measure cannot be combined."},
      {{"--measure"}, "--measure needs at least one file."},
      {{"--measure", "--from", "1,5", "a.wfm"}, "--from takes a time in seconds, not \"1,5\"."},
      {{"--measure", "--to", "inf", "a.wfm"}, "--to takes a time in seconds, not \"inf\"."},
      {{"--export", "csv", "--from", "0", "a.wfm"}, "--from does not go with --export csv."},
      {{"--measure", "--time", "a.wfm"}, "--time does not go with --measure."},
      // A range backwards, in every mode that takes one: refused, not swapped.
      {{"--measure", "--from", "0.002", "--to", "1e-3", "a.wfm"}, "--from 0.002 is later than --to 1e-3."},
      {{"--export", "values", "--to=-0.5", "--from", "0", "a.wfm"}, "--from 0 is later than --to -0.5."},
      {{"--export", "sr", "--from", "1", "--to", "0", "a.wfm"}, "--from 1 is later than --to 0."},
      {{"--export", "wav", "--from", "1", "--to", "0", "a.wfm"}, "--from 1 is later than --to 0."},
      {{"--export", "npy", "--from", "1", "--to", "0", "a.wfm"}, "--from 1 is later than --to 0."},
      {{"--export", "png", "--time", "a.wfm"}, "--time does not go with --export png."},
      {{"--export", "csv", "--zoom", "200", "a.wfm"}, "--zoom does not go with --export csv."},
      {{"--info", "-o", "d", "a.wfm"}, "--output does not go with --info."},
      {{"--time", "a.wfm"}, "--time does not go with the window."},
      {{"--export", "png", "--zoom", "9", "a.wfm"},
       "--zoom takes a whole number from 10 to 4000, or fit, not \"9\"."},
      {{"--export", "png", "--zoom", "4001", "a.wfm"},
       "--zoom takes a whole number from 10 to 4000, or fit, not \"4001\"."},
      {{"--export", "png", "--zoom", "1e2", "a.wfm"},
       "--zoom takes a whole number from 10 to 4000, or fit, not \"1e2\"."},
      {{"--export", "png", "--size", "800", "a.wfm"},
       "--size takes WIDTHxHEIGHT, each from 1 to 65500 pixels, not \"800\"."},
      {{"--export", "png", "--size", "0x400", "a.wfm"},
       "--size takes WIDTHxHEIGHT, each from 1 to 65500 pixels, not \"0x400\"."},
      {{"--export", "png", "--size", "65501x4", "a.wfm"},
       "--size takes WIDTHxHEIGHT, each from 1 to 65500 pixels, not \"65501x4\"."},
      // Sizes no recording can be drawn at, refused before any file is read.
      {{"--export", "png", "--size", "800x18", "a.wfm"},
       "--size needs a height of at least 19 pixels, not \"800x18\"."},
      {{"--export", "png", "--size", "20000x20000", "a.wfm"},
       "--size \"20000x20000\" makes a picture larger than 1000000 pixels wide or high, or 268435456 pixels "
       "in all."},
      {{"--export", "jpg", "--size", "65500x400", "a.wfm"},
       "--size \"65500x400\" makes a picture larger than 65500 pixels wide or high, or 268435456 pixels in "
       "all."},
      {{"--measure", "-n", "a.wfm"}, "--no-clobber does not go with --measure."},
      {{"--export", "png", "--colors", "dark", "a.wfm"},
       "--colors takes standard, inverted, program, user, not \"dark\"."},
      {{"--export", "png", "--zoom", "200", "--zoom", "300", "a.wfm"}, "--zoom is given more than once."},
      {{"--calibrate", "a.wfm", "a.csv"},
       "--calibrate takes REC.wfm REC.csv NAME (NAME: up to 40 letters, digits, '_' or '-')."},
      {{"--calibrate", "a.wfm", "a.csv", "a b"},
       "--calibrate takes REC.wfm REC.csv NAME (NAME: up to 40 letters, digits, '_' or '-')."},
      {{"--calibrate", "--info", "a.wfm", "a.csv", "u"},
       "--calibrate does not go with --export, --info or --measure."},
      {{"--calibrate", "--json", "a.wfm", "a.csv", "u"}, "--json does not go with --calibrate."},
      {{"--info", "--calibration", "x/y", "a.wfm"},
       "--calibration takes a name of up to 40 letters, digits, '_' or '-', not \"x/y\"."},
      {{"--calibration", "u", "a.wfm"}, "--calibration does not go with the window."},
  };
  for (const Case& c : cases) {
    const QStringList args = Args(c.Args);
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    const TCliOptions o = ParseCommandLine(args);
    // The text alone would not do: callers go by the action, and a message with any other action
    // would let the run go on.
    EXPECT_EQ(o.Action, TCliAction::UsageError);
    EXPECT_EQ(o.Error, QString::fromUtf8(c.Error));
  }
}

// Walks the mode table instead of a list of its own, so a mode or option added there without a
// word in the help fails here.
TEST(CommandLine, UsageNamesEveryModeAndOption) {
  const QString text = UsageText(QStringLiteral("kurvix"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: kurvix [FILE...]\n")));
  for (const TCliMode& m : CliModes()) {
    SCOPED_TRACE(m.Name.toStdString());
    // A name such as "export csv" is an option and its value; only the first word appears in the
    // help with "--" in front.
    const QStringList words = m.Name.split(QLatin1Char(' '));
    EXPECT_TRUE(text.contains(QStringLiteral("--") + words.first()));
    for (const QString& option : m.Options) EXPECT_TRUE(text.contains(QStringLiteral("--") + option));
  }
  // The toolkit's options are accepted but never listed.
  EXPECT_FALSE(text.contains(QStringLiteral("platform")));
  // The version is passed in bare; VersionText adds the name and the closing newline. The name is
  // fixed here, unlike in the usage text, which uses whatever the program was called by.
  EXPECT_EQ(VersionText(QStringLiteral("2.01.00")), QStringLiteral("Kurvix 2.01.00\n"));
}

// The help fits 80 columns whatever the program is called, and wrapping it loses no word.
TEST(CommandLine, UsageFitsEightyColumnsUnderAnyName) {
  // The last name has 41 characters, more than half the width, so lines that fit with "kurvix"
  // have to be wrapped elsewhere.
  for (const QString& name : {QStringLiteral("kurvix"), QStringLiteral("Kurvix"),
                              QStringLiteral("kurvix-built-in-a-folder-with-a-long-name")}) {
    SCOPED_TRACE(name.toStdString());
    const QString text = UsageText(name);
    // The limit holds for each line by itself, and a failure prints the line that is too long.
    for (const QString& line : text.split(QLatin1Char('\n')))
      EXPECT_LE(line.size(), 80) << line.toStdString();
    // Turns each run of spaces and line breaks into one space, which undoes the wrapping and the
    // indentation. A phrase can then be found wherever its lines were broken, and a word lost at a
    // break shows up as a missing phrase.
    const QString flowing = text.simplified();
    // The phrases are long enough to cross line breaks or run from one entry into the next, so
    // they check order as well as words. The name is put in with replace, which leaves a phrase
    // without %1 as it is.
    for (const char* phrase :
         {"Usage: %1 [FILE...] %1 --export csv [--time] [-o DIR|-] [-n] FILE...",
          "%1 --export png|jpg [-o DIR] [-n] [--zoom P|fit] [--size WxH] [--colors NAME] [--no-grid] FILE...",
          "%1 --export values --from -0.001 --to 0.001 -o - run1.wfm > part.csv",
          "--zoom P|fit Picture: the zoom in percent, 10 to 4000, or fit: the whole recording in the plot "
          "area's "
          "width (default 100).",
          "-h, --help Show this text. -v, --version Show the version."})
      EXPECT_TRUE(flowing.contains(QString::fromLatin1(phrase).replace(QStringLiteral("%1"), name)))
          << phrase;
  }
}

// The lines come back without newlines, the error first and prefixed with the program's name, then
// the pointer to the help under that same name.
TEST(CommandLine, AUsageErrorIsItsLineAndAPointerToTheHelp) {
  EXPECT_EQ(UsageErrorLines(QStringLiteral("kurvix"), QStringLiteral("--info needs at least one file.")),
            QStringList({QStringLiteral("kurvix: --info needs at least one file."),
                         QStringLiteral("Try 'kurvix --help'.")}));
  // The name the program was called by, without its folder; "kurvix" when there is none.
  const struct {
    // A whole argument list, not built by Args above, because here the element at index 0 is what
    // is tested. The last two rows differ: one has an empty name, the other has no element at all,
    // so ProgramName must not take the first element without looking.
    QStringList Args;
    const char* Name;
  } cases[] = {
      {{QStringLiteral("/usr/bin/kurvix"), QStringLiteral("--bogus")}, "kurvix"},
      {{QStringLiteral("build/Kurvix")}, "Kurvix"},
      {{QStringLiteral("kv")}, "kv"},
      {{QString()}, "kurvix"},
      {{}, "kurvix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.join(QLatin1Char(' ')).toStdString());
    // Only the folder is cut off and the case of the letters is kept: "build/Kurvix" gives
    // "Kurvix".
    EXPECT_EQ(ProgramName(c.Args), QString::fromLatin1(c.Name));
  }
}

}  // namespace
