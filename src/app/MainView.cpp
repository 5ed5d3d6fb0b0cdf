// Painting of the plot and the voltage strip, zoom by slider and wheel.
#include "Main.h"

void TfmMain::slChange() {}
