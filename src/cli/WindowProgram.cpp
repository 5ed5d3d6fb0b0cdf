/*
 * Finds the window program relative to this one and replaces the running process with it. The path
 * read from /proc/self/exe serves both the search and the KURVIX_PROGRAM variable, which has to be
 * set before execv because the new program inherits the environment as it stands then. Each
 * failure prints one line and returns kExitFailed.
 */
#include "WindowProgram.h"

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CommandLine.h"
#include "platform/Errors.h"
#include "platform/FileNames.h"

namespace {

constexpr char kWindowProgram[] = "kurvix-window";

bool IsExecutableFile(const QString& Path) {
  return IsRegularFile(Path) && ::access(EncodeFileName(Path).constData(), X_OK) == 0;
}

// This program's own path, read from the kernel: no application object exists yet.
QString OwnPath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return QString();
    // readlink cuts a long path without an error and adds no terminating zero. A result that fills
    // the buffer may therefore be incomplete: 4096 bytes in a buffer of 4096 lead to another try
    // with 8192.
    if (size_t(n) < buf.size()) return DecodeFileName(QByteArray(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

QString WindowProgramFor(const QString& ProgramPath) {
  const QString folder = FolderOf(ProgramPath);
  for (const QString& candidate :
       {folder + QLatin1Char('/') + QLatin1String(kWindowProgram),
        folder + QStringLiteral("/../libexec/kurvix/") + QLatin1String(kWindowProgram)})
    if (IsExecutableFile(candidate)) return candidate;
  return QString();
}

int RunWindowProgram(int argc, char** argv) {
  const QString self = OwnPath();
  const QString window = WindowProgramFor(self);
  const char* program = argc > 0 ? argv[0] : "kurvix";
  if (window.isEmpty()) {
    std::fprintf(stderr,
                 "%s: the window program %s is missing beside %s; --export csv, --info and --measure work "
                 "without it.\n",
                 program, kWindowProgram, PrintableBytes(self).constData());
    return kExitFailed;
  }
  if (::setenv("KURVIX_PROGRAM", EncodeFileName(self).constData(), 1) != 0) {
    std::fprintf(stderr, "%s: %s\n", program, PrintableBytes(SysErrorMessage(errno)).constData());
    return kExitFailed;
  }
  std::vector<char*> args(argv, argv + argc);
  // execv finds the end of the arguments by this null pointer, not by a count.
  args.push_back(nullptr);
  const QByteArray path = EncodeFileName(window);
  ::execv(path.constData(), args.data());
  // Reached only when execv failed; errno is saved first because the calls below may change it.
  const int err = errno;
  std::fprintf(stderr, "%s: cannot start %s: %s\n", program, PrintableBytes(window).constData(),
               PrintableBytes(SysErrorMessage(err)).constData());
  return kExitFailed;
}
