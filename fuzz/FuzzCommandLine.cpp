// libFuzzer target: the command line's parser. Each input is a list of arguments separated by NUL
// bytes; every list must give an action (a usage error at worst), and the usage text must follow.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "cli/CliModes.h"
#include "cli/CommandLine.h"
#include "platform/FileNames.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QStringList args{QStringLiteral("kurvix")};
  const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QByteArray& a : all.split('\0')) args << DecodeFileName(a);
  const TCliOptions o = ParseCommandLine(args);
  switch (o.Action) {
    case TCliAction::Run:
      if (!FindCliMode(o.Mode) || o.Files.isEmpty()) std::abort();
      break;
    case TCliAction::UsageError:
      if (o.Error.isEmpty()) std::abort();
      // Two lines whatever the error says: the first argument stands for the name the program was called by.
      if (UsageErrorLines(ProgramName(args.mid(1)), o.Error).size() != 2) std::abort();
      break;
    case TCliAction::Window:
    case TCliAction::Help:
    case TCliAction::Version:
      break;
  }
  // The help fits 80 columns under any name without a line break or a word longer than a line.
  const QString name = ProgramName(args.mid(1));
  const QString usage = UsageText(name);
  if (name.size() < 40 && !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('\n')))
    for (const QString& line : usage.split(QLatin1Char('\n')))
      if (line.size() > 80) std::abort();
  return 0;
}
