#pragma once
// The level at which a sample is displayed, shared by the plot and the extremes scan so both see the
// same value: the position, plus the sample's distance from the original position rescaled; the
// difference and the product in extended precision, the sum rounded to a double; negated for an
// inverted channel.
#include "platform/Checked.h"

inline double SampleLevel(double data, double pos, double posOrig, double scale, bool inverted) {
  const double level = ToDouble(static_cast<long double>(pos) +
                                (static_cast<long double>(data) - static_cast<long double>(posOrig)) *
                                    static_cast<long double>(scale));
  return inverted ? -level : level;
}
