#pragma once
// The program's fonts.
#include <QFont>

// The program's sans serif: "MS Sans Serif" at the given pixel height, which fontconfig replaces by
// its nearest sans.
QFont SansSerif(int pixelSize);
