/*
 * Passes the call on; the recording's own method writes the lines.
 */
#include "LoadReport.h"

#include "wfm/Recording.h"

void WriteLoadReport(const TRecording& Recording) {
  Recording.WriteLoadReport();
}
