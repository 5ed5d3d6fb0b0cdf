// libFuzzer target: the CSV export of a recording of any family, in the plain form or with the time
// column, stopped after a bounded amount of text (a CSV of a long recording is long), or one of the
// data exports (values, sigrok, WAV, NumPy) of its first samples. The pictures are written by the
// paint target, which draws them anyway.
#include <cstdint>

#include "FuzzSupport.h"
#include "export/CsvExport.h"
#include "export/DataExport.h"
#include "platform/Errors.h"
#include "recording/OpenedRecording.h"

namespace {

void RunCsv(const TRecording& rec, bool time) {
  // Small chunks cross chunk edges often; some hundred lines reach every kind of line. The time
  // column reads the acquisition's rate and delay.
  TCsvOptions options;
  options.TimeColumn = time;
  qsizetype written = 0;
  struct TEnough {};
  try {
    WriteCsv(
        rec,
        [&](const char*, qsizetype n) {
          written += n;
          if (written > (qsizetype(1) << 13)) throw TEnough{};
        },
        qsizetype(1) << 12, options);
  } catch (const TEnough&) {
  } catch (const Exception&) {
  }
}

// A few thousand samples reach every kind of row, both threads of the values CSV (2,048 rows and
// more) and a range cut by the record's end; the export's blocks (65,536 samples) and sigrok's
// chunks lie beyond any input's length anyway. The format comes from the input.
void RunData(const TRecording& rec, uint8_t pick) {
  static const TDataFormat formats[] = {TDataFormat::Values, TDataFormat::Sigrok, TDataFormat::Wav,
                                        TDataFormat::Npy};
  try {
    WriteData(rec, formats[pick % 4], {0, 4096}, [](const char*, qsizetype) {});
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  try {
    const std::unique_ptr<TRecording> rec = OpenValidRecording(path);
    // The CSV or one data format per input, as its last byte asks: each formats every code of
    // every channel first, so one of them per input reaches both at half the cost. The CSV in one
    // of its two forms: the time column reads the acquisition's rate and delay.
    const uint8_t last = size ? data[size - 1] : 0;
    if (last & 1 || kEveryFuzzPart) RunCsv(*rec, last & 2);
    if (!(last & 1) || kEveryFuzzPart) RunData(*rec, uint8_t(last >> 1));
  } catch (const Exception&) {
  }
  return 0;
}
