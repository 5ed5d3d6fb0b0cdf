// The app tests run under the program's own application object, so an exception leaving an event
// handler meets the real default handler. This main() takes the place of the shared one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "widgets/Application.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  TApplication app(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Kurvix"));
  return RUN_ALL_TESTS();
}
