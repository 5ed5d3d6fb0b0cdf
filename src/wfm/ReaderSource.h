#pragma once
// The mapped source of a reader's channels: channel Ch's codes where the reader's CodeLayout puts
// them, of the width its CodeBits gives, with the reader's own errors (a sample the file does not
// hold raises what the reader raises for it, a read past the end or of a changed file what every
// read of its mapping raises).
#include "MemMappedFile.h"
#include "source/MappedSource.h"

class TRecording;

class TReaderSource final : public TMappedSource {
 public:
  // Format: how the reader stores its codes beyond their width (signed, byte order).
  TReaderSource(const TMemoryMappedFile& File, const TRecording& Recording, TCodeFormat Format = {});

  TMappedLayout Layout(int Ch) const override;

 protected:
  [[noreturn]] void RaiseMissing(int Ch, uint64_t j) const override;
  [[noreturn]] void RaiseBeyondEnd(uint64_t Offset, uint64_t Count) const override;
  [[noreturn]] void RaiseChanged() const override;
  bool LengthChanged() const override;

 private:
  const TMemoryMappedFile& FFile;
  const TRecording& FRecording;
  TCodeFormat FFormat;
};
