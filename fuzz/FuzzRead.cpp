// libFuzzer target: opening a recording as the window and the command line do. Each input goes
// through detection by content, the reader of the family it names (or the unreadable message),
// the reader's validity check and header, the extremes scan and its log lines, the load report and
// the plot's extent; then the same bytes as the instrument's CSV a DS1000Z unit's calibration is
// learnt from, and as a calibration the settings file keeps. Every input must either succeed or
// raise one of our errors.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "geometry/Extent.h"
#include "platform/Errors.h"
#include "recording/LoadReport.h"
#include "recording/OpenedRecording.h"
#include "testkit/Ds1000zWriter.h"
#include "wfm/Ds1000zCalibration.h"

namespace {

// A small DS1000Z recording of CH1 and CH2 (ramps), opened once, that each input calibrates.
const TDs1000zFile& CalibrationTarget() {
  static const std::unique_ptr<TDs1000zFile> file = [] {
    TDs1000zFields f;
    f.ch[0].enabled = f.ch[1].enabled = true;
    std::array<std::vector<uint8_t>, 4> codes;
    for (uint32_t j = 0; j < 64; ++j) {
      codes[0].push_back(uint8_t(80 + j));
      codes[1].push_back(uint8_t(200 - j));
    }
    const QByteArray bytes = BuildDs1000z(f, codes, 64);
    // A file of its own: the inputs' file is rewritten for each input.
    const QString path =
        QDir::tempPath() +
        QStringLiteral("/kurvix_fuzz_calibration_%1.wfm").arg(QCoreApplication::applicationPid());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    out.close();
    auto z = std::make_unique<TDs1000zFile>();
    z->Open(path);
    QFile::remove(path);  // the mapping keeps what it maps
    return z;
  }();
  return *file;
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
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    (void)LearnDs1000zCalibration(CalibrationTarget(), text);
  } catch (const Exception&) {
    // A CSV that cannot calibrate: one line.
  }
  (void)StepRuleOfText(QString::fromUtf8(text));
  return 0;
}
