// kurvix: the command. The command line is read first; the text modes run here with Qt Core alone,
// the window and the pictures in kurvix-window (WindowProgram.h).
#include "CliModes.h"
#include "CliRun.h"
#include "CommandLine.h"
#include "WindowProgram.h"
#include "platform/Version.h"

int main(int argc, char** argv) {
  const TCliOptions options = ParseCommandLine(ArgumentsOf(argc, argv));
  const TCliMode* mode = options.Action == TCliAction::Run ? FindCliMode(options.Mode) : nullptr;
  if (options.Action == TCliAction::Window || (mode && mode->Pictures)) return RunWindowProgram(argc, argv);
  return RunCommandLine(argc, argv, options, QString::fromLatin1(kKurvixVersion));
}
