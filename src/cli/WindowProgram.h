#pragma once
// The command `kurvix` is two programs. This one runs the text modes (--info, --measure,
// --export csv, --help, --version) with Qt Core alone, so a script that calls it once per file does
// not pay for loading the toolkit's widgets and pictures. The window and the picture modes belong
// to the second one, kurvix-window, which links the toolkit: this program hands them over by
// replacing itself with it (same process, arguments, standard streams and exit status), naming
// itself in the environment (KURVIX_PROGRAM) so that the window keeps this program's settings file.
#include <QString>

// Where kurvix-window lies for the program at ProgramPath: beside it (the build tree), else in
// ../libexec/kurvix/ (an installed program). Empty when neither is there.
QString WindowProgramFor(const QString& ProgramPath);

// Replaces the process with kurvix-window and the same arguments. Returns only on failure, after
// one line on standard error; the result is then the exit status.
int RunWindowProgram(int argc, char** argv);
