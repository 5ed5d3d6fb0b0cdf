#pragma once
// A recording opened as the window and the command line open it, without any widget: the reader of
// a valid file, and each recorded channel's displayed extremes, scanned once when the file opens.
#include <QString>
#include <cstdint>
#include <memory>

#include "wfm/RigolWFMFile.h"

// A value per channel, indexed by the channel number 1 or 2 (any other index is a range error).
template <class T>
struct TChArray {
  T Items[2]{};
  T& operator[](TRigolChNum ch) { return Items[int(ch) - 1]; }
  const T& operator[](TRigolChNum ch) const { return Items[int(ch) - 1]; }
};

// Opens sFileName for reading; a file that opens but is not a valid recording raises "Error Invalid
// File". The window's holder and the command line open recordings only through here.
std::unique_ptr<TRigolWFMFile> OpenValidRecording(const QString& sFileName);

// One channel's smallest and largest displayed value. A channel not recorded keeps 0/0 and is not
// Scanned; a recorded one without a sample to scan keeps 4294967295/-4294967295, also not Scanned:
// only a Scanned channel's values are displayed values (the strip must not place labels at the
// initial ±4294967295).
struct TChannelExtremes {
  double Min = 0;
  double Max = 0;
  bool Scanned = false;
};
using TExtremes = TChArray<TChannelExtremes>;

// The extremes scan: per recorded channel, the smallest and largest displayed value over the
// samples Skip .. NoDatapoints-1 (strictly compared, from ±4294967295). Errors of the reader pass
// through.
TExtremes ScanExtremes(const TRigolWFMFile& RigolFile, int32_t Skip);

// The extremes lines of the log, "Ch%d: Min/Max: %g/%g" for channel 1 and channel 2.
void LogExtremes(const TExtremes& Extremes);
