// libFuzzer target: what reads a recording's samples for numbers and texts, for every family and
// each of its channels. The measurements and their texts over a window of the record with the
// command line's --info job, or the pointer and cursor read-outs with its --measure job with bounds.
#include <cstdint>

#include "FuzzSupport.h"
#include "cli/CliModes.h"
#include "measure/MeasureText.h"
#include "measure/SampleTime.h"
#include "measure/Voltage.h"
#include "picture/Readout.h"
#include "platform/Errors.h"
#include "recording/OpenedRecording.h"

namespace {

void RunMeasurements(const TRecording& rec) {
  const uint32_t n = rec.SampleCount();
  for (const TMeasurements& m : MeasureRecording(rec, {n / 2, n / 2 + 3000}))
    for (const TMeasureLine& line : MeasureLines(m)) (void)line;
  for (int i = 1; i <= rec.ChannelCount(); ++i) {
    if (!rec.Recorded(i)) continue;
    (void)VoltageSpan(rec, i, {n / 2, n / 2 + 7});
    if (n > 0) (void)SampleVoltage(rec, i, n - 1);
  }
}

void RunReadouts(const TRecording& rec) {
  const uint32_t n = rec.SampleCount();
  for (const int32_t x : {0, 1, 499, 999}) (void)PointerReadout(rec, 1000, x);
  (void)PointerReadout(rec, 7, 3);
  (void)CursorReadout(rec, n / 3.0, 2.0 * n / 3.0);
  (void)CursorReadout(rec, 16.5, 16.5);
}

// --info or --measure (the input's last byte picks which), the latter between the times of the
// record's last few thousand samples: enough to cross the reader's chunk edges, few enough that every
// input is measured quickly. Each job opens the file and scans its samples again, so one job per
// input: both are reached, at half the cost.
void RunJob(const QString& path, const TRecording* rec, bool info) {
  TCliOptions options;
  options.Mode = info ? QStringLiteral("info") : QStringLiteral("measure");
  if (!info) try {
      if (rec) {
        const uint32_t n = rec->SampleCount();
        const TSampleClock clock(*rec);
        options.From = clock.TimeOf(n > 5000 ? n - 5000 : 0);
        options.To = clock.TimeOf(n);
      }
    } catch (const Exception&) {
      // Times that cannot be had: the job meets the same error, or measures the whole record.
    }
  (void)RunGuarded(FindCliMode(options.Mode)->MakeJob(options, {}), path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  InitFuzzTarget((*argv)[0], false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString& path = WriteFuzzInput(data, size);
  // Half of the parts per input, as its last byte asks, halves of about the same cost: the
  // measurements with --info, or the read-outs with --measure. Opened once for the part that takes a
  // recording; an error of that part does not hide the job's.
  const bool info = size && (data[size - 1] & 1);
  std::unique_ptr<TRecording> rec;
  try {
    rec = OpenValidRecording(path);
  } catch (const Exception&) {
  }
  for (const bool half : {info, !info}) {
    if (half != info && !kEveryFuzzPart) break;
    if (rec) try {
        (half ? RunMeasurements : RunReadouts)(*rec);
      } catch (const Exception&) {
      }
    // The jobs turn errors into their result themselves.
    RunJob(path, rec.get(), half);
  }
  return 0;
}
