#pragma once
// The colour a TColor draws with.
#include <QColor>

#include "platform/Color.h"

// Resolves a TColor to the colour drawn: plain colours by their bytes, system colours through the
// application palette.
QColor ColorToQColor(TColor c);
