/*
 * Writes and reads codes stored as differences within blocks. Each block restarts with a plain
 * code, so it can be decoded without the blocks before it. The source undoes the differences over
 * the mapped file, and volts are computed from the source's codes, not from the mapped bytes.
 */
#include "DeltaRecording.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
constexpr double kCodesPerDivision = 23.5;
constexpr double kCentreCode = 116.4;

// Stores the low byte first whatever the host's byte order: 4096 becomes 00 10 00 00. OpenByName
// reassembles words the same way.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

void WriteDeltaFile(const QString& Path, const TDeltaSetup& s,
                    const std::function<uint8_t(int Channel, uint32_t J)>& Code) {
  std::vector<uint8_t> bytes(TDeltaRecording::kHeader + size_t(s.Samples) * size_t(s.Channels));
  std::copy_n("KVXDELTA", 8, bytes.begin());
  PutWord(bytes, 8, s.Samples);
  PutWord(bytes, 12, s.BlockSamples);
  size_t at = TDeltaRecording::kHeader;
  for (int ch = 1; ch <= s.Channels; ++ch) {
    uint8_t previous = 0;
    for (uint32_t j = 0; j < s.Samples; ++j) {
      const uint8_t c = Code(ch, j);
      // Differences wrap modulo 256: codes 250 then 4 are stored as 250 and 10, and decoding gives
      // 250 + 10 = 260, which is 4 again. BlockSamples must not be 0 here.
      bytes[at++] = j % s.BlockSamples == 0 ? c : uint8_t(c - previous);
      previous = c;
    }
  }
  QFile out(Path);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    throw std::runtime_error("cannot write the delta file");
}

// Runs while the recording is still being constructed; CacheBytes is readable because FSetup is
// declared before FSource.
TDeltaSource::TDeltaSource(const TDeltaRecording& Recording)
    : TDecodedSource(Recording.FSetup.CacheBytes), FRecording(Recording) {}

// Counts the samples the file really has, which a cut file makes fewer than Samples. With two
// channels of 100 samples in 166 bytes, channel 1 holds 100 and channel 2, starting at 116, holds
// 50. Comparing first keeps the unsigned subtraction from wrapping.
uint64_t TDeltaSource::Held(int Ch) const {
  const TCodeLayout at = FRecording.CodeLayout(Ch);
  const uint64_t size = FRecording.Size();
  return std::min<uint64_t>(FRecording.FSetup.Samples, size > at.Offset ? size - at.Offset : 0);
}

bool TDeltaSource::Changed() const {
  try {
    FRecording.CheckUnchanged();
    return false;
  } catch (const Exception&) {
    return true;
  }
}

uint64_t TDeltaSource::BlockSamples(int) const {
  // A header can carry a block length of 0, which is taken as 1.
  return std::max<uint32_t>(FRecording.FSetup.BlockSamples, 1);
}

void TDeltaSource::DecodeBlock(int Ch, uint64_t k, std::span<uint8_t> codes) const {
  const uint64_t first = k * BlockSamples(Ch);
  FRecording.ScanBytes(FRecording.CodeLayout(Ch).Offset + static_cast<uint32_t>(first),
                       static_cast<uint32_t>(codes.size()), [&](const uint8_t* p, uint32_t n) {
                         // The running code restarts with each call and codes is filled from index
                         // 0, so the block has to arrive in one piece.
                         uint8_t c = 0;
                         for (uint32_t i = 0; i < n; ++i) codes[i] = c = uint8_t(i == 0 ? p[0] : c + p[i]);
                       });
}

TDeltaRecording::TDeltaRecording(const QString& Path, const TDeltaSetup& Setup) : FSetup(Setup) {
  if (Setup.Channels < 1 || Setup.Channels > kMaxChannels) RaiseRangeError();
  Open(Path);
}

std::unique_ptr<TRecording> TDeltaRecording::OpenByName(const QString& Path) {
  TDeltaSetup setup;
  {
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the delta file");
    const QByteArray head = in.read(kHeader);
    if (head.size() < qsizetype(kHeader)) throw std::runtime_error("short delta file");
    auto word = [&](int at) {
      uint32_t v = 0;
      // The cast to uint8_t keeps bytes from 0x80 up from being sign-extended over the higher
      // bytes of the word.
      for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(head[at + i])) << (8 * i);
      return v;
    };
    setup.Samples = word(8);
    setup.BlockSamples = word(12);
    // Cannot wrap, as a file shorter than the header has already been refused.
    const uint64_t codes = uint64_t(in.size()) - kHeader;
    // The channel count is not stored, so it follows from the length: 250 code bytes at 100
    // samples give 2. A file cut to 60 code bytes still counts as one channel.
    setup.Channels =
        setup.Samples > 0 ? int(std::clamp<uint64_t>(codes / setup.Samples, 1, kMaxChannels)) : 1;
  }
  return std::make_unique<TDeltaRecording>(Path, setup);
}

bool TDeltaRecording::Valid() const {
  return Size() >= kHeader && GetAsUINT64(0) == 0x41544C454458564Bull;  // "KVXDELTA"
}

TCodeLine TDeltaRecording::CodeLine(TChannel) const {
  return {kCentreCode, kCodesPerDivision, 1, 1};
}

double TDeltaRecording::SampleData(TChannel Ch, uint32_t j) const {
  if (j >= FSource.Held(Ch)) RaiseSamplesMissing(Ch, j);
  return LineData(CodeLine(Ch), FSource.CodeAt(Ch, j));
}
