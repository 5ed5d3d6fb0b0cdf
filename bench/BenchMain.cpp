/*
 * Runs the registered benchmarks under one QApplication, which widgets need.
 */
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  // Must precede QApplication, whose constructor picks the platform and aborts without a display.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
