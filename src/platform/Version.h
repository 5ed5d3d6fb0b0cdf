#pragma once
// The program's version, shown by --version and in the window's caption.
inline constexpr char kKurvixVersion[] = "2.01.00";
