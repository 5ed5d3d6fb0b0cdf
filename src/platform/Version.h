#pragma once
// The program's version, shown by --version, in the window's caption and in the About box: its one
// definition. The build reads it from this line (CMakeLists.txt) for the Debian package and the manual
// page, so it stays digits and dots in one string on one line.
inline constexpr char kKurvixVersion[] = "2.01.00";
