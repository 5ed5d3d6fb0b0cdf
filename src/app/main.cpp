// Kurvix: start-up. The version is set before any window exists (sVersion); the main window comes
// first and becomes the application's main window, then the hidden About box; the message loop
// runs until the main window closes, and destroying it saves the settings.
//
// As a viewer on Linux is expected to, Kurvix opens the files named on its command line (after the
// toolkit has taken its own options) as if they had been chosen in the open dialog.
#include <QMetaObject>
#include <memory>

#include "About.h"
#include "Main.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  sVersion = Ver;
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Kurvix"));

  auto mainWindow = std::make_unique<TfmMain>();
  auto aboutBox = std::make_unique<TfmAboutBox>();
  fmAboutBox = aboutBox.get();

  mainWindow->show();
  const QStringList files = TfmMain::CommandLineFiles(TApplication::arguments());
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
