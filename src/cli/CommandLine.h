#pragma once
// The command line of Kurvix: what to do, read from the arguments before any application object
// exists.
//
//   kurvix [FILE...]                                   the window, with the files open
//   kurvix --export csv [--time] [-o DIR|-] [-n] FILE...  one CSV per file
//   kurvix --export values|sr|wav|npy [--from T1] [--to T2] [-o DIR|-] [-n] FILE...  a data export per file
//   kurvix --export png|jpg [-o DIR] [-n] [--zoom P|fit] [--size WxH] [--colors NAME] [--no-grid] FILE...
//   kurvix --info [--json] FILE...                     the log lines of opening each file
//   kurvix --measure [--json] [--from T1] [--to T2] FILE...  the measurements of each file as name=value
//   kurvix --calibrate REC.wfm REC.csv NAME             a DS1000Z unit's calibration, kept as NAME
//   kurvix --help | --version
//
// Options start with "--" (the one-letter ones and the toolkit's own with "-"); "--" ends them, so
// a file may be called "--help". The toolkit's own options (-platform, -style, ...) are left to the
// window.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class TCliAction {
  Window,      // the window, opening Files
  Help,        // the usage text on standard output, status 0
  Version,     // the version on standard output, status 0
  UsageError,  // Error and a pointer to --help on standard error (UsageErrorLines), status 2
  Run,         // the headless mode named Mode over Files
};

// Exit statuses, as a Linux command gives them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct TCliOptions {
  TCliAction Action = TCliAction::Window;
  // The headless mode: "export csv", "export values", "export sr", "export wav", "export npy",
  // "export png", "export jpg", "info", "measure" (see CliModes()); "calibrate" (Files: the
  // recording, the instrument's CSV and the name), which RunCommandLine runs itself.
  QString Mode;
  // As given; the window makes them absolute.
  QStringList Files;
  QString Error;

  QString OutputFolder;  // -o; empty: beside each recording; "-": standard output
  bool ToStandardOutput() const { return OutputFolder == QStringLiteral("-"); }
  // --json: --info and --measure print a JSON object per file.
  bool Json = false;
  bool TimeColumn = false;
  // -n, --no-clobber: an export whose file exists already fails instead of replacing it.
  bool NoClobber = false;
  int32_t Zoom = 100;
  // --zoom fit: the whole recording in the plot area's width; Zoom then stays 100.
  bool ZoomToFit = false;
  // The plot's area, the window's scroll box: 0 x 0 means the window's default size.
  int32_t PlotWidth = 0;
  int32_t PlotHeight = 0;
  QString Colors;  // a name of ColorPresetNames(); empty: the settings file's colours
  bool Grid = true;
  // --calibration NAME: the DS1000Z calibration kept under NAME for every recording.
  QString Calibration;
  // --from / --to of --measure and the data exports: seconds from the trigger; absent, the record's end.
  std::optional<double> From;
  std::optional<double> To;
};

// Arguments as the program received them, program name first.
TCliOptions ParseCommandLine(const QStringList& Arguments);

// The name the program goes by in its messages: the one it was called by (the first argument) without
// its folder, or "kurvix" when that is empty.
QString ProgramName(const QStringList& Arguments);
// The text of --help, for the program called `Program`: lines of at most 80 columns.
QString UsageText(const QString& Program);
// The two lines a usage error writes on standard error, in the GNU form: "PROGRAM: Error" and
// "Try 'PROGRAM --help'." (without their line breaks).
QStringList UsageErrorLines(const QString& Program, const QString& Error);
// The text of --version.
QString VersionText(const QString& Version);

// The names --colors takes, in the order the usage lists them.
QStringList ColorPresetNames();

// The arguments of main() as strings, decoded as file names are (platform/FileNames.h): a name that
// is not UTF-8 keeps its bytes.
QStringList ArgumentsOf(int argc, char** argv);
