// Kurvix: start-up. The version is set before any window exists (sVersion); the main window comes
// first and becomes the application's main window, then the hidden About box; the message loop
// runs until the main window closes, and destroying it saves the settings.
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
  const int rc = TApplication::exec();

  mainWindow.reset();
  fmAboutBox = nullptr;
  aboutBox.reset();
  return rc;
}
