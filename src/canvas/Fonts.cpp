#include "Fonts.h"

QFont SansSerif(int pixelSize) {
  // Not on Linux: fontconfig puts its nearest sans in its place.
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixelSize);
  return f;
}
