// libFuzzer target: opening a recording as the window and the command line do. Each input goes
// through detection by content, the reader of the family it names (or the unreadable message),
// the reader's validity check and header, the extremes scan and its log lines, the load report and
// the plot's extent. Every input must either succeed or raise one of our errors.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "geometry/Extent.h"
#include "platform/SysUtils.h"
#include "recording/LoadReport.h"
#include "recording/Recording.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  try {
    const std::unique_ptr<TRecording> rec = OpenValidRecording(path);
    // The window skips the first 15 samples of every family; the command line's --info skips the
    // family's header samples only. Both scans, so that either start is reached.
    const TExtremes extremes = ScanExtremes(*rec, 15);
    const auto first = static_cast<int32_t>(rec->FirstSignalSample());
    if (first != 15) (void)ScanExtremes(*rec, first);
    LogExtremes(*rec, extremes);
    WriteLoadReport(*rec);
    const int32_t range = HorzExtentRange(rec->TimeScaleOf(), rec->SampleRate(), rec->SampleCount(), 1000);
    (void)HorzExtentPosition(range, 1000);
  } catch (const Exception&) {
    // One of ours: the program shows it and goes on.
  }
  return 0;
}
