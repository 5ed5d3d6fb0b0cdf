/*
 * Writes files of interleaved 16-bit codes and opens them as recordings. WriteCodes16File builds
 * the whole file in memory before writing it; OpenHeaded reads the setup back from the header and
 * passes it to the constructor, which opens the file. SampleData then takes codes from FSource and
 * turns them into data by CodeLine.
 */
#include "Codes16Recording.h"

#include <QFile>
#include <cstring>
#include <stdexcept>
#include <vector>

void WriteCodes16File(const QString& Path, const TCodes16Setup& s,
                      const std::function<uint16_t(int Channel, uint32_t J)>& Code) {
  const size_t header = s.Headed ? kCodes16HeaderBytes : 0;
  // The vector starts zeroed, so header bytes after the setup are written as 0.
  std::vector<uint8_t> bytes(header + size_t(s.Samples) * size_t(s.Channels) * 2);
  if (s.Headed) {
    std::memcpy(bytes.data(), "KVXCOD16", 8);
    std::memcpy(bytes.data() + 8, &s, sizeof(s));
  }
  size_t at = header;
  for (uint32_t j = 0; j < s.Samples; ++j)
    for (int ch = 1; ch <= s.Channels; ++ch) {
      const uint16_t c = Code(ch, j);
      // Code 0x0ABC is stored as BC 0A, or as 0A BC when big-endian.
      bytes[at + (s.BigEndian ? 1 : 0)] = uint8_t(c & 0xFF);
      bytes[at + (s.BigEndian ? 0 : 1)] = uint8_t(c >> 8);
      at += 2;
    }
  QFile out(Path);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    throw std::runtime_error("cannot write the 16-bit codes file");
}

TCodes16Recording::TCodes16Recording(const QString& Path, const TCodes16Setup& Setup)
    : FSetup(Setup), FSource(*this, *this, TCodeFormat{16, false, Setup.BigEndian}) {
  // The count may come from a file's header, so it is checked before the file is opened.
  if (Setup.Channels < 1 || Setup.Channels > kMaxChannels) RaiseRangeError();
  Open(Path);
}

std::unique_ptr<TRecording> TCodes16Recording::OpenHeaded(const QString& Path) {
  TCodes16Setup setup;
  {
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the 16-bit codes file");
    const QByteArray head = in.read(kCodes16HeaderBytes);
    if (head.size() < qsizetype(8 + sizeof(setup))) throw std::runtime_error("short 16-bit codes file");
    std::memcpy(&setup, head.constData() + 8, sizeof(setup));
  }
  return std::make_unique<TCodes16Recording>(Path, setup);
}

TCodeLine TCodes16Recording::CodeLine(TChannel) const {
  // The second value is codes per volt, 512: code 2560 lies 512 above kZeroCode, which is 1 V.
  return {kZeroCode, 1 / kVoltsPerCode, 1, 1};
}

double TCodes16Recording::SampleData(TChannel Ch, uint32_t j) const {
  // The source raises this reader's error for a missing sample by asking here: answered first.
  if (j >= FSource.Held(Ch)) RaiseSamplesMissing(Ch, j);
  return LineData(CodeLine(Ch), FSource.CodeAt(Ch, j));
}
