// Kurvix: start-up. The command line is read first, before any application object exists: the
// headless modes, --help and --version never create a window (nor need a display). Otherwise the
// version is set before any window exists (sVersion); the main window comes first and becomes the
// application's main window, then the hidden About box; the message loop runs until the main window
// closes, and destroying it saves the settings.
//
// As a viewer on Linux is expected to, Kurvix opens the files named on its command line (the
// toolkit takes its own options) as if they had been chosen in the open dialog.
#include <unistd.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "About.h"
#include "Main.h"
#include "OpenedFiles.h"
#include "PictureModes.h"
#include "cli/CliModes.h"
#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "platform/FileNames.h"
#include "platform/SafeWrite.h"
#include "widgets/Application.h"

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

[[noreturn]] void NoDisplay(const char* program) {
  std::fprintf(stderr,
               "%s: there is no display to show the window on; --export, --info and --measure work "
               "without one (see --help).\n",
               program);
  std::fflush(stderr);
  ::_exit(kExitUsage);
}

const char* gProgram = "kurvix";
QStringList* gHeldMessages = nullptr;

// The toolkit ends the process with a long note when it finds no display it can use (a DISPLAY
// that names no server); while the application object is made, that fatal message becomes our one
// line, and the notes before it are held back until the object exists.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) NoDisplay(gProgram);
  if (type != QtDebugMsg && type != QtInfoMsg && gHeldMessages) *gHeldMessages << message;
}

}  // namespace

int main(int argc, char** argv) {
  sVersion = Ver;
  const TCliOptions options = ParseCommandLine(ArgumentsOf(argc, argv));
  if (options.Action != TCliAction::Window) {
    const TCliMode* mode = options.Action == TCliAction::Run ? FindCliMode(options.Mode) : nullptr;
    if (!mode || !mode->Pictures) return RunCommandLine(argc, argv, options, Ver);
    // Pictures need fonts: a QGuiApplication, on the offscreen platform unless the caller chose one
    // (a command line never shows a window, and without a display any other would abort).
    if (!Set("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QuietToolkitMessages();
    QGuiApplication app(argc, argv);
    SetPictureJobMaker(PictureJob);
    return RunCommandLine(argc, argv, options, Ver);
  }

  if (argc > 0) gProgram = argv[0];
  if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) NoDisplay(gProgram);
  QStringList held;
  gHeldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(NoDisplayHandler);
  TApplication app(argc, argv);
  qInstallMessageHandler(previous);
  gHeldMessages = nullptr;
  for (const QString& m : held) std::fprintf(stderr, "%s\n", PrintableBytes(m).constData());
  TApplication::setApplicationName(QStringLiteral("Kurvix"));
  RemoveTemporariesOnInterrupt();

  auto mainWindow = std::make_unique<TfmMain>();
  auto aboutBox = std::make_unique<TfmAboutBox>();
  fmAboutBox = aboutBox.get();

  mainWindow->show();
  const QStringList files = WindowFiles(options.Files);
  if (!files.isEmpty()) {
    // From the message loop, once the shown window is laid out: the plot's width at zoom 100 is
    // taken from the width of its page.
    QMetaObject::invokeMethod(
        mainWindow.get(), [w = mainWindow.get(), files] { w->OpenRigolFiles(files); }, Qt::QueuedConnection);
  }
  const int rc = TApplication::exec();

  mainWindow.reset();
  fmAboutBox = nullptr;
  aboutBox.reset();
  return rc;
}
