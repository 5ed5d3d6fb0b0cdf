#include "ReaderSource.h"

#include <algorithm>
#include <limits>

#include "Recording.h"

TReaderSource::TReaderSource(const TMemoryMappedFile& File, const TRecording& Recording, TCodeFormat Format)
    : TMappedSource(File.FRegion), FFile(File), FRecording(Recording), FFormat(Format) {}

TMappedLayout TReaderSource::Layout(int ch) const {
  const TCodeLayout at = FRecording.CodeLayout(ch);
  TCodeFormat format = FFormat;
  format.Bits = static_cast<uint8_t>(FRecording.CodeBits(ch));
  // A stride of 0 has always been read as 1: one code after the other.
  return {at.Offset, std::max<uint32_t>(at.Stride, 1), format};
}

void TReaderSource::RaiseMissing(int ch, uint64_t j) const {
  CheckIntact();
  // The reader raises its own error for the sample; the source's text only follows if it did not.
  if (j <= std::numeric_limits<uint32_t>::max()) (void)FRecording.SampleData(ch, static_cast<uint32_t>(j));
  RaiseSamplesMissing(ch, j);
}

void TReaderSource::RaiseBeyondEnd(uint64_t offset, uint64_t count) const {
  FFile.RaiseReadBeyondEnd(
      static_cast<uint32_t>(std::min<uint64_t>(offset, std::numeric_limits<uint32_t>::max())),
      static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max())));
}

void TReaderSource::RaiseChanged() const {
  FFile.RaiseFileChanged();
}

bool TReaderSource::LengthChanged() const {
  return FFile.LengthChanged();
}
