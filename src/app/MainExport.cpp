// The CSV and image export commands.
#include "Main.h"

void TfmMain::actFileSaveAsCSVExecute() {}
void TfmMain::actExportAllCSVExecute() {}
void TfmMain::actExportJPGExecute() {}
void TfmMain::actExportAllJPGExecute() {}
