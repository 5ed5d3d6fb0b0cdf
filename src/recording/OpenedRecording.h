#pragma once
// A recording opened as the window and the command line open it, without any widget: the reader of
// a valid file, and each recorded channel's displayed extremes, scanned once when the file opens.
#include <QString>
#include <cstdint>
#include <memory>

#include "wfm/Recording.h"

// A value per channel, indexed by the channel number 1 to 4 (any other index is a range error).
template <class T>
struct TChArray {
  T Items[kMaxChannels]{};
  T& operator[](TChannel ch) { return Items[int(ch) - 1]; }
  const T& operator[](TChannel ch) const { return Items[int(ch) - 1]; }
};

// Opens sFileName for reading, as the recording of the family its bytes show; a DS1000E/D file that
// opens but is not valid raises "Error Invalid File", a file no reader takes says so. The window's
// holder and the command line open recordings only through here.
std::unique_ptr<TRecording> OpenValidRecording(const QString& sFileName);

// One channel's smallest and largest displayed value. A channel not recorded keeps 0/0 and is not
// Scanned; a recorded one without a sample to scan keeps 4294967295/-4294967295, also not Scanned:
// only a Scanned channel's values are displayed values (the strip must not place labels at the
// initial ±4294967295).
struct TChannelExtremes {
  double Min = 0;
  double Max = 0;
  bool Scanned = false;
  // The smallest and largest code of a Scanned channel, of its width (8 or 16 bits).
  uint16_t CodeLo = 0, CodeHi = 0;
};
using TExtremes = TChArray<TChannelExtremes>;

// The extremes scan: per recorded channel, the smallest and largest displayed value over the
// samples Skip .. SampleCount-1 (strictly compared, from ±4294967295). Errors of the reader pass
// through.
TExtremes ScanExtremes(const TRecording& Recording, int32_t Skip);

// The extremes lines of the log, "Ch%d: Min/Max: %g/%g" for each channel of the family (two for
// DS1000E/D).
void LogExtremes(const TExtremes& Extremes, int ChannelCount);
// The extremes lines a recording's log shows: DS1000E/D's as above (the lines it has always had);
// the later families' in the volts of the measurements (probe factor applied), "Ch%d: Min/Max (V):
// %.14g/%.14g" (the digits of --measure), for the channels recorded only.
void LogExtremes(const TRecording& Recording, const TExtremes& Extremes);
// A Scanned channel's smallest and largest volts as the measurements give them.
struct TVoltExtremes {
  double Min = 0, Max = 0;
};
TVoltExtremes VoltExtremes(const TRecording& Recording, TChannel Ch, const TChannelExtremes& Extremes);
