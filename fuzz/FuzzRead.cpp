// libFuzzer target: opening a recording as the window and the command line do. Each input goes
// through the reader's validity check and header, the extremes scan and its log lines, the load
// report and the plot's extent. Every input must either succeed or raise one of our errors.
#include <cstdint>

#include "FuzzSupport.h"
#include "geometry/Extent.h"
#include "platform/SysUtils.h"
#include "recording/LoadReport.h"
#include "view/RefHolder.h"
#include "wfm/RigolWFMFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  try {
    const std::unique_ptr<TRigolWFMFile> rf = OpenValidRecording(path);
    TChArray<double> aMin, aMax;
    TChArray<bool> aScanned;
    ScanExtremes(*rf, 15, aMin, aMax, aScanned);
    LogExtremes(aMin, aMax);
    WriteLoadReport(*rf);
    const int32_t range = HorzExtentRange(rf->TimeScale(), rf->SamplingFrequency(), rf->NoDatapoints(), 1000);
    (void)HorzExtentPosition(range, 1000);
  } catch (const Exception&) {
    // One of ours: the program shows it and goes on.
  }
  return 0;
}
