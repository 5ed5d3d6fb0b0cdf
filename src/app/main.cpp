// Kurvix: start-up. The command line is read first, before any application object exists: the
// headless modes, --help and --version never create a window (nor need a display). Otherwise the
// version is set before any window exists (sVersion); the main window comes first and becomes the
// application's main window, then the hidden About box; the message loop runs until the main window
// closes, and destroying it saves the settings.
//
// As a viewer on Linux is expected to, Kurvix opens the files named on its command line (the
// toolkit takes its own options) as if they had been chosen in the open dialog.
#include <QFileInfo>
#include <QMetaObject>
#include <memory>

#include "About.h"
#include "Main.h"
#include "cli/CliRun.h"
#include "cli/CommandLine.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  sVersion = Ver;
  const TCliOptions options = ParseCommandLine(ArgumentsOf(argc, argv));
  if (options.Action != TCliAction::Window) return RunCommandLine(argc, argv, options, Ver);

  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Kurvix"));

  auto mainWindow = std::make_unique<TfmMain>();
  auto aboutBox = std::make_unique<TfmAboutBox>();
  fmAboutBox = aboutBox.get();

  mainWindow->show();
  QStringList files;
  for (const QString& f : options.Files) files << QFileInfo(f).absoluteFilePath();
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
