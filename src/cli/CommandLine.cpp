/*
 * Reads an argument list into TCliOptions and builds the texts for help, usage errors and the
 * version. One option table feeds the parser's registrations, the checks on which options go
 * together and the help, so these cannot drift apart. ParseCommandLine settles the mode first,
 * then refuses options that mode does not take, then reads the values, and gives up with
 * UsageError at the first thing wrong. The functions return their results as values and leave
 * printing and the exit status to the caller.
 */
#include "CommandLine.h"

#include <cmath>

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>

#include "CliModes.h"
#include "geometry/ImageLimits.h"
#include "geometry/PageGeometry.h"
#include "geometry/Zoom.h"
#include "platform/FileNames.h"

namespace {

// One row of the option table. The last of Names is the long one, which the error messages quote
// and a mode's Options are matched against, so a one-letter form has to come before it.
struct TOptionDef {
  QStringList Names;
  QString ValueName;  // empty: a switch
  QString Help;
};

// The options of the headless modes, in the order the usage lists them.
const std::vector<TOptionDef>& OptionDefs() {
  // Built once, at the first call, and shared from then on. A new row is parsed and listed in the
  // help at once, but ParseCommandLine refuses it in every mode until some mode's Options contain
  // its long name; the value still has to be read there as well.
  static const std::vector<TOptionDef> defs = {
      {{QStringLiteral("export")},
       QStringLiteral("FORMAT"),
       QStringLiteral(
           "Write one file per recording: csv, png or jpg as the window does; values, sr, wav or npy "
           "(above).")},
      {{QStringLiteral("info")},
       QString(),
       QStringLiteral("Print the lines the message log shows when each file opens.")},
      {{QStringLiteral("measure")},
       QString(),
       QStringLiteral("Print the measurements of each file as name=value lines.")},
      {{QStringLiteral("json")},
       QString(),
       QStringLiteral(
           "Info, measure: print one JSON object per file and line instead, with the same names.")},
      {{QStringLiteral("from")},
       QStringLiteral("T1"),
       QStringLiteral(
           "Measure, values, sr, wav, npy: from T1 seconds from the trigger (default: the start).")},
      {{QStringLiteral("to")},
       QStringLiteral("T2"),
       QStringLiteral(
           "Measure, values, sr, wav, npy: up to T2 seconds from the trigger (default: the end).")},
      {{QStringLiteral("o"), QStringLiteral("output")},
       QStringLiteral("DIR"),
       QStringLiteral("Write the exported files into DIR instead of beside each recording; \"-\": the one "
                      "file's csv, values, sr, wav or npy to standard output.")},
      {{QStringLiteral("n"), QStringLiteral("no-clobber")},
       QString(),
       QStringLiteral("Export: leave a file that exists alone; that recording fails with a line.")},
      {{QStringLiteral("time")},
       QString(),
       QStringLiteral("CSV: fill column A with the time of each sample in seconds.")},
      {{QStringLiteral("zoom")},
       QStringLiteral("P|fit"),
       QStringLiteral("Picture: the zoom in percent, %1 to %2, or fit: the whole recording in the plot "
                      "area's width (default 100).")
           .arg(kZoomMin)
           .arg(kZoomMax)},
      {{QStringLiteral("size")},
       QStringLiteral("WxH"),
       QStringLiteral("Picture: the plot area in pixels (default: the window's at its default size).")},
      {{QStringLiteral("colors")},
       QStringLiteral("NAME"),
       QStringLiteral("Picture: the colour preset, %1 (default: the colours of the settings file).")
           .arg(ColorPresetNames().join(QLatin1Char('|')))},
      {{QStringLiteral("no-grid")}, QString(), QStringLiteral("Picture: leave out the grid lines.")},
      {{QStringLiteral("calibrate")},
       QString(),
       QStringLiteral("REC.wfm REC.csv NAME: learn a DS1000Z unit's gain and zero per channel from the "
                      "instrument's CSV of the same capture and keep them as NAME in the settings file.")},
      {{QStringLiteral("calibration")},
       QStringLiteral("NAME"),
       QStringLiteral(
           "CSV, values, sr, wav, npy, png, jpg, info, measure: DS1000Z volts by the calibration NAME "
           "(default: the family rule, within about two 1/25-division steps).")},
  };
  return defs;
}

// The toolkit's own options, which the window's application object takes: accepted here so that
// they reach it, and never listed.
const QStringList& ToolkitValueOptions() {
  // These take a value, so the word after one is consumed with it: in "-style fusion a.wfm" only
  // a.wfm is left as a file. Listed as a switch instead, "style" would turn "fusion" into a
  // recording to open.
  static const QStringList names = {
      QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"), QStringLiteral("plugin"),
      QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
      QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
      QStringLiteral("session"),       QStringLiteral("display"),
      QStringLiteral("geometry"),      QStringLiteral("style"),
      QStringLiteral("stylesheet"),    QStringLiteral("title"),
      QStringLiteral("name"),
  };
  return names;
}
// These take no value, so the word after one stays a file name.
const QStringList& ToolkitSwitches() {
  static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                    QStringLiteral("nograb"), QStringLiteral("dograb"),
                                    QStringLiteral("sync")};
  return names;
}

// Reads a decimal whole number from lo to hi, both included. Empty text, trailing letters and
// numbers too large for an int fail in toInt; on any failure value keeps what it held, so a
// default in the caller survives.
bool ParseWhole(const QString& text, int32_t lo, int32_t hi, int32_t& value) {
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (!ok || v < lo || v > hi) return false;
  value = v;
  return true;
}

// Starts from fresh options, so nothing read before the error reaches the caller: only Action and
// Error differ from their defaults.
TCliOptions UsageError(const QString& message) {
  TCliOptions o;
  o.Action = TCliAction::UsageError;
  o.Error = message;
  return o;
}

}  // namespace

// The one list behind both the help of --colors and the check of its value; the comparison there
// is case-sensitive.
QStringList ColorPresetNames() {
  return {QStringLiteral("standard"), QStringLiteral("inverted"), QStringLiteral("program"),
          QStringLiteral("user")};
}

// The program name stays at index 0, where the parser skips it and ProgramName looks for it.
QStringList ArgumentsOf(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << DecodeFileName(argv[i]);
  return args;
}

// The order of the checks decides which message a line with several mistakes gets: syntax, then
// help and version, then the mode, then options foreign to it, then each value, and the number of
// files last.
TCliOptions ParseCommandLine(const QStringList& Arguments) {
  QCommandLineParser parser;
  // "-o DIR" and the toolkit's "-style NAME": single-dash words are option names, never bundles.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Help and version are plain switches here because parse(), unlike process(), neither prints nor
  // exits; the tests after parsing turn them into an Action.
  const QCommandLineOption help(
      QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  for (const TOptionDef& d : OptionDefs()) {
    QCommandLineOption o(d.Names, d.Help, d.ValueName);
    parser.addOption(o);
  }
  // The third argument is the value's name; that it is not empty is what makes the parser expect a
  // value. The option's own name serves, as the help never shows it.
  for (const QString& n : ToolkitValueOptions()) parser.addOption(QCommandLineOption(n, QString(), n));
  for (const QString& n : ToolkitSwitches()) parser.addOption(QCommandLineOption(n));

  // An empty list has no program name: nothing to parse.
  if (!Arguments.isEmpty() && !parser.parse(Arguments)) return UsageError(parser.errorText());
  // Help wins over version, and both win over every check below, so "--export nonsense --help"
  // still shows the help. Only a line the parser itself cannot read is refused before this.
  if (parser.isSet(help)) return TCliOptions{.Action = TCliAction::Help};
  if (parser.isSet(version)) return TCliOptions{.Action = TCliAction::Version};

  TCliOptions o;
  o.Files = parser.positionalArguments();
  const bool exporting = parser.isSet(QStringLiteral("export"));
  const bool info = parser.isSet(QStringLiteral("info"));
  const bool measure = parser.isSet(QStringLiteral("measure"));
  const bool calibrate = parser.isSet(QStringLiteral("calibrate"));
  // Counts the different modes asked for: --info --measure gives 2 and is refused, while --info
  // twice still gives 1 and passes.
  if (int(exporting) + int(info) + int(measure) > 1)
    return UsageError(QStringLiteral("--export, --info and --measure cannot be combined."));
  if (calibrate && (exporting || info || measure))
    return UsageError(QStringLiteral("--calibrate does not go with --export, --info or --measure."));
  // Looks only at options with a value, where a second one would leave it unclear which counts; a
  // repeated switch changes nothing. The parser gathers the values under all names of an option,
  // so "-o a --output b" counts as two.
  for (const TOptionDef& d : OptionDefs())
    if (!d.ValueName.isEmpty() && parser.values(d.Names.first()).size() > 1)
      return UsageError(QStringLiteral("--%1 is given more than once.").arg(d.Names.last()));

  if (exporting) {
    const QString kind = parser.value(QStringLiteral("export"));
    // The mode's key is the word "export", a space and the format, as in "export csv". The lookup
    // doubles as the check of the format, so no second list of formats is kept here.
    o.Mode = QStringLiteral("export ") + kind;
    if (!FindCliMode(o.Mode))
      return UsageError(
          QStringLiteral("--export takes csv, values, sr, wav, npy, png or jpg, not \"%1\".").arg(kind));
  } else if (info) {
    o.Mode = QStringLiteral("info");
  } else if (measure) {
    o.Mode = QStringLiteral("measure");
  } else if (calibrate) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    // The count is tested first, so Files[2] is read only when there are exactly three words. The
    // third is the name to keep the calibration under, not a file.
    if (o.Files.size() != 3 || !name.match(o.Files[2]).hasMatch())
      return UsageError(
          QStringLiteral("--calibrate takes REC.wfm REC.csv NAME (NAME: up to 40 letters, digits, "
                         "'_' or '-')."));
    // Calibration takes no other option of the table. It has to be checked here because this
    // branch returns before the general check against a mode's Options.
    for (const TOptionDef& d : OptionDefs())
      if (d.Names.last() != QStringLiteral("calibrate") && parser.isSet(d.Names.last()))
        return UsageError(QStringLiteral("--%1 does not go with --calibrate.").arg(d.Names.last()));
    o.Mode = QStringLiteral("calibrate");
    o.Action = TCliAction::Run;
    return o;
  }

  // Options that the chosen mode (or the window) does not take.
  const TCliMode* mode = FindCliMode(o.Mode);
  // A null mode stands for the window, which takes none of these options: "--zoom 50 a.wfm"
  // without --export is refused rather than opened with the zoom ignored.
  for (const TOptionDef& d : OptionDefs()) {
    const QString& name = d.Names.last();
    // The mode selectors are skipped since they are in no need of permission from the mode they
    // chose; their combinations were settled above.
    if (name == QStringLiteral("export") || name == QStringLiteral("info") ||
        name == QStringLiteral("measure"))
      continue;
    if (!parser.isSet(name)) continue;
    if (!mode || !mode->Options.contains(name)) {
      const QString what = mode ? QStringLiteral("--") + mode->Name : QStringLiteral("the window");
      return UsageError(QStringLiteral("--%1 does not go with %2.").arg(name, what));
    }
  }

  if (parser.isSet(QStringLiteral("output"))) {
    o.OutputFolder = parser.value(QStringLiteral("output"));
    // An empty OutputFolder means "beside each recording", so an empty value, perhaps from an
    // unset shell variable, would otherwise pass for the default.
    if (o.OutputFolder.isEmpty()) return UsageError(QStringLiteral("-o needs a folder."));
  }
  o.TimeColumn = parser.isSet(QStringLiteral("time"));
  o.Json = parser.isSet(QStringLiteral("json"));
  o.NoClobber = parser.isSet(QStringLiteral("no-clobber"));
  // With "fit" Zoom keeps its default of 100. Otherwise the second condition does the work:
  // ParseWhole stores the number in o.Zoom while it is being tested.
  if (parser.isSet(QStringLiteral("zoom")) && parser.value(QStringLiteral("zoom")) == QStringLiteral("fit"))
    o.ZoomToFit = true;
  else if (parser.isSet(QStringLiteral("zoom")) &&
           !ParseWhole(parser.value(QStringLiteral("zoom")), kZoomMin, kZoomMax, o.Zoom))
    return UsageError(QStringLiteral("--zoom takes a whole number from %1 to %2, or fit, not \"%3\".")
                          .arg(kZoomMin)
                          .arg(kZoomMax)
                          .arg(parser.value(QStringLiteral("zoom"))));
  // "800x600" gives PlotWidth 800 and PlotHeight 600. The pattern lets only digits through, so a
  // sign or a space is refused, and ParseWhole catches zero and numbers too long for an int.
  if (parser.isSet(QStringLiteral("size"))) {
    const QString size = parser.value(QStringLiteral("size"));
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)[xX](\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(size);
    // Each side a picture can have.
    constexpr int32_t kMaxSide = 65500;
    if (!m.hasMatch() || !ParseWhole(m.captured(1), 1, kMaxSide, o.PlotWidth) ||
        !ParseWhole(m.captured(2), 1, kMaxSide, o.PlotHeight))
      return UsageError(QStringLiteral("--size takes WIDTHxHEIGHT, each from 1 to %1 pixels, not \"%2\".")
                            .arg(kMaxSide)
                            .arg(size));
  }
  // True only when --size was given, as the smallest width it accepts is 1 and the default is 0.
  if (o.PlotWidth > 0) {
    // A size no recording can be drawn at is refused before any file is read: the strip needs
    // kStripBottomMargin rows below it, and the picture (the strip, the gap and at least the area's
    // width of plot) must fit the encoder.
    const QString size = parser.value(QStringLiteral("size"));
    // One row more than the margin, so that at least one row is left above it.
    constexpr int32_t kMinHeight = kStripBottomMargin + 1;
    if (o.PlotHeight < kMinHeight)
      return UsageError(QStringLiteral("--size needs a height of at least %1 pixels, not \"%2\".")
                            .arg(kMinHeight)
                            .arg(size));
    // Counted in 64 bits because the product below can pass the 32-bit range: 65500 x 65500 is
    // already 4,290,250,000. The 1 is the gap between strip and plot.
    const int64_t width = int64_t(kStripPanelWidth) + 1 + o.PlotWidth;
    // The longest side depends on the format, so the same --size may be accepted for one and
    // refused for the other.
    const int64_t side = o.Mode == QStringLiteral("export jpg") ? kMaxImageSide : kMaxPngSide;
    if (width > side || int64_t(o.PlotHeight) > side || width * o.PlotHeight > kMaxImagePixels)
      return UsageError(QStringLiteral("--size \"%1\" makes a picture larger than %2 pixels wide or high, or "
                                       "%3 pixels in all.")
                            .arg(size)
                            .arg(side)
                            .arg(kMaxImagePixels));
  }
  if (parser.isSet(QStringLiteral("colors"))) {
    o.Colors = parser.value(QStringLiteral("colors"));
    if (!ColorPresetNames().contains(o.Colors))
      return UsageError(QStringLiteral("--colors takes %1, not \"%2\".")
                            .arg(ColorPresetNames().join(QStringLiteral(", ")), o.Colors));
  }
  o.Grid = !parser.isSet(QStringLiteral("no-grid"));
  if (parser.isSet(QStringLiteral("calibration"))) {
    o.Calibration = parser.value(QStringLiteral("calibration"));
    // The same pattern as for the NAME of --calibrate; the two must change together, or a name
    // could be stored that cannot be asked for here. Whether a calibration of that name exists is
    // not checked at this point.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (!name.match(o.Calibration).hasMatch())
      return UsageError(
          QStringLiteral("--calibration takes a name of up to 40 letters, digits, '_' or '-', not \"%1\".")
              .arg(o.Calibration));
  }
  // Seconds as scripts write them: '.' as the separator whatever the locale.
  for (auto [name, bound] :
       {std::pair{QStringLiteral("from"), &o.From}, std::pair{QStringLiteral("to"), &o.To}}) {
    // A bound that is not given stays empty, which is different from 0, the trigger itself.
    if (!parser.isSet(name)) continue;
    bool ok = false;
    const double t = parser.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(t))
      return UsageError(
          QStringLiteral("--%1 takes a time in seconds, not \"%2\".").arg(name, parser.value(name)));
    *bound = t;
  }
  // A range given backwards is a slip, not a request: refused in every mode rather than swapped.
  if (o.From && o.To && *o.From > *o.To)
    return UsageError(QStringLiteral("--from %1 is later than --to %2.")
                          .arg(parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to"))));

  // Only a headless mode needs a file; without one, Action stays Window and an empty list is fine.
  if (mode) {
    if (o.Files.isEmpty()) return UsageError(QStringLiteral("--%1 needs at least one file.").arg(mode->Name));
    o.Action = TCliAction::Run;
  }
  // A single stream can hold one file's export, hence the limit to one file. Action may already be
  // Run here, but UsageError's fresh options replace it.
  if (o.ToStandardOutput()) {
    if (mode && mode->Pictures)
      return UsageError(
          QStringLiteral("-o - writes csv, values, sr, wav or npy to standard output, not pictures; "
                         "give a folder."));
    if (o.Files.size() > 1)
      return UsageError(QStringLiteral("-o - writes one file's export to standard output, not %1 files'.")
                            .arg(o.Files.size()));
  }
  return o;
}

namespace {

// The help fits a terminal of 80 columns.
constexpr int kHelpColumns = 80;

// Text broken at spaces into lines of at most kHelpColumns, the first starting with First, the others
// with Rest; a word longer than a line stands alone.
QString Wrapped(const QString& text, const QString& First, const QString& Rest) {
  // "empty" means that the line holds no word yet, not that it has no text: First and Rest bring
  // their own spacing, so no space is put between them and the first word.
  QString out;
  QString line = First;
  bool empty = true;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // The 1 is the space before the word. A line of 74 characters still takes a word of 5, which
    // makes exactly 80, but not one of 6.
    if (!empty && line.size() + 1 + word.size() > kHelpColumns) {
      out += line + QLatin1Char('\n');
      line = Rest;
      empty = true;
    }
    if (!empty) line += QLatin1Char(' ');
    line += word;
    empty = false;
  }
  // The last line is still pending when the words run out. Text without words therefore gives
  // First alone on a line.
  return out + line + QLatin1Char('\n');
}

}  // namespace

QString ProgramName(const QStringList& Arguments) {
  // The part after the last slash: "/usr/bin/kurvix" gives "kurvix". A path ending in a slash
  // gives an empty name and so the fallback.
  const QString name = Arguments.isEmpty() ? QString() : Arguments.first().section(QLatin1Char('/'), -1);
  return name.isEmpty() ? QStringLiteral("kurvix") : name;
}

QString UsageText(const QString& Program) {
  const QString p = Program.isEmpty() ? QStringLiteral("kurvix") : Program;
  QString text;
  // The forms of the command; one longer than a line goes on, indented further, on the next.
  const QStringList forms = {
      QStringLiteral("[FILE...]"),
      QStringLiteral("--export csv [--time] [-o DIR|-] [-n] FILE..."),
      QStringLiteral("--export values|sr|wav|npy [--from T1] [--to T2] [-o DIR|-] [-n] FILE..."),
      QStringLiteral("--export png|jpg [-o DIR] [-n] [--zoom P|fit] [--size WxH] [--colors NAME] [--no-grid] "
                     "FILE..."),
      QStringLiteral("--info [--json] FILE..."),
      QStringLiteral("--measure [--json] [--from T1] [--to T2] FILE..."),
      QStringLiteral("--calibrate REC.wfm REC.csv NAME"),
      QStringLiteral("--help | --version"),
  };
  for (qsizetype i = 0; i < forms.size(); ++i)
    text += Wrapped(p + QLatin1Char(' ') + forms[i],
                    i == 0 ? QStringLiteral("Usage: ") : QStringLiteral("       "),
                    QStringLiteral("           "));
  const QString paragraphs[] = {
      QStringLiteral(
          "Without options, Kurvix shows the recordings (.WFM files of DS1000E/D and DS1000Z "
          "oscilloscopes) in its window. With --export, --info or --measure it works without a window "
          "or a display, on several files at once; each file that fails gives one line on standard "
          "error, and the status is 1 when any failed, 2 for a usage error. \"--\" ends the "
          "options, for file names that begin with \"-\":"),
      QStringLiteral(
          "The data exports write volts (probe factor applied, position subtracted, as --measure) and "
          "seconds from the trigger, from the first sample that holds signal: values writes "
          "run1_values.csv (time_s,ch1_v,...), sr run1.sr (sigrok-cli, PulseView), wav run1.wav (a "
          "channel per recorded channel, at the recording's rate), npy run1.npy (float64, column 0 "
          "the time). For example:"),
  };
  const QString examples[] = {
      QStringLiteral("%1 --info -- -run1.wfm").arg(p),
      QStringLiteral("%1 --export values --from -0.001 --to 0.001 -o - run1.wfm > part.csv").arg(p),
  };
  // Paragraph i is followed by example i, so the two arrays must stay the same length and this
  // bound must match it.
  for (int i = 0; i < 2; ++i) {
    text += QLatin1Char('\n') + Wrapped(paragraphs[i], QString(), QString());
    text += Wrapped(examples[i], QStringLiteral("  "), QStringLiteral("    "));
  }
  text += QStringLiteral("\nOptions:\n");
  // Each option's names, then its help beside them, both column-aligned.
  constexpr int kHelpIndent = 24;
  // The help starts at column 24. "  -n, --no-clobber" has 18 characters and is padded up to
  // there; names that reach 24 or more get a line of their own, with the help indented below.
  auto option = [&text](const QString& names, const QString& help) {
    const QString lead = QStringLiteral("  ") + names;
    const QString indent(kHelpIndent, QLatin1Char(' '));
    if (lead.size() < kHelpIndent)
      text += Wrapped(help, lead.leftJustified(kHelpIndent), indent);
    else
      text += lead + QLatin1Char('\n') + Wrapped(help, indent, indent);
  };
  for (const TOptionDef& d : OptionDefs()) {
    QStringList names;
    for (const QString& n : d.Names)
      names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    option(names.join(QStringLiteral(", ")) +
               (d.ValueName.isEmpty() ? QString() : QLatin1Char(' ') + d.ValueName),
           d.Help);
  }
  // Help and version are not in the table, since the checks there concern a mode's options, so
  // they are listed by hand.
  option(QStringLiteral("-h, --help"), QStringLiteral("Show this text."));
  option(QStringLiteral("-v, --version"), QStringLiteral("Show the version."));
  return text;
}

QStringList UsageErrorLines(const QString& Program, const QString& Error) {
  return {Program + QStringLiteral(": ") + Error, QStringLiteral("Try '%1 --help'.").arg(Program)};
}

QString VersionText(const QString& Version) {
  // Ends with its line break, unlike the lines of UsageErrorLines.
  return QStringLiteral("Kurvix %1\n").arg(Version);
}
