// The open and close commands of the main window, and the tab switches.
#include "Main.h"

void TfmMain::actFileOpenMultipleExecute() {}
void TfmMain::actFileCloseExecute() {}
